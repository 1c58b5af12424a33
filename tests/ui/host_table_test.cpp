// The host list as clipboard text and as a CSV file, and saving a file whole
// or not at all.
#include "ui/export/host_table.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "core/text_codec.h"
#include "testbed/hostile_names.h"
#include "testbed/require.h"
#include "tests/ui/own_mounts.h"
#include "ui/export/save_file.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"

namespace pelnor::table {
namespace {

const HostTable Swept{
    {"IP地址", "延迟(ms)"},
    {{"10.0.0.1", "0"}, {"10.0.0.2", "-1"}, {"10.0.0.3", "12"}},
    {true, false, true},
};

TEST(HostTableText, ClipboardTexts) {
    EXPECT_EQ(RowText(Swept, 1, "\n"), "10.0.0.2\t-1");
    EXPECT_EQ(RowText(Swept, 3, "\n"), "");
    EXPECT_EQ(AllText(Swept, "\n"), "IP地址\t延迟(ms)\n10.0.0.1\t0\n10.0.0.2\t-1\n10.0.0.3\t12");
    EXPECT_EQ(AllText(Swept, "\r\n"),
              "IP地址\t延迟(ms)\r\n10.0.0.1\t0\r\n10.0.0.2\t-1\r\n10.0.0.3\t12");
    EXPECT_EQ(AnsweringText(Swept, "\r\n"), "10.0.0.1\r\n10.0.0.3");
    EXPECT_TRUE(AnyAnswered(Swept));
}

TEST(HostTableText, EmptyAndSilentLists) {
    const HostTable empty{{"IP地址", "延迟(ms)"}, {}, {}};
    EXPECT_EQ(AllText(empty, "\n"), "IP地址\t延迟(ms)");
    EXPECT_EQ(AnsweringText(empty, "\n"), "");
    EXPECT_FALSE(AnyAnswered(empty));
    const HostTable silent{{"IP地址"}, {{"10.0.0.2"}}, {false}};
    EXPECT_FALSE(AnyAnswered(silent));
    EXPECT_EQ(AnsweringText(silent, "\n"), "");
}

TEST(HostTableText, ColumnsAsTheyCome) {
    const HostTable wide{{"IP地址", "延迟(ms)", "MAC", "名称"},
                         {{"10.0.0.1", "3", "02:00:00:00:00:01", "甲"}},
                         {true}};
    EXPECT_EQ(AllText(wide, "\n"),
              "IP地址\t延迟(ms)\tMAC\t名称\n10.0.0.1\t3\t02:00:00:00:00:01\t甲");
    EXPECT_EQ(CsvText(wide),
              "\xEF\xBB\xBF"
              "IP地址,延迟(ms),MAC,名称\r\n10.0.0.1,3,02:00:00:00:00:01,甲\r\n");
}

TEST(HostTableCsv, FieldsQuotedWhereTheyMustBe) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"crlf\r\n", "\"crlf\r\n\""},
        {" spaces kept ", " spaces kept "},
        {"主机;甲\t乙", "主机;甲\t乙"},
    };
    for (const auto& [field, quoted] : cases) {
        const HostTable table{{"h"}, {{field, "x"}}, {true}};
        EXPECT_EQ(CsvText(table), "\xEF\xBB\xBFh\r\n" + quoted + ",x\r\n") << field;
    }
}

TEST(HostTableCsv, HeadersAndEveryRowBehindAByteOrderMark) {
    EXPECT_EQ(CsvText(Swept),
              "\xEF\xBB\xBFIP地址,延迟(ms)\r\n10.0.0.1,0\r\n10.0.0.2,-1\r\n10.0.0.3,12\r\n");
}

TEST(HostTableNames, DefaultFileNameAfterTheRange) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"10.0.0.1", "10.0.0.255", "10.0.0.1-255.csv"},
        {"192.168.1.20", "192.168.1.30", "192.168.1.20-30.csv"},
        {"10.0.0.1", "", "10.0.0.1.csv"},
        {"", "10.0.0.9", "10.0.0.9.csv"},
        {"", "", "列表.csv"},
    };
    for (const auto& [start, end, name] : cases) {
        EXPECT_EQ(DefaultFileName(start, end), name) << start << " " << end;
    }
}

