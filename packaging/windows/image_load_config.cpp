// Points a PE32+ image's load configuration directory at the structure that
// the program defines as _load_config_used, and brings the image's checksum up
// to date. GNU ld 2.40 keeps the symbol but leaves the directory empty, so
// Windows would never read the structure's DependentLoadFlags. A host tool of
// the Windows build, run on the linked program:
//   image_load_config IMAGE.exe
// It finds the symbol in the image's COFF symbol table and checks the
// structure's Size field before it writes anything; the same image gives the
// same bytes, and a second run changes nothing.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint16_t Pe32PlusMagic = 0x20b;
constexpr int LoadConfigEntry = 10;
constexpr std::uint32_t LoadConfigSize = 112;  // IMAGE_LOAD_CONFIG_DIRECTORY64 of mingw-w64 10
constexpr char SymbolName[] = "_load_config_used";

struct Failure {
    std::string what;
};

class Image {
  public:
    explicit Image(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::uint32_t U8(std::size_t at) const {
        Need(at, 1);
        return bytes_[at];
    }
    std::uint32_t U16(std::size_t at) const {
        Need(at, 2);
        return bytes_[at] | bytes_[at + 1] << 8;
    }
    std::uint32_t U32(std::size_t at) const {
        Need(at, 4);
        return U16(at) | U16(at + 2) << 16;
    }
    void Put32(std::size_t at, std::uint32_t value) {
        Need(at, 4);
        for (int i = 0; i < 4; ++i) {
            bytes_[at + i] = static_cast<unsigned char>(value >> (8 * i));
        }
    }
    std::string Text(std::size_t at, std::size_t most) const {
        std::string text;
        while (text.size() < most && at < bytes_.size() && bytes_[at] != 0) {
            text += static_cast<char>(bytes_[at++]);
        }
        return text;
    }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

  private:
    void Need(std::size_t at, std::size_t size) const {
        if (at > bytes_.size() || bytes_.size() - at < size) {
            throw Failure{"the image ends before offset " + std::to_string(at + size)};
        }
    }

    std::vector<unsigned char> bytes_;
};

struct Section {
    std::uint32_t address = 0, size = 0, fileOffset = 0, fileSize = 0;
};

// The PE checksum: 16-bit sums with the carry folded back, over the whole
// file with the checksum field taken as zero, plus the file's length.
std::uint32_t Checksum(const std::vector<unsigned char>& bytes, std::size_t field) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        if (at >= field && at < field + 4) {
            continue;
        }
        std::uint32_t word = bytes[at];
        if (at + 1 < bytes.size()) {
            word |= bytes[at + 1] << 8;
        }
        sum += word;
        sum = (sum & 0xffff) + (sum >> 16);
    }
    sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + bytes.size());
}

void Patch(Image& image) {
    const std::uint32_t pe = image.U32(0x3c);
    if (image.U32(pe) != 0x4550) {
        throw Failure{"no PE signature"};
    }
    const std::size_t header = pe + 4;
    const std::uint32_t sectionCount = image.U16(header + 2);
    const std::uint32_t symbols = image.U32(header + 8);
    const std::uint32_t symbolCount = image.U32(header + 12);
    const std::size_t optional = header + 20;
    if (image.U16(optional) != Pe32PlusMagic) {
        throw Failure{"not a PE32+ image"};
    }
    if (image.U32(optional + 108) <= LoadConfigEntry) {
        throw Failure{"the image has no load configuration directory entry"};
    }
    std::vector<Section> sections;
    const std::size_t table = optional + image.U16(header + 16);
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = table + 40 * i;
        sections.push_back(
            {image.U32(at + 12), image.U32(at + 8), image.U32(at + 20), image.U32(at + 16)});
    }
    if (symbols == 0) {
        throw Failure{"the image has no symbol table (stripped?)"};
    }

    const std::size_t strings = symbols + 18 * std::size_t{symbolCount};
    std::uint32_t address = 0;
    // Records of 18 bytes, each followed by its auxiliary records.
    for (std::uint32_t i = 0; i < symbolCount;
         i += 1 + image.U8(symbols + 18 * std::size_t{i} + 17)) {
        const std::size_t at = symbols + 18 * std::size_t{i};
        const std::string name = image.U32(at) == 0
                                     ? image.Text(strings + image.U32(at + 4), sizeof SymbolName)
                                     : image.Text(at, 8);
        const std::uint32_t section = image.U16(at + 12);
        if (name == SymbolName && section >= 1 && section <= sections.size()) {
            address = sections[section - 1].address + image.U32(at + 8);
            break;
        }
    }
    if (address == 0) {
        throw Failure{std::string("no symbol ") + SymbolName + " in the image"};
    }
    std::size_t fileOffset = 0;
    for (const Section& section : sections) {
        if (address >= section.address &&
            address - section.address + LoadConfigSize <= section.size &&
            address - section.address + LoadConfigSize <= section.fileSize) {
            fileOffset = section.fileOffset + (address - section.address);
        }
    }
    if (fileOffset == 0) {
        throw Failure{std::string(SymbolName) + " lies outside the image's sections"};
    }
    if (image.U32(fileOffset) != LoadConfigSize) {
        throw Failure{std::string(SymbolName) + "'s Size is " +
                      std::to_string(image.U32(fileOffset)) + ", not " +
                      std::to_string(LoadConfigSize)};
    }

    const std::size_t entry = optional + 112 + 8 * LoadConfigEntry;
    image.Put32(entry, address);
    image.Put32(entry + 4, LoadConfigSize);
    const std::size_t checksum = optional + 64;
    image.Put32(checksum, Checksum(image.Bytes(), checksum));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_load_config IMAGE.exe\n");
        return 2;
    }
    const std::string path = argv[1];
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw Failure{"cannot be read"};
        }
        Image image(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
        in.close();
        Patch(image);
        std::ofstream out(path, std::ios::binary | std::ios::in);
        out.write(reinterpret_cast<const char*>(image.Bytes().data()),
                  static_cast<std::streamsize>(image.Bytes().size()));
        out.close();
        if (!out) {
            throw Failure{"cannot be written"};
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "image_load_config: %s: %s\n", path.c_str(), failure.what.c_str());
        return 1;
    }
    return 0;
}
