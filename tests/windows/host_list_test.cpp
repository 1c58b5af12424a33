// The owner-data host list on a real list view, in this process (the Linux
// side cannot reach it in the running program): what it shows comes from a
// source, as the program's model, through its parent's notifications. Run on
// a display.
#include "ui/win32/host_list.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelnor::win32 {
namespace {

struct Row {
    std::vector<std::wstring> cells;
    std::int32_t icon = 0;
};

class Rows final : public HostListSource {
  public:
    std::vector<Row> rows;
    std::size_t RowCount() const override { return rows.size(); }
    std::wstring CellText(std::size_t row, int column) const override {
        const auto& cells = rows.at(row).cells;
        return static_cast<std::size_t>(column) < cells.size() ? cells[column] : std::wstring();
    }
    std::int32_t Icon(std::size_t row) const override { return rows.at(row).icon; }
};

Rows* shown = nullptr;

// The parent answers the list as the main window does.
LRESULT CALLBACK Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && shown != nullptr) {
        auto& notice = *reinterpret_cast<NMHDR*>(lParam);
        if (notice.code == LVN_GETDISPINFOW) {
            AnswerDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam), *shown);
            return 0;
        }
        if (notice.code == LVN_ODFINDITEMW) {
            return FindHostRow(*reinterpret_cast<NMLVFINDITEMW*>(lParam), *shown);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class HostList : public testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_LISTVIEW_CLASSES;
        InitCommonControlsEx(&classes);
        WNDCLASSW parent{};
        parent.lpfnWndProc = Parent;
        parent.lpszClassName = L"HostListTestParent";
        RegisterClassW(&parent);
        shown = &rows_;
        // Never shown: the list works the same hidden.
        window_ = CreateWindowExW(0, L"HostListTestParent", L"", WS_POPUP, 0, 0, 440, 160, nullptr,
                                  nullptr, nullptr, nullptr);
        list_ = CreateWindowExW(WS_EX_STATICEDGE, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL,
                                15, 23, 409, 121, window_, nullptr, nullptr, nullptr);
        ASSERT_NE(list_, nullptr);
        SetUpHostList(list_);
    }
    void TearDown() override {
        DestroyWindow(window_);
        shown = nullptr;
    }

    void Append(const std::wstring& title, std::int32_t icon = 0) {
        rows_.rows.push_back({{title, L""}, icon});
        ShowHostRowCount(list_, rows_.rows.size());
    }
    int Image(int row) const {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }
    // As type-ahead asks: from iStart on, iStart included.
    int Find(const wchar_t* text, UINT flags, int start) const {
        NMLVFINDITEMW find{};
        find.hdr.hwndFrom = list_;
        find.hdr.code = LVN_ODFINDITEMW;
        find.iStart = start;
        find.lvfi.flags = flags;
        find.lvfi.psz = text;
        return static_cast<int>(FindHostRow(find, rows_));
    }

    Rows rows_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(HostList, ShowsTheSourcesRowsAsTheyAreCounted) {
    Append(L"10.0.0.1");
    rows_.rows.push_back({{L"10.0.0.2", L"3"}, 1});
    // Not shown until counted: the list lags the model.
    EXPECT_EQ(HostRowCount(list_), 1);
    ShowHostRowCount(list_, 2);
    EXPECT_EQ(HostRowCount(list_), 2);
    EXPECT_EQ(HostCellText(list_, 1, 0), L"10.0.0.2");
    EXPECT_EQ(HostCellText(list_, 1, 1), L"3");
    EXPECT_EQ(HostCellText(list_, 0, 1), L"");
    // A cell changed in the model shows on its next paint, row by row.
    rows_.rows[0].cells[1] = L"7";
    RedrawHostRow(list_, 0);
    RedrawHostRow(list_, 5);
    EXPECT_EQ(HostCellText(list_, 0, 1), L"7");
    rows_.rows.clear();
    ClearHostList(list_);
    EXPECT_EQ(HostRowCount(list_), 0);
}

