#include "ui/win32/host_list_menu.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/text_codec.h"
#include "core/text_codec_windows.h"
#include "ui/app/host_rows.h"
#include "ui/details/detail_texts.h"
#include "ui/export/save_file.h"
#include "ui/layout/layout.h"
#include "ui/win32/host_list.h"

namespace pelnor::win32 {
namespace {

using layout::ListCommand;

constexpr std::string_view LineEnd = "\r\n";
// Longer than any address, time or host name that a cell holds.
constexpr std::size_t CellLength = 1024;

struct MenuState {
    const BuiltWindow* window = nullptr;
    WindowControls* controls = nullptr;
    HostDetailsView* details = nullptr;
};

MenuState state;

HWND Of(Control control) {
    return state.window->Control(NameOf(control));
}

HWND List() {
    return Of(Control::列表);
}

std::optional<int> SelectedRow() {
    const auto row = static_cast<int>(
        SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

int RowCount() {
    return HostRowCount(List());
}

table::HostTable Table() {
    return ReadHostTable(List(), state.details->Details());
}

bool AnyAnswered(HWND list) {
    for (int row = 0, rows = RowCount(); row < rows; ++row) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (item.iImage == layout::AnsweredIcon) {
            return true;
        }
    }
    return false;
}

// A sweep or a ping series runs: the Search button is off.
bool Busy() {
    return IsWindowEnabled(Of(Control::搜索)) == FALSE;
}

bool Enabled(ListCommand command) {
    switch (command) {
        case ListCommand::CopyRow:
            return SelectedRow().has_value();
        case ListCommand::CopyAll:
            return RowCount() > 0;
        case ListCommand::CopyAnswering:
            return AnyAnswered(List());
        case ListCommand::SaveAs:
            return RowCount() > 0 && !Busy();
        case ListCommand::ShowDetails:
            return true;
        case ListCommand::LookUpNames:
            return RowCount() > 0 && !Busy() && !state.details->LookingUp();
    }
    return false;
}

void CopyText(const std::string& utf8) {
    const std::wstring wide = Utf8ToWide(utf8);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return;
    }
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (OpenClipboard(state.window->window) == 0) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // The clipboard owns the memory once it takes it.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        GlobalFree(memory);
    }
    CloseClipboard();
}

// The file the user picks, or nothing.
std::optional<std::wstring> AskForFile(const std::string& name) {
    std::wstring file = Utf8ToWide(name);
    file.resize(MAX_PATH * 8, L'\0');
    std::wstring filter = Utf8ToWide(layout::CsvFilterName);
    filter.push_back(L'\0');
    filter += Utf8ToWide(layout::CsvPattern);
    filter.push_back(L'\0');
    const std::wstring title = Utf8ToWide(layout::SaveDialogTitle);
    const std::wstring extension = Utf8ToWide(layout::CsvExtension.substr(1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = state.window->window;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetSaveFileNameW(&dialog) == 0) {
        return std::nullopt;
    }
    file.resize(file.find(L'\0'));
    return file;
}

void SaveAs() {
    const std::string name =
        table::DefaultFileName(TextToUtf8(state.controls->ReadText(Control::起始地址)),
                               TextToUtf8(state.controls->ReadText(Control::终止地址)));
    const std::optional<std::wstring> path = AskForFile(name);
    if (!path) {
        return;
    }
    const table::HostTable rows = Table();
    const table::SaveOutcome outcome = table::SaveWhole(*path, table::CsvText(rows));
    const std::size_t slash = path->find_last_of(L"\\/");
    const std::string shown =
        WideToUtf8(path->c_str() + (slash == std::wstring::npos ? 0 : slash + 1));
    // The file's name need not fit the program's code page: the status goes
    // to the label in the wide-character API, not through WindowControls.
    state.details->WriteStatus(Utf8ToWide(outcome.saved
                                              ? table::SavedStatus(shown, rows.rows.size())
                                              : table::NotSavedStatus(shown, outcome.reason)));
}

// Below the selected row where it shows, else at the list's top left.
POINT KeyboardMenuPlace(HWND list) {
    POINT place{0, 0};
    if (const std::optional<int> row = SelectedRow()) {
        RECT area{};
        area.left = LVIR_BOUNDS;
        RECT client{};
        GetClientRect(list, &client);
        RECT shown{};
        if (SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(*row),
                         reinterpret_cast<LPARAM>(&area)) != 0 &&
            IntersectRect(&shown, &area, &client) != 0) {
            place = {std::max(area.left, 0L), area.bottom};
        }
    }
    ClientToScreen(list, &place);
    return place;
}

// By the keyboard the menu opens with its first item current, as a menu
// opened by a key does, so that a screen reader reads it out at once: the
// menu's own loop takes the Down key waiting in the queue first.
void OpenMenu(POINT where, bool byKeyboard) {
    const HMENU menu = CreatePopupMenu();
    for (const layout::MenuItem& item : layout::HostListMenu) {
        if (item.startsGroup) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
        const bool checked =
            item.command == ListCommand::ShowDetails && state.details->ColumnsShown();
        AppendMenuW(menu,
                    MF_STRING | (Enabled(item.command) ? MF_ENABLED : MF_GRAYED) |
                        (checked ? MF_CHECKED : MF_UNCHECKED),
                    FirstMenuItemId + static_cast<UINT>(item.command),
                    Utf8ToWide(item.text).c_str());
    }
    if (byKeyboard) {
        PostMessageW(state.window->window, WM_KEYDOWN, VK_DOWN, 0);
    }
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       where.x, where.y, 0, state.window->window, nullptr));
    DestroyMenu(menu);
    if (chosen >= FirstMenuItemId && chosen < FirstMenuItemId + layout::HostListMenu.size()) {
        RunListCommand(static_cast<ListCommand>(chosen - FirstMenuItemId));
    }
}

