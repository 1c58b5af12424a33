// The host list's menu after a sweep in the lab: the copies, the saved CSV,
// the details (MAC, maker, names) of the hosts, hostile names as plain text
// and a NetBIOS name in code page 936.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testbed/hostile_names.h"
#include "testbed/win32/driven_program.h"
#include "tests/windows/driven_checks.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor {
namespace {

// The list's menu opened by Shift+F10 and worked by its access keys copies
// what the list shows: the selected row, every row after the headers, and
// the answering addresses only, lines ended by CR LF.
TEST_F(Lab, HostListMenuCopiesWhatASweepListed) {
    const int answering = LabAnswering();
    const int first = answering - 1;
    const int last = answering + 2;
    const HWND list = P().Control(Control::列表);
    P().SetText(Control::延迟, "200");
    P().SetRange(first, last);
    for (const bool onlyAnswering : {true, false}) {
        SCOPED_TRACE(onlyAnswering ? "answering only" : "all");
        P().SetChecked(onlyAnswering);
        P().Click(Control::搜索);
        ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
        ASSERT_EQ(P().Rows(), onlyAnswering ? answering - first + 1 : last - first + 1);

        std::vector<std::string> lines;
        std::string headers;
        for (const layout::Column& column : layout::HostListColumns) {
            headers += (headers.empty() ? "" : "\t") + std::string(column.title);
        }
        for (const std::string_view header : layout::DetailHeaders) {
            headers += "\t" + std::string(header);
        }
        // Behind the lab's router: no MAC, no maker, no name.
        for (int row = 0; row < P().Rows(); ++row) {
            lines.push_back(P().Cell(row, 0) + "\t" + P().Cell(row, 1) + "\t\t\t\t");
        }
        std::string all = headers;
        for (const std::string& line : lines) {
            all += "\r\n" + line;
        }
        const std::string answered = LabHost(first) + "\r\n" + LabHost(answering);

        // The last row selected, as a click leaves it.
        const int selected = P().Rows() - 1;
        Remote state(P().Process(), sizeof(LVITEMW));
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = item.stateMask;
        state.Write(&item, sizeof item);
        Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(selected), state.Param());
        Foreground();
        P().GiveFocus(list);
        ASSERT_TRUE(FocusBecomes(NameOf(list)));

        const std::pair<layout::ListCommand, std::string> copies[] = {
            {layout::ListCommand::CopyRow, lines.back()},
            {layout::ListCommand::CopyAll, all},
            {layout::ListCommand::CopyAnswering, answered},
        };
        for (const auto& [command, expected] : copies) {
            const std::string_view text =
                layout::HostListMenu[static_cast<std::size_t>(command)].text;
            SCOPED_TRACE(std::string(text));
            const std::wstring before = L"-";
            PutOnClipboard(before);
            Keys({VK_SHIFT}, VK_F10);
            ASSERT_TRUE(WaitFor(
                [&] {
                    const HWND menu = P().FindOwn(L"#32768");
                    return menu != nullptr && IsWindowVisible(menu);
                },
                5000))
                << "no menu";
            Keys({}, static_cast<WORD>(text[text.find('&') + 1]));
            std::optional<std::wstring> copied;
            EXPECT_TRUE(WaitFor(
                [&] {
                    copied = ClipboardText();
                    return copied && *copied != before;
                },
                5000));
            EXPECT_EQ(U(copied.value_or(L"")), expected);
        }
    }
}

// Saves the list through the save dialog into the prefix's temporary folder
// and gives the file's bytes, or nothing; the file goes again.
std::optional<std::string> SavedCsv(const Program& program) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path =
        std::wstring(folder) + L"pelnor-lab-" + std::to_wstring(GetCurrentProcessId()) + L".csv";
    DeleteFileW(path.c_str());
    ChooseFromListMenu(program, layout::ListCommand::SaveAs);
    HWND dialog = nullptr;
    if (!WaitFor(
            [&] {
                dialog = program.FindOwn(L"#32770");
                return dialog != nullptr && IsWindowVisible(dialog);
            },
            10000)) {
        ADD_FAILURE() << "no save dialog";
        return std::nullopt;
    }
    HWND name = GetDlgItem(dialog, 0x047c);  // cmb13
    if (name == nullptr) {
        name = GetDlgItem(dialog, 0x0480);  // edt1
    }
    Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    if (!WaitFor([&] { return program.Status().rfind("已保存到 ", 0) == 0; }, 10000)) {
        ADD_FAILURE() << program.Status();
        return std::nullopt;
    }
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    file.close();
    DeleteFileW(path.c_str());
    return bytes.str();
}

