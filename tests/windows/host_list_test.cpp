// The host list's four operations on a real list view, in this process (the
// Linux side cannot reach them in the running program). Run on a display.
#include "ui/win32/host_list.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/text_codec.h"

namespace pelnor::win32 {
namespace {

class HostList : public testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_LISTVIEW_CLASSES;
        InitCommonControlsEx(&classes);
        // Never shown: the list works the same hidden.
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 440, 160, nullptr, nullptr,
                                  nullptr, nullptr);
        list_ = CreateWindowExW(WS_EX_STATICEDGE, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 15, 23, 409,
                                121, window_, nullptr, nullptr, nullptr);
        ASSERT_NE(list_, nullptr);
        SetUpHostList(list_);
    }
    void TearDown() override { DestroyWindow(window_); }

    std::wstring Cell(int row, int column) const {
        wchar_t text[128] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }
    int Image(int row) const {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }

    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(HostList, ClearAppendAndCount) {
    ClearHostList(list_);
    EXPECT_EQ(HostRowCount(list_), 0);
    EXPECT_EQ(AppendHostRow(list_, "10.0.0.1", 0), 0);
    EXPECT_EQ(AppendHostRow(list_, "10.0.0.2", 1), 1);
    EXPECT_EQ(HostRowCount(list_), 2);
    EXPECT_EQ(Cell(1, 0), L"10.0.0.2");
    EXPECT_EQ(Cell(1, 1), L"");
    ClearHostList(list_);
    EXPECT_EQ(HostRowCount(list_), 0);
    EXPECT_EQ(AppendHostRow(list_, "10.0.0.3", 0), 0);
}

TEST_F(HostList, IconsByIndexAndNoneBelowZero) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {-1, I_IMAGENONE}, {-5, I_IMAGENONE}};
    for (const auto& [icon, shown] : cases) {
        const int row = AppendHostRow(list_, "10.0.0.1", icon);
        EXPECT_EQ(Image(row), shown) << icon;
    }
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list_, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

TEST_F(HostList, CellsOfRowsAndColumnsThatExistOnly) {
    AppendHostRow(list_, "10.0.0.1", 0);
    const int last = HostRowCount(list_) - 1;
    SetHostCell(list_, last, 1, "3");
    EXPECT_EQ(Cell(last, 1), L"3");
    SetHostCell(list_, last, 0, "10.0.0.9");
    EXPECT_EQ(Cell(last, 0), L"10.0.0.9");
    for (const auto& [row, column] : {std::pair{1, 1}, {-1, 1}, {0, 2}, {0, -1}}) {
        SetHostCell(list_, row, column, "x");
        EXPECT_EQ(HostRowCount(list_), 1);
        EXPECT_EQ(Cell(0, 0), L"10.0.0.9");
        EXPECT_EQ(Cell(0, 1), L"3");
    }
}

TEST_F(HostList, ColumnsByCreationOrderAfterADrag) {
    int order[2] = {1, 0};
    SendMessageW(list_, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
    AppendHostRow(list_, "10.0.0.1", 0);
    SetHostCell(list_, 0, 1, "7");
    EXPECT_EQ(Cell(0, 0), L"10.0.0.1");
    EXPECT_EQ(Cell(0, 1), L"7");
    SendMessageW(list_, LVM_GETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
    EXPECT_EQ(order[0], 1);
}

TEST_F(HostList, ProgramTextsShowAsTheirCharacters) {
    AppendHostRow(list_, Utf8ToText("主机·甲"), 0);
    SetHostCell(list_, 0, 1, Utf8ToText("－1"));
    EXPECT_EQ(Cell(0, 0), L"主机·甲");
    EXPECT_EQ(Cell(0, 1), L"－1");
}

TEST_F(HostList, TwoHundredFiftyFiveRowsKeepTheirOrderAndScroll) {
    for (int part = 1; part <= 255; ++part) {
        AppendHostRow(list_, "10.0.0." + std::to_string(part), part % 2);
    }
    ASSERT_EQ(HostRowCount(list_), 255);
    for (int row = 0; row < 255; ++row) {
        EXPECT_EQ(Cell(row, 0), L"10.0.0." + std::to_wstring(row + 1));
    }
    EXPECT_TRUE(GetWindowLongW(list_, GWL_STYLE) & WS_VSCROLL);
}

}  // namespace
}  // namespace pelnor::win32