TEST(HostTableNames, StatusTexts) {
    EXPECT_EQ(SavedStatus("主机 α.csv", 3), "已保存到 主机 α.csv，共 3 行。");
    EXPECT_EQ(NotSavedStatus("a.csv", "Permission denied"), "未能保存到 a.csv：Permission denied");
}

// OWASP's cases of CSV injection, in a column from outside: the copies and
// the file get the same "'" in front; numbers and the described columns stay.
TEST(HostTableGuard, FormulasFromOutsideBecomeTextInCopiesAndFile) {
    const struct {
        const char* field;
        const char* copied;
        const char* csv;
    } cases[] = {
        {"=1+1", "'=1+1", "'=1+1"},
        {"+1+1", "'+1+1", "'+1+1"},
        {"-1+1", "'-1+1", "'-1+1"},
        {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1", "'\t=1"},
        {"\tplain", "'\tplain", "'\tplain"},
        {"\r=1", "'\r=1", "\"'\r=1\""},
        {"\rplain", "'\rplain", "\"'\rplain\""},
        {" =1", "' =1", "' =1"},
        {"   +x", "'   +x", "'   +x"},
        {" \t-x", "' \t-x", "' \t-x"},
        {"  @x", "'  @x", "'  @x"},
        {"=A1,\"x\"", "'=A1,\"x\"", "\"'=A1,\"\"x\"\"\""},
        {"-", "'-", "'-"},
        // Numbers, and what starts with none of them, stay as they are.
        {"-1", "-1", "-1"},
        {"+5", "+5", "+5"},
        {"-0.5", "-0.5", "-0.5"},
        {" -1", " -1", " -1"},
        {"12", "12", "12"},
        {"a=b", "a=b", "a=b"},
        {"<U+FEFF>=1", "<U+FEFF>=1", "<U+FEFF>=1"},
        {"  ", "  ", "  "},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const HostTable table{{"IP地址", "主机名"}, {{"=10.0.0.1", c.field}}, {true}, 1};
        EXPECT_EQ(RowText(table, 0, "\n"), std::string("=10.0.0.1\t") + c.copied) << c.field;
        EXPECT_EQ(AllText(table, "\n"), std::string("IP地址\t主机名\n=10.0.0.1\t") + c.copied)
            << c.field;
        EXPECT_EQ(CsvText(table),
                  std::string("\xEF\xBB\xBFIP地址,主机名\r\n=10.0.0.1,") + c.csv + "\r\n")
            << c.field;
    }
    // Without columns from outside nothing is guarded.
    const HostTable own{{"=h"}, {{"=x"}}, {true}};
    EXPECT_EQ(RowText(own, 0, "\n"), "=x");
    EXPECT_EQ(CsvText(own), "\xEF\xBB\xBF=h\r\n=x\r\n");
}

// A line break as any reader counts them (Python's splitlines()).
std::size_t LineBreaks(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("\r\n")) {
            ++breaks;
            ++i;
        } else if (std::string_view("\n\r\v\f\x1c\x1d\x1e").find(rest.front()) !=
                   std::string_view::npos) {
            ++breaks;
        } else if (rest.starts_with("\u0085") || rest.starts_with("\u2028") ||
                   rest.starts_with("\u2029")) {
            ++breaks;
        }
    }
    return breaks;
}

// The shared table of what hosts may send, as shown: each row's copy and
// field, and one line per row in the copy of them all.
TEST(HostTableGuard, HostileNamesInCopiesAndFile) {
    HostTable all{{"IP地址", "延迟(ms)", "主机名"}, {}, {}, 2};
    for (const auto& hostile : pelnor::testing::HostileNames) {
        const HostTable one{
            {"IP地址", "延迟(ms)", "主机名"}, {{"10.0.0.1", "-1", hostile.shown}}, {false}, 2};
        EXPECT_EQ(RowText(one, 0, "\r\n"), std::string("10.0.0.1\t-1\t") + hostile.copied)
            << hostile.name;
        EXPECT_EQ(CsvText(one), std::string("\xEF\xBB\xBFIP地址,延迟(ms),主机名\r\n10.0.0.1,-1,") +
                                    hostile.csv + "\r\n")
            << hostile.name;
        all.rows.push_back(one.rows.front());
        all.answered.push_back(false);
    }
    EXPECT_EQ(LineBreaks(AllText(all, "\r\n")), all.rows.size());
    EXPECT_EQ(LineBreaks(AllText(all, "\n")), all.rows.size());
}

