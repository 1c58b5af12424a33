// The scan logic's texts come from the table chosen, chosen again in a test,
// in code page 936; every table gives every key.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/text_codec.h"
#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "testbed/fake_ports.h"
#include "testbed/headless_window.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/layout.h"

namespace pelnor {
namespace {

using catalogue::Key;

// Chinese, but for the start of a sweep and its summary.
catalogue::Table Other() {
    catalogue::Table table = catalogue::Chinese;
    table.Starting = "Searching…";
    table.DoneSearched = "Done, hosts searched: ";
    return table;
}

class Catalogue : public ::testing::Test {
  protected:
    Catalogue() { CreateScanGlobals(); }
    ~Catalogue() override {
        catalogue::Choose(catalogue::Chinese);
        ReleaseScanGlobals();
    }

    // What a sweep of one silent address writes on the status line.
    std::vector<std::string> StatusLines() {
        HeadlessWindow window;
        window.SetChecked(false);
        testing::ScriptedEcho echo;
        testing::FixedAddresses addresses;
        testing::ScriptedEvents events;
        window.WriteText(Control::起始地址, "192.0.2.1");
        window.WriteText(Control::终止地址, "192.0.2.1");
        RunSweep(ScanPorts{window, echo, addresses, events});
        std::vector<std::string> lines;
        for (const std::string& line : window.Log()) {
            if (line.starts_with("WriteText 在线主机数 ")) {
                lines.push_back(line.substr(std::string("WriteText 在线主机数 ").size()));
            }
        }
        return lines;
    }
};

TEST_F(Catalogue, TheScanSpeaksFromTheTableChosenEachTime) {
    const std::vector<std::string> chinese{"开始搜索……", "连接：192.0.2.1……",
                                           "搜索完成，此次搜索主机数：1。"};
    EXPECT_EQ(StatusLines(), chinese);
    static const catalogue::Table other = Other();
    catalogue::Choose(other);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Searching…", "连接：192.0.2.1……",
                                                       "Done, hosts searched: 1。"}));
    catalogue::Choose(catalogue::Chinese);
    EXPECT_EQ(StatusLines(), chinese);
}

TEST_F(Catalogue, EachKeyHasItsOwnTextInCodePage936) {
    std::set<Key> seen;
    for (const Key key : catalogue::AllKeys) {
        EXPECT_TRUE(seen.insert(key).second);
        const std::string_view utf8 = catalogue::TextOf(catalogue::Chinese, key);
        EXPECT_FALSE(utf8.empty());
        // Code page 936 holds it: the round trip gives it back.
        EXPECT_EQ(TextToUtf8(catalogue::Cp936(key)), utf8);
        EXPECT_EQ(catalogue::Utf8(key), utf8);
    }
}

TEST_F(Catalogue, AnEnglishSweepAndAChineseOneEachSayTheirOwnSentences) {
    catalogue::Choose(catalogue::English);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Searching...", "Connecting: 192.0.2.1...",
                                                       "Done, hosts searched: 1."}));
    catalogue::Choose(catalogue::Chinese);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"开始搜索……", "连接：192.0.2.1……",
                                                       "搜索完成，此次搜索主机数：1。"}));
}

// Code page 936 holds every text of every table, and a caption keeps the
// Chinese caption's access key, so that a trained hand works in either.
TEST_F(Catalogue, EveryTableKeepsTheAccessKeysAndCodePage936) {
    for (const catalogue::Table* table : {&catalogue::Chinese, &catalogue::English}) {
        catalogue::Choose(*table);
        for (const Key key : catalogue::AllKeys) {
            const std::string_view utf8 = catalogue::TextOf(*table, key);
            const std::string_view chinese = catalogue::TextOf(catalogue::Chinese, key);
            SCOPED_TRACE(std::string(chinese));
            EXPECT_EQ(TextToUtf8(catalogue::Cp936(key)), utf8);
            EXPECT_EQ(layout::AccessKeyOf(utf8), layout::AccessKeyOf(chinese));
            // Only a piece that a Chinese sentence needs may be empty elsewhere.
            EXPECT_TRUE(!utf8.empty() || key == Key::AddressFieldAfter || key == Key::AboutDay);
        }
    }
}

// The windows' texts are found by their Chinese text: two keys that share
// one share it in every table.
TEST_F(Catalogue, TheWindowsTextsAreFoundByTheirChineseText) {
    for (const Key one : layout::WindowTextKeys()) {
        for (const Key other : layout::WindowTextKeys()) {
            if (catalogue::TextOf(catalogue::Chinese, one) ==
                catalogue::TextOf(catalogue::Chinese, other)) {
                EXPECT_EQ(catalogue::TextOf(catalogue::English, one),
                          catalogue::TextOf(catalogue::English, other));
            }
        }
    }
    catalogue::Choose(catalogue::English);
    EXPECT_EQ(layout::InChosen(layout::SpecOf(Control::停止搜索).text), "Stop(&E)");
    EXPECT_EQ(layout::InChosen(layout::VersionText),
              "Version:v" PELNOR_VERSION " Build:" PELNOR_RELEASE_YEAR "." PELNOR_RELEASE_MONTH
              "." PELNOR_RELEASE_DAY "." PELNOR_BUILD_NUMBER);
    EXPECT_TRUE(layout::InChosen(layout::HelpText).starts_with("Program: Pelnor\r\nVersion: v"));
    EXPECT_EQ(layout::InChosen("192.0.2.1"), "192.0.2.1");
    catalogue::Choose(catalogue::Chinese);
    EXPECT_EQ(layout::InChosen(layout::VersionText).data(), layout::VersionText.data());
}

}  // namespace
}  // namespace pelnor
