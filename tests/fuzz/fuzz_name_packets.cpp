// The name answers' readers against arbitrary packets. Input: the query id
// (2 bytes, big-endian) and the address (4), then the received bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "probe/name_packets.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    const auto id = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    std::uint32_t address;
    std::memcpy(&address, data + 2, 4);
    // A copy of exactly the received bytes, so that ASan sees any read past them.
    const std::vector<std::uint8_t> packet(data + 6, data + size);

    // Whatever comes out is a name that a window may show, already in its
    // visible form; each character made visible takes at most four times its
    // bytes, and a code page 936 character at most as many in UTF-8.
    const auto shown = [](const std::string& name) {
        return pelnor::names::ShowableName(name) == name;
    };
    if (const auto name = pelnor::names::ReadPtrAnswer(packet, id, address)) {
        Check(shown(*name) && name->size() < 255 * 4);
    }
    if (const auto name = pelnor::names::ReadNodeStatusAnswer(packet, id)) {
        Check(shown(*name) && name->size() <= 15 * 4 && name->back() != ' ');
    }
    // Our own queries are never answers.
    std::uint8_t query[pelnor::names::MaxQuerySize];
    const std::size_t ptr = pelnor::names::BuildPtrQuery(query, id, address);
    Check(ptr > 0 && !pelnor::names::ReadPtrAnswer(std::span(query, ptr), id, address));
    const std::size_t status = pelnor::names::BuildNodeStatusQuery(query, id);
    Check(status == 50 && !pelnor::names::ReadNodeStatusAnswer(std::span(query, status), id));
    return 0;
}