// Whether a UTF-8 text has only characters of code page 936: in GB18030,
// whose superset holds the rest in four-byte codes, it has none of those.
bool InCodePage936(std::string_view utf8) {
    const Text text = Utf8ToText(utf8);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x81 || lead == 0xFF) {
            ++i;
            continue;
        }
        const auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (trail >= 0x30 && trail <= 0x39) {
            return false;
        }
        i += 2;
    }
    return true;
}

// The menu's texts are the program's own: written in code page 936, each
// item with an access key of its own.
TEST(HostListMenuTexts, InTheProgramsCodePageWithAccessKeysOfTheirOwn) {
    EXPECT_FALSE(InCodePage936("a😀"));
    EXPECT_TRUE(InCodePage936("复制…€"));
    std::string keys;
    for (const layout::MenuItem& item : layout::HostListMenu) {
        EXPECT_TRUE(InCodePage936(item.text)) << item.text;
        keys += layout::AccessKeyOf(item.text);
    }
    EXPECT_EQ(keys, "CAISDNW");
    for (const std::string_view text :
         {layout::HostListMenuName,  layout::SaveDialogTitle,   layout::CsvFilterName,
          layout::NoRangeFileName,   layout::SavedTo,           layout::SavedRowsBefore,
          layout::SavedRowsAfter,    layout::NotSavedTo,        layout::NotSavedBecause,
          layout::TipLabelSeparator, layout::OwnMacNote,        layout::LocallyAdministered,
          layout::OnButSilent,       layout::SilentHostsBefore, layout::SilentHostsMiddle,
          layout::SilentHostsAfter,  layout::LookingUpNames,    layout::NamesFoundBefore,
          layout::NamesFoundAfter,   layout::WakeSentBefore,    layout::WakeSentAfter,
          layout::WakeFailedBefore,  layout::WakeFailedAfter}) {
        EXPECT_TRUE(InCodePage936(text)) << text;
    }
    // Why a file was not replaced.
    for (const std::string_view reason : {layout::HardLinkedFile, layout::FolderNotWritable}) {
        EXPECT_TRUE(InCodePage936(reason)) << reason;
    }
    for (const std::string_view header : layout::DetailHeaders) {
        EXPECT_TRUE(InCodePage936(header)) << header;
    }
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SaveWholeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/pelnor-save-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        for (const char* mounted : {"/ro", "/full"}) {
            umount2((folder_ + mounted).c_str(), MNT_DETACH);
        }
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(SaveWholeTest, WritesAndReplaces) {
    const std::string target = folder_ + "/hosts.csv";
    ASSERT_TRUE(SaveWhole(target, "old").saved);
    const SaveOutcome outcome = SaveWhole(target, CsvText(Swept));
    EXPECT_TRUE(outcome.saved) << outcome.reason;
    EXPECT_EQ(Contents(target), CsvText(Swept));
    EXPECT_EQ(testing::NamesIn(folder_), std::vector<std::string>{"hosts.csv"});
}

TEST_F(SaveWholeTest, AFolderThatHasGone) {
    const SaveOutcome outcome = SaveWhole(folder_ + "/gone/hosts.csv", "x");
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.reason, std::strerror(ENOENT));
    EXPECT_TRUE(testing::NamesIn(folder_).empty());
}

// Root may write anywhere it has permission bits for; a read-only mount and a
// full disk refuse even root.
TEST_F(SaveWholeTest, AReadOnlyFolderAndAFullDiskLeaveNothing) {
    if (auto why = testing::EnterOwnMountNamespace()) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsRoot, *why);
    }
    const std::string readOnly = folder_ + "/ro";
    const std::string full = folder_ + "/full";
    std::filesystem::create_directory(readOnly);
    std::filesystem::create_directory(full);
    ASSERT_TRUE(SaveWhole(readOnly + "/hosts.csv", "old").saved);
    ASSERT_TRUE(testing::MountReadOnly(readOnly)) << std::strerror(errno);
    ASSERT_TRUE(testing::MountFull(full)) << std::strerror(errno);
    const std::string big(16 * 1024, 'x');
    const std::pair<std::string, int> cases[] = {{readOnly, EROFS}, {full, ENOSPC}};
    for (const auto& [where, error] : cases) {
        const auto before = testing::NamesIn(where);
        const SaveOutcome outcome = SaveWhole(where + "/hosts.csv", big);
        EXPECT_FALSE(outcome.saved) << where;
        EXPECT_EQ(outcome.reason, std::strerror(error)) << where;
        EXPECT_EQ(testing::NamesIn(where), before) << where;
    }
    EXPECT_EQ(Contents(readOnly + "/hosts.csv"), "old");
}