TEST_F(HostList, IconsByIndexAndNoneBelowZeroOnTheTitleOnly) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {-1, I_IMAGENONE}, {-5, I_IMAGENONE}};
    for (const auto& [icon, image] : cases) {
        Append(L"10.0.0.1", icon);
        EXPECT_EQ(Image(static_cast<int>(rows_.rows.size()) - 1), image) << icon;
    }
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iSubItem = 1;
    SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, I_IMAGECALLBACK);
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list_, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

TEST_F(HostList, ColumnsByCreationOrderAfterADrag) {
    int order[2] = {1, 0};
    SendMessageW(list_, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
    rows_.rows.push_back({{L"10.0.0.1", L"7"}, 0});
    ShowHostRowCount(list_, 1);
    EXPECT_EQ(HostCellText(list_, 0, 0), L"10.0.0.1");
    EXPECT_EQ(HostCellText(list_, 0, 1), L"7");
    SendMessageW(list_, LVM_GETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
    EXPECT_EQ(order[0], 1);
}

TEST_F(HostList, LongAndWideTextsShowAsTheirCharacters) {
    rows_.rows.push_back({{L"主机·甲", L"－1"}, 0});
    rows_.rows.push_back({{std::wstring(2000, L'x'), L""}, 0});
    ShowHostRowCount(list_, 2);
    EXPECT_EQ(HostCellText(list_, 0, 0), L"主机·甲");
    EXPECT_EQ(HostCellText(list_, 0, 1), L"－1");
    EXPECT_EQ(HostCellText(list_, 1, 0), std::wstring(1023, L'x'));
}

TEST_F(HostList, TwoHundredFiftyFiveRowsKeepTheirOrderAndScroll) {
    for (int part = 1; part <= 255; ++part) {
        Append(L"10.0.0." + std::to_wstring(part), part % 2);
    }
    ASSERT_EQ(HostRowCount(list_), 255);
    for (int row = 0; row < 255; ++row) {
        EXPECT_EQ(HostCellText(list_, row, 0), L"10.0.0." + std::to_wstring(row + 1));
    }
    EXPECT_TRUE(GetWindowLongW(list_, GWL_STYLE) & WS_VSCROLL);
}

// The finds of type-ahead, which an owner-data list asks its parent for.
TEST_F(HostList, FindsByTheTitlesBeginningFromTheStartAndWrapping) {
    for (const wchar_t* title : {L"10.0.0.1", L"10.0.0.2", L"10.0.0.25", L"Host-A", L"10.0.0.3"}) {
        Append(title);
    }
    const struct {
        const wchar_t* text;
        UINT flags;
        int start;
        int found;
    } cases[] = {
        {L"10.0.0.2", LVFI_PARTIAL | LVFI_WRAP, 0, 1},
        {L"10.0.0.2", LVFI_PARTIAL | LVFI_WRAP, 2, 2},
        {L"10.0.0.2", LVFI_PARTIAL | LVFI_WRAP, 3, 1},
        {L"10.0.0.2", LVFI_PARTIAL, 3, -1},
        {L"10.0.0.2", LVFI_STRING, 0, 1},
        {L"10.0.0.25", LVFI_STRING, 0, 2},
        {L"host", LVFI_PARTIAL | LVFI_WRAP, 0, 3},
        {L"1", LVFI_PARTIAL | LVFI_WRAP, 9, 0},
        {L"10.0.0.9", LVFI_PARTIAL | LVFI_WRAP, 0, -1},
        {L"", 0, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(c.text, c.flags, c.start), c.found) << c.text << " " << c.start;
    }
    // Typed into the list (the keys within the list's pause): the row whose
    // title begins so is chosen.
    for (const wchar_t key : std::wstring(L"10.0.0.25")) {
        SendMessageW(list_, WM_CHAR, key, 1);
    }
    EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
}

}  // namespace
}  // namespace pelnor::win32
