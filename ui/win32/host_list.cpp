#include "ui/win32/host_list.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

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

void ShowHostRowCount(HWND list, std::size_t count) {
    if (static_cast<std::size_t>(HostRowCount(list)) == count) {
        return;
    }
    // Rows only come at the end (or all go): those above stay as drawn.
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                 LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
}

bool NextRowInSight(HWND list) {
    // The page counts only the rows in full sight; one more shows in part.
    const auto top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    const auto page = SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
    return HostRowCount(list) <= top + page;
}

std::int32_t HostRowCount(HWND list) {
    return static_cast<std::int32_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::int32_t HostColumnCount(HWND list) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return static_cast<std::int32_t>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

void RedrawHostRow(HWND list, std::int32_t row) {
    if (row >= 0 && row < HostRowCount(list)) {
        SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
    }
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

void AnswerDisplayInfo(NMLVDISPINFOW& info, const HostListSource& source) {
    LVITEMW& item = info.item;
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= source.RowCount()) {
        return;
    }
    const auto row = static_cast<std::size_t>(item.iItem);
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
        const std::wstring text = source.CellText(row, item.iSubItem);
        const std::size_t length =
            std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
        std::copy_n(text.begin(), length, item.pszText);
        item.pszText[length] = L'\0';
    }
    if ((item.mask & LVIF_IMAGE) != 0) {
        // Only the title has an icon. The other cells are as a cell whose
        // text was set is (I_IMAGECALLBACK, which the list draws without an
        // image's room); I_IMAGENONE would keep that room and move a
        // centred text aside.
        const std::int32_t icon = source.Icon(row);
        item.iImage = item.iSubItem != 0 ? I_IMAGECALLBACK : icon < 0 ? I_IMAGENONE : icon;
    }
    if ((item.mask & LVIF_INDENT) != 0) {
        item.iIndent = 0;
    }
}

LRESULT FindHostRow(const NMLVFINDITEMW& find, const HostListSource& source) {
    const LVFINDINFOW& what = find.lvfi;
    const std::size_t count = source.RowCount();
    if ((what.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || what.psz == nullptr || count == 0) {
        return -1;
    }
    const std::wstring_view wanted = what.psz;
    const bool partial = (what.flags & LVFI_PARTIAL) != 0;
    const std::size_t start =
        find.iStart < 0 || static_cast<std::size_t>(find.iStart) >= count ? 0 : find.iStart;
    const std::size_t tries = (what.flags & LVFI_WRAP) != 0 ? count : count - start;
    for (std::size_t i = 0; i < tries; ++i) {
        const std::size_t row = (start + i) % count;
        const std::wstring title = source.CellText(row, 0);
        if (partial ? title.size() < wanted.size() : title.size() != wanted.size()) {
            continue;
        }
        if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, title.c_str(),
                           static_cast<int>(wanted.size()), wanted.data(),
                           static_cast<int>(wanted.size())) == CSTR_EQUAL) {
            return static_cast<LRESULT>(row);
        }
    }
    return -1;
}

}  // namespace pelnor::win32
