// Echo requests sent so far, from the kernel's ICMP counters in the form of
// /proc/net/snmp: a line of names, then a line of values; a counter still 0
// is left out. Read by the Linux lab and, through drive Z:, under wine.
#pragma once

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

namespace pelnor::lab {

inline std::uint64_t EchoRequestsIn(std::istream& snmp) {
    std::string names, values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (names.rfind("IcmpMsg:", 0) != 0) {
            continue;
        }
        std::istringstream name(names), value(values);
        std::string key, label;
        name >> label;
        value >> label;
        std::uint64_t count = 0;
        while (name >> key && value >> count) {
            if (key == "OutType8") {
                return count;
            }
        }
    }
    return 0;
}

}  // namespace pelnor::lab
