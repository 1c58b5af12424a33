// Turns the IEEE registries' CSV files (RFC 4180, as Debian's ieee-data ships
// them) into the C++ source of the maker table. A host tool of the build:
//   maker_table_generator OUTPUT.cpp REGISTRY.csv...
// Each file's header row is checked and each row's registry tells its prefix
// size; anything unexpected stops the build rather than give wrong makers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Block {
    int bits = 0;
    std::uint64_t prefix = 0;
    std::uint32_t name = 0;  // offset in the pool
};

struct Failure {
    std::string what;
};

// Splits RFC 4180 text into records of fields: quoted fields may hold commas,
// line breaks and doubled quotes; records end with CRLF or LF.
class CsvReader {
  public:
    CsvReader(std::string text, std::string file)
        : text_(std::move(text)), file_(std::move(file)) {}

    bool Next(std::vector<std::string>& fields) {
        fields.clear();
        if (at_ >= text_.size()) {
            return false;
        }
        line_ = nextLine_;
        for (;;) {
            fields.push_back(Field());
            if (at_ >= text_.size()) {
                return true;
            }
            const char end = text_[at_++];
            if (end == ',') {
                continue;
            }
            if (end == '\r' && at_ < text_.size() && text_[at_] == '\n') {
                ++at_;
            }
            ++nextLine_;
            return true;
        }
    }

    std::string Where() const { return file_ + ":" + std::to_string(line_); }

  private:
    std::string Field() {
        std::string field;
        if (at_ < text_.size() && text_[at_] == '"') {
            ++at_;
            for (;;) {
                if (at_ >= text_.size()) {
                    throw Failure{Where() + ": quoted field without its closing quote"};
                }
                const char c = text_[at_++];
                if (c == '"') {
                    if (at_ < text_.size() && text_[at_] == '"') {
                        field += '"';
                        ++at_;
                        continue;
                    }
                    break;
                }
                nextLine_ += c == '\n' ? 1 : 0;
                field += c;
            }
            if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' &&
                text_[at_] != '\n') {
                throw Failure{Where() + ": text after a closing quote"};
            }
            return field;
        }
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' &&
               text_[at_] != '\n') {
            field += text_[at_++];
        }
        return field;
    }

    std::string text_;
    std::string file_;
    std::size_t at_ = 0;
    int line_ = 0;
    int nextLine_ = 1;
};

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int PrefixBits(const std::string& registry) {
    if (registry == "MA-L") {
        return 24;
    }
    if (registry == "MA-M") {
        return 28;
    }
    if (registry == "MA-S" || registry == "IAB") {
        return 36;
    }
    return 0;
}

class Pool {
  public:
    std::uint32_t Add(const std::string& name) {
        const auto [known, added] = offsets_.try_emplace(name, static_cast<std::uint32_t>(size_));
        if (added) {
            names_.push_back(name);
            size_ += name.size() + 1;
        }
        return known->second;
    }
    const std::vector<std::string>& Names() const { return names_; }

  private:
    std::map<std::string, std::uint32_t> offsets_;
    std::vector<std::string> names_;
    std::size_t size_ = 0;
};

void ReadRegistry(const std::string& file, Pool& pool, std::vector<Block>& blocks) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw Failure{file + ": cannot read it (Debian package ieee-data)"};
    }
    CsvReader csv(std::string(std::istreambuf_iterator<char>(in), {}), file);
    std::vector<std::string> fields;
    if (!csv.Next(fields) || fields.size() != 4 || fields[0] != "Registry" ||
        fields[1] != "Assignment" || fields[2] != "Organization Name") {
        throw Failure{file + ": not an IEEE registry listing (no header row)"};
    }
    while (csv.Next(fields)) {
        if (fields.size() == 1 && fields[0].empty()) {
            continue;
        }
        if (fields.size() != 4) {
            throw Failure{csv.Where() + ": " + std::to_string(fields.size()) + " fields, not 4"};
        }
        const int bits = PrefixBits(fields[0]);
        const std::string& assignment = fields[1];
        if (bits == 0 || assignment.size() != static_cast<std::size_t>(bits / 4) ||
            assignment.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
            throw Failure{csv.Where() + ": unexpected registry or assignment '" + fields[0] + "," +
                          assignment + "'"};
        }
        const std::string name = Trimmed(fields[2]);
        if (name.empty()) {
            throw Failure{csv.Where() + ": no organisation name"};
        }
        blocks.push_back({bits, std::stoull(assignment, nullptr, 16), pool.Add(name)});
    }
}

// Bytes above 0x7f and the literal's own delimiters as octal escapes: three
// digits always, so that no following character joins an escape.
std::string Literal(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\\0\"";
}

void WriteBlocks(std::ostream& out, const std::vector<Block>& blocks, int bits,
                 const char* prefixType) {
    const std::string size = std::to_string(bits);
    std::ostringstream prefixes;
    std::ostringstream names;
    int count = 0;
    for (const Block& block : blocks) {
        if (block.bits != bits) {
            continue;
        }
        const char* separator = count % 8 == 0 ? "\n    " : " ";
        prefixes << separator << "0x" << std::hex << block.prefix << std::dec << ",";
        names << separator << block.name << ",";
        ++count;
    }
    out << "constexpr " << prefixType << " prefixes" << size << "[] = {" << prefixes.str()
        << "\n};\n";
    out << "constexpr std::uint32_t names" << size << "[] = {" << names.str() << "\n};\n";
}

void Generate(const std::string& output, const std::vector<std::string>& files) {
    Pool pool;
    std::vector<Block> blocks;
    for (const std::string& file : files) {
        ReadRegistry(file, pool, blocks);
    }
    // Sorted for the lookup's binary search. A prefix listed twice (MA-L has
    // a few) keeps its first listing.
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return a.bits != b.bits ? a.bits < b.bits : a.prefix < b.prefix;
    });
    blocks.erase(std::unique(blocks.begin(), blocks.end(),
                             [](const Block& a, const Block& b) {
                                 return a.bits == b.bits && a.prefix == b.prefix;
                             }),
                 blocks.end());

    std::ostringstream out;
    out << "// Generated by maker_table_generator from the IEEE registries; not to be edited.\n"
           "#include \"probe/maker_table_data.h\"\n\n"
           "namespace pelnor::detail {\n\n"
           "const char MakerNamePool[] =";
    for (const std::string& name : pool.Names()) {
        out << "\n    " << Literal(name);
    }
    out << ";\n\nnamespace {\n\n";
    WriteBlocks(out, blocks, 24, "std::uint32_t");
    WriteBlocks(out, blocks, 28, "std::uint32_t");
    WriteBlocks(out, blocks, 36, "std::uint64_t");
    out << "\n}  // namespace\n\n"
           "const MakerBlocks<std::uint32_t> MakerBlocks24 = {prefixes24, names24};\n"
           "const MakerBlocks<std::uint32_t> MakerBlocks28 = {prefixes28, names28};\n"
           "const MakerBlocks<std::uint64_t> MakerBlocks36 = {prefixes36, names36};\n\n"
           "}  // namespace pelnor::detail\n";

    // Written whole or not at all, so that a failed run leaves nothing that
    // the build could take for up to date.
    const std::string partial = output + ".partial";
    {
        std::ofstream file(partial, std::ios::binary);
        file << out.str();
        if (!file.flush()) {
            throw Failure{partial + ": cannot write it"};
        }
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        throw Failure{output + ": cannot write it"};
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp REGISTRY.csv...\n", argv[0]);
        return 2;
    }
    try {
        Generate(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "maker_table_generator: %s\n", failure.what.c_str());
        return 1;
    }
    return 0;
}