bool Held(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// The menu by the mouse, the Menu key and Shift+F10; Ctrl+C copies the
// selected row. Each key is taken whole, so that the list view's default
// handling does not open the menu a second time.
LRESULT CALLBACK ListKeys(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
    switch (message) {
        case WM_CONTEXTMENU:
            OpenMenu(lParam == -1 ? KeyboardMenuPlace(list)
                                  : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                     lParam == -1);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_APPS) {
                OpenMenu(KeyboardMenuPlace(list), true);
                return 0;
            }
            if (wParam == 'C' && Held(VK_CONTROL) && !Held(VK_SHIFT) && !Held(VK_MENU)) {
                RunListCommand(ListCommand::CopyRow);
                return 0;
            }
            break;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F10 && Held(VK_SHIFT) && !Held(VK_CONTROL)) {
                OpenMenu(KeyboardMenuPlace(list), true);
                return 0;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (wParam == VK_APPS || (wParam == VK_F10 && Held(VK_SHIFT))) {
                return 0;
            }
            break;
        case WM_CHAR:
            // Ctrl+C's character would start the list's search by typing.
            if (wParam == 3) {
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(list, ListKeys, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void AttachHostListMenu(const BuiltWindow& window, WindowControls& controls,
                        HostDetailsView& details) {
    state = {&window, &controls, &details};
    SetWindowSubclass(List(), ListKeys, 0, 0);
}

table::HostTable ReadHostTable(HWND list, const details::SweepDetails& details) {
    table::HostTable table;
    // The details come from the sweep's, whether their columns show or not.
    constexpr int columns = static_cast<int>(layout::HostListColumns.size());
    wchar_t text[CellLength] = {};
    // Column indexes are those of creation, whatever order the header shows.
    for (int column = 0; column < columns; ++column) {
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT;
        item.pszText = text;
        item.cchTextMax = static_cast<int>(CellLength);
        text[0] = L'\0';
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        table.headers.push_back(WideToUtf8(text));
    }
    for (int row = 0, rows = HostRowCount(list); row < rows; ++row) {
        table::Row cells;
        for (int column = 0; column < columns; ++column) {
            cells.push_back(WideToUtf8(HostCellText(list, row, column)));
        }
        LVITEMW icon{};
        icon.mask = LVIF_IMAGE;
        icon.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&icon));
        table.rows.push_back(std::move(cells));
        table.answered.push_back(icon.iImage == layout::AnsweredIcon);
    }
    app::AddDetailColumns(table, details);
    return table;
}

void RunListCommand(ListCommand command) {
    if (!Enabled(command)) {
        return;
    }
    switch (command) {
        case ListCommand::CopyRow:
            CopyText(table::RowText(Table(), static_cast<std::size_t>(*SelectedRow()), LineEnd));
            break;
        case ListCommand::CopyAll:
            CopyText(table::AllText(Table(), LineEnd));
            break;
        case ListCommand::CopyAnswering:
            CopyText(table::AnsweringText(Table(), LineEnd));
            break;
        case ListCommand::SaveAs:
            SaveAs();
            break;
        case ListCommand::ShowDetails:
            state.details->ToggleColumns();
            break;
        case ListCommand::LookUpNames:
            state.details->LookUpNames();
            break;
    }
}

}  // namespace pelnor::win32