constexpr uid_t Nobody = 65534;

// A file of the test's own, with exactly these permission bits.
void MakeFile(const std::string& path, mode_t mode, std::string_view content = "old") {
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << std::strerror(errno);
}

struct stat StatOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// An extended attribute's value, or nothing.
std::optional<std::string> Attribute(const std::string& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0) {
        return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// The bytes of a POSIX ACL as the kernel takes them: the owner rw-, the user
// nobody r--, the group and others nothing, with its mask r--.
std::string NobodyMayReadAcl() {
    std::string acl;
    const auto add32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            acl.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        add32(tag | static_cast<std::uint32_t>(perm) << 16);
        add32(id);
    };
    add32(2);
    entry(0x01, 6, ~0u);
    entry(0x02, 4, Nobody);
    entry(0x04, 0, ~0u);
    entry(0x10, 4, ~0u);
    entry(0x20, 0, ~0u);
    return acl;
}

// The new file is the old one with new bytes: its permission bits, its owner
// (which only root may give), its ACL and its other extended attributes.
TEST_F(SaveWholeTest, ReplacingKeepsWhatTheFileWas) {
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
        bool attributes;
        // The folder gives new files an ACL that the replaced file has not.
        bool folderAcl = false;
    };
    const Case cases[] = {
        {"0600", 0600, false, false},
        {"0640 of another owner", 0640, true, false},
        {"an ACL and a user's attribute", 0640, false, true},
        {"no ACL in a folder that gives one", 0640, false, false, true},
    };
    const std::string acl = NobodyMayReadAcl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = folder_ + "/hosts.csv";
        MakeFile(target, c.mode);
        if (c.otherOwner) {
            if (geteuid() != 0) {
                std::cerr << "not as root: no file of another owner\n";
                continue;
            }
            ASSERT_EQ(chown(target.c_str(), Nobody, Nobody), 0);
        }
        if (c.attributes) {
            if (setxattr(target.c_str(), "user.pelnor", "kept", 4, 0) != 0 ||
                setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
                    0) {
                std::cerr << "no extended attributes here: " << std::strerror(errno) << "\n";
                continue;
            }
        }
        if (c.folderAcl &&
            setxattr(folder_.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
            std::cerr << "no ACLs here: " << std::strerror(errno) << "\n";
            continue;
        }
        const struct stat was = StatOf(target);
        const auto aclWas = Attribute(target, "system.posix_acl_access");
        const SaveOutcome outcome = SaveWhole(target, "new");
        ASSERT_TRUE(outcome.saved) << outcome.reason;
        const struct stat now = StatOf(target);
        EXPECT_NE(now.st_ino, was.st_ino) << "written beside, not in place";
        EXPECT_EQ(now.st_mode & 07777, c.mode);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_gid, was.st_gid);
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), aclWas);
        if (c.attributes) {
            EXPECT_TRUE(aclWas.has_value());
            EXPECT_EQ(Attribute(target, "user.pelnor"), "kept");
        }
        EXPECT_EQ(Contents(target), "new");
        EXPECT_EQ(testing::NamesIn(folder_), std::vector<std::string>{"hosts.csv"});
        std::filesystem::remove(target);
        removexattr(folder_.c_str(), "system.posix_acl_default");
    }
}

// The temporary name does not grow from the target's: a name of 250 bytes
// and a path of 4090 bytes, within the system's 255 and 4095, are saved and
// saved over.
TEST_F(SaveWholeTest, LongNamesAndPathsSave) {
    std::string deep = folder_;
    while (deep.size() + 1 + 200 + std::strlen("/h.csv") < 4090) {
        deep += "/" + std::string(200, 'd');
    }
    deep += "/" + std::string(4090 - deep.size() - 1 - std::strlen("/h.csv"), 'e');
    const std::pair<std::string, std::string> cases[] = {
        {folder_, std::string(246, 'n') + ".csv"},
        {deep, "h.csv"},
    };
    ASSERT_EQ(cases[0].second.size(), 250u);
    ASSERT_EQ(cases[1].first.size() + 1 + cases[1].second.size(), 4090u);
    for (const auto& [where, name] : cases) {
        SCOPED_TRACE(where.size() + 1 + name.size());
        std::filesystem::create_directories(where);
        const std::string target = where + "/" + name;
        for (const char* bytes : {"old", "new"}) {
            const SaveOutcome outcome = SaveWhole(target, bytes);
            EXPECT_TRUE(outcome.saved) << outcome.reason;
        }
        EXPECT_EQ(Contents(target), "new");
        EXPECT_EQ(testing::NamesIn(where), std::vector<std::string>{name});
    }
}

