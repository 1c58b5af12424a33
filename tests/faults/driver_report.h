// The drivers of these tests report what they saw as "key=value" lines.
#pragma once

#include <map>
#include <sstream>
#include <string>

namespace pelnor::faults {

using Report = std::map<std::string, std::string>;

inline Report ParseReport(const std::string& text) {
    Report report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            report[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return report;
}

}  // namespace pelnor::faults
