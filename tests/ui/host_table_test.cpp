// The host list as clipboard text and as a CSV file, and saving a file whole
// or not at all.
#include "ui/export/host_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/text_codec.h"
#include "testbed/hostile_names.h"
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
    EXPECT_EQ(keys, "CAISDN");
    for (const std::string_view text :
         {layout::HostListMenuName, layout::SaveDialogTitle, layout::CsvFilterName,
          layout::NoRangeFileName, layout::SavedTo, layout::SavedRowsBefore, layout::SavedRowsAfter,
          layout::NotSavedTo, layout::NotSavedBecause, layout::TipLabelSeparator,
          layout::OwnMacNote, layout::LocallyAdministered, layout::OnButSilent,
          layout::SilentHostsBefore, layout::SilentHostsMiddle, layout::SilentHostsAfter,
          layout::LookingUpNames, layout::NamesFoundBefore, layout::NamesFoundAfter}) {
        EXPECT_TRUE(InCodePage936(text)) << text;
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
        GTEST_SKIP() << *why;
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

}  // namespace
}  // namespace pelnor::table