// A rename would leave a hard link's other names with the old bytes, so a
// hard-linked file is not replaced and the status says why; through a
// symbolic link the file it names is saved and the link stays.
TEST_F(SaveWholeTest, LinkedFiles) {
    const std::string target = folder_ + "/hosts.csv";
    const std::string other = folder_ + "/other.csv";
    MakeFile(target, 0644);
    ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
    const SaveOutcome linked = SaveWhole(target, "new");
    EXPECT_FALSE(linked.saved);
    EXPECT_EQ(linked.reason, layout::HardLinkedFile);
    EXPECT_EQ(NotSavedStatus("hosts.csv", linked.reason),
              "未能保存到 hosts.csv：该文件另有硬链接，替换会断开它们；原文件未改动。");
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(StatOf(target).st_nlink, 2u);
    EXPECT_EQ(testing::NamesIn(folder_), (std::vector<std::string>{"hosts.csv", "other.csv"}));

    ASSERT_EQ(unlink(other.c_str()), 0);
    ASSERT_EQ(symlink("hosts.csv", other.c_str()), 0);
    const SaveOutcome through = SaveWhole(other, "new");
    EXPECT_TRUE(through.saved) << through.reason;
    EXPECT_TRUE(S_ISLNK(StatOf(other).st_mode));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(testing::NamesIn(folder_), (std::vector<std::string>{"hosts.csv", "other.csv"}));
}

// A save by a user other than root, who may not write where root may: as
// root, in a child that becomes nobody, with the outcome sent back through a
// pipe.
SaveOutcome SaveAsUser(const std::string& path, std::string_view bytes) {
    if (geteuid() != 0) {
        return SaveWhole(path, bytes);
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return {false, "no pipe"};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(Nobody, Nobody, Nobody) != 0 ||
            setresuid(Nobody, Nobody, Nobody) != 0) {
            _exit(2);
        }
        const SaveOutcome outcome = SaveWhole(path, bytes);
        static_cast<void>(write(ends[1], outcome.reason.data(), outcome.reason.size()));
        _exit(outcome.saved ? 0 : 1);
    }
    close(ends[1]);
    SaveOutcome outcome;
    char buffer[512];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
        outcome.reason.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) {
        outcome.reason = "the child did not become nobody";
    }
    return outcome;
}

// The saver may write the file but not its folder: no new file can take its
// place, and writing in place could leave it half written, so it keeps its
// bytes and the status says why. A file the saver may not write is not
// replaced either, whatever its folder allows.
TEST_F(SaveWholeTest, FilesThatCannotBeReplacedKeepTheirBytes) {
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    const std::string locked = folder_ + "/locked";
    const std::string open = folder_ + "/open";
    struct Case {
        std::string folder;
        mode_t folderMode;
        mode_t fileMode;
        std::string reason;
    };
    const Case cases[] = {
        {locked, 0555, 0644, std::string(layout::FolderNotWritable)},
        {open, 0755, 0444, std::strerror(EACCES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directory(c.folder);
        const std::string target = c.folder + "/hosts.csv";
        MakeFile(target, c.fileMode);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(target.c_str(), Nobody, Nobody), 0);
            ASSERT_EQ(chown(c.folder.c_str(), c.folder == open ? Nobody : 0, 0), 0);
        }
        ASSERT_EQ(chmod(c.folder.c_str(), c.folderMode), 0);
        const auto before = testing::NamesIn(c.folder);
        const SaveOutcome outcome = SaveAsUser(target, "new");
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(Contents(target), "old");
        EXPECT_EQ(StatOf(target).st_mode & 07777, c.fileMode);
        EXPECT_EQ(testing::NamesIn(c.folder), before);
        chmod(c.folder.c_str(), 0755);
    }
}

}  // namespace
}  // namespace pelnor::table
