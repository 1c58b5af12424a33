#include "ui/win32/host_list.h"

#include <commctrl.h>

#include <iterator>
#include <string>

#include "core/text_codec_windows.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/layout.h"
#include "ui/win32/resources.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

void SetUpHostList(HWND list) {
    // Info tips show the whole text of a cell that the column cuts.
    const DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP |
                           LVS_EX_INFOTIP | LVS_EX_LABELTIP | LVS_EX_SUBITEMIMAGES;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    // A host's info tip has a line for each detail, and a long name wraps
    // there. What a host sends is plain text: an '&' is no access-key mark
    // and a tab ends nothing.
    const auto tips = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETTOOLTIPS, 0, 0));
    SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, Scaled(TipWidth));
    SetWindowLongPtrW(tips, GWL_STYLE, GetWindowLongPtrW(tips, GWL_STYLE) | TTS_NOPREFIX);
    SendMessageW(list, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
    SendMessageW(list, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 0));

    int index = 0;
    for (const layout::Column& column : layout::HostListColumns) {
        std::wstring title = Utf8ToWide(layout::InChosen(column.title));
        LVCOLUMNW item{};
        item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        item.fmt = column.align == layout::Align::Centre ? LVCFMT_CENTER : LVCFMT_LEFT;
        item.cx = Scaled(column.width);
        item.pszText = title.data();
        item.iSubItem = index;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        ++index;
    }

    // The list owns the image list and destroys it with itself.
    const HICON icons[] = {LoadPicture(PELNOR_HOST_ICON_ANSWERED, Scaled(layout::HostIconSize)),
                           LoadPicture(PELNOR_HOST_ICON_SILENT, Scaled(layout::HostIconSize))};
    const SIZE size = PictureSize(icons[0]);
    const HIMAGELIST images = ImageList_Create(size.cx, size.cy, ILC_COLOR32 | ILC_MASK, 2, 0);
    ImageList_SetBkColor(images, RGB(255, 255, 255));
    for (const HICON icon : icons) {
        ImageList_AddIcon(images, icon);
        DestroyIcon(icon);
    }
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

void ClearHostList(HWND list) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
}

std::int32_t AppendHostRow(HWND list, const Text& title, std::int32_t icon) {
    std::wstring text = TextToWide(title);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
    item.iItem = HostRowCount(list);
    item.pszText = text.data();
    // -1 would ask the program for the image (I_IMAGECALLBACK).
    item.iImage = icon < 0 ? I_IMAGENONE : icon;
    item.lParam = 0;
    item.iIndent = 0;
    return static_cast<std::int32_t>(
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

std::int32_t HostRowCount(HWND list) {
    return static_cast<std::int32_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::int32_t HostColumnCount(HWND list) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return static_cast<std::int32_t>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

void SetHostCell(HWND list, std::int32_t row, std::int32_t column, const Text& text) {
    SetHostCell(list, row, column, TextToWide(text));
}

void SetHostCell(HWND list, std::int32_t row, std::int32_t column, const std::wstring& text) {
    if (row < 0 || row >= HostRowCount(list) || column < 0 || column >= HostColumnCount(list)) {
        return;
    }
    std::wstring wide = text;
    LVITEMW item{};
    item.iSubItem = column;  // the order of creation
    item.pszText = wide.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::wstring HostCellText(HWND list, std::int32_t row, std::int32_t column) {
    wchar_t text[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

}  // namespace pelnor::win32