// The router's name in the lab's hosts file.
constexpr const char* LinkHostName = "lab-router";

// The hosts on the scan's own link, "ADDRESS MAC" each, as the lab made them:
// the router with a registered maker's prefix and this machine, whose
// address is locally administered.
std::pair<std::string, std::string> LinkHost(const char* variable) {
    const std::string value = Env(variable);
    const std::size_t blank = value.find(' ');
    return {value.substr(0, blank), value.substr(blank + 1)};
}

// MAC and maker from the neighbour table under wine, which gives no ages and
// so no verdict on hosts that drop ping: in the columns, on the clipboard and
// in the CSV.
TEST_F(Lab, DetailsShowMacAndMakerOfTheHostsOnTheLink) {
    const auto [router, routerMac] = LinkHost("PELNOR_LAB_ROUTER");
    const auto [own, ownMac] = LinkHost("PELNOR_LAB_OWN");
    ASSERT_FALSE(router.empty() || own.empty()) << "no link hosts from the lab";
    const HWND list = P().Control(Control::列表);
    P().SetText(Control::延迟, "500");
    P().SetChecked(false);
    P().SetAddress(Control::起始地址, router.substr(0, router.rfind('.')),
                   std::atoi(router.substr(router.rfind('.') + 1).c_str()));
    P().SetAddress(Control::终止地址, own.substr(0, own.rfind('.')),
                   std::atoi(own.substr(own.rfind('.') + 1).c_str()));
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
    ASSERT_EQ(P().Rows(), 2);
    ASSERT_EQ(P().Cell(0, 0), router);
    ASSERT_EQ(P().Cell(1, 0), own);

    Foreground();
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    // The last row's from the sweep's last read, which may follow the summary.
    ASSERT_TRUE(WaitFor([&] { return P().Cell(0, 2) != "" && P().Cell(1, 2) != ""; }, 5000))
        << "no details columns";
    const std::string routerLine = router + "\t" + P().Cell(0, 1) + "\t" + routerMac +
                                   "\tCisco Systems, Inc\t" + LinkHostName + "\t";
    const std::string ownLine = own + "\t" + P().Cell(1, 1) + "\t" + ownMac + "\t" +
                                std::string(layout::LocallyAdministered) + "\t\t";
    EXPECT_EQ(P().Cell(0, 2), routerMac);
    EXPECT_EQ(P().Cell(0, 3), "Cisco Systems, Inc");
    EXPECT_EQ(P().Cell(1, 2), ownMac);
    EXPECT_EQ(P().Cell(1, 3), layout::LocallyAdministered);

    // The router's name from the lab's hosts file, through GetNameInfoW.
    ChooseFromListMenu(P(), layout::ListCommand::LookUpNames);
    EXPECT_TRUE(WaitFor([&] { return P().Cell(0, 4) == LinkHostName; }, 20000)) << P().Cell(0, 4);

    EXPECT_EQ(CopiedAll(P()).value_or("(nothing)"),
              "IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化\r\n" + routerLine + "\r\n" + ownLine);

    // The CSV, through the save dialog, into the prefix's temporary folder.
    const std::optional<std::string> saved = SavedCsv(P());
    ASSERT_TRUE(saved);
    const auto csv = [](std::string line) {
        for (char& c : line) {
            c = c == '\t' ? ',' : c;
        }
        return line;
    };
    EXPECT_EQ(*saved, "\xEF\xBB\xBFIP地址,延迟(ms),MAC地址,厂商,主机名,变化\r\n" +
                          csv(router + "\t" + P().Cell(0, 1) + "\t" + routerMac) +
                          ",\"Cisco Systems, Inc\"," + LinkHostName + ",\r\n" + csv(ownLine) +
                          "\r\n");
}

// The lab's hosts from PELNOR_LAB_HOSTILE on answer mDNS with the hostile
// names, one each in the table's order: each shows as the text it is in the
// cell, and the copies and the file hold one line per row
// with no formula a spreadsheet would run.
TEST_F(Lab, HostileNamesShowAsTextAndCopyWithoutFormulas) {
    const int first = std::atoi(Env("PELNOR_LAB_HOSTILE").c_str());
    ASSERT_GT(first, 0) << "no hostile names in the lab";
    const auto count = static_cast<int>(std::size(testing::HostileNames));
    P().SetText(Control::延迟, "500");
    P().SetChecked(false);
    P().SetRange(first, first + count - 1);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
    ASSERT_EQ(P().Rows(), count);

    const HWND list = P().Control(Control::列表);
    Foreground();
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    // What a screen reader in another process hears: the status line's
    // name changes, at the lookup's start (too brief to be read from here)
    // and at its end.
    static std::vector<HWND> renamed;
    renamed.clear();
    const HWINEVENTHOOK hook = SetWinEventHook(
        EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
        [](HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
            if (object == OBJID_CLIENT && child == CHILDID_SELF) {
                renamed.push_back(hwnd);
            }
        },
        GetProcessId(P().Process()), 0, WINEVENT_OUTOFCONTEXT);
    const auto pump = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            DispatchMessageW(&message);
        }
    };
    ChooseFromListMenu(P(), layout::ListCommand::LookUpNames);
    ASSERT_TRUE(WaitFor(
        [&] {
            pump();
            return P().Status().rfind(layout::NamesFoundBefore, 0) == 0;
        },
        60000))
        << P().Status();
    const HWND status = P().Control(Control::在线主机数);
    EXPECT_TRUE(WaitFor(
        [&] {
            pump();
            return std::count(renamed.begin(), renamed.end(), status) == 2;
        },
        5000))
        << std::count(renamed.begin(), renamed.end(), status) << " changes heard";
    UnhookWinEvent(hook);
    int named = 0;
    for (const testing::HostileName& host : testing::HostileNames) {
        named += *host.shown != '\0' ? 1 : 0;
    }
    EXPECT_EQ(P().Status(), std::string(layout::NamesFoundBefore) + std::to_string(named) +
                                std::string(layout::NamesFoundAfter));

    std::string copied = "IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化";
    std::string csv = "\xEF\xBB\xBFIP地址,延迟(ms),MAC地址,厂商,主机名,变化";
    for (int row = 0; row < count; ++row) {
        const testing::HostileName& host = testing::HostileNames[row];
        SCOPED_TRACE(host.name);
        ASSERT_EQ(P().Cell(row, 0), LabHost(first + row));
        EXPECT_EQ(P().Cell(row, 4), host.shown);
        // Behind the lab's router: no MAC, no maker.
        copied +=
            "\r\n" + LabHost(first + row) + "\t" + P().Cell(row, 1) + "\t\t\t" + host.copied + "\t";
        csv += "\r\n" + LabHost(first + row) + "," + P().Cell(row, 1) + ",,," + host.csv + ",";
    }
    csv += "\r\n";
    const std::optional<std::string> all = CopiedAll(P());
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, copied);
    // Lines end only where rows do, for readers that split at U+2028 too.
    for (const char* breaker : {"\n", "\u2028", "\u2029", "\r"}) {
        std::size_t breaks = 0;
        for (std::size_t at = all->find(breaker); at != std::string::npos;
             at = all->find(breaker, at + 1)) {
            ++breaks;
        }
        EXPECT_EQ(breaks, *breaker == '\n' || *breaker == '\r' ? std::size_t(count) : 0u)
            << "breaks of " << static_cast<int>(static_cast<unsigned char>(*breaker));
    }
    const std::optional<std::string> saved = SavedCsv(P());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, csv);
}

// A NetBIOS name in code page 936, as a Chinese Windows sends it, shows as
// its characters (PELNOR_LAB_OEM_NETBIOS: the host).
TEST_F(Lab, NetbiosNameInCodePage936Shows) {
    const int host = std::atoi(Env("PELNOR_LAB_OEM_NETBIOS").c_str());
    ASSERT_GT(host, 0) << "no such host in the lab";
    P().SetText(Control::延迟, "500");
    P().SetChecked(false);
    P().SetRange(host, host);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
    ASSERT_EQ(P().Rows(), 1);
    const HWND list = P().Control(Control::列表);
    Foreground();
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    ChooseFromListMenu(P(), layout::ListCommand::LookUpNames);
    EXPECT_TRUE(WaitFor([&] { return P().Cell(0, 4) == "小明的电脑"; }, 20000)) << P().Cell(0, 4);
}

}  // namespace
}  // namespace pelnor
