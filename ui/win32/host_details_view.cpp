#include "ui/win32/host_details_view.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/text_codec_windows.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"
#include "ui/win32/host_list.h"
#include "ui/win32/wide_text.h"

namespace pelnor::win32 {
namespace {

constexpr int FirstDetailColumn = static_cast<int>(layout::HostListColumns.size());

}  // namespace

HostDetailsView::HostDetailsView(const BuiltWindow& window)
    : window_(window), note_(window.window, window.Control(NameOf(Control::在线主机数))) {}

HWND HostDetailsView::List() const {
    return window_.Control(NameOf(Control::列表));
}

void HostDetailsView::StatusChanged() {
    note_.CaptionChanged();
}

bool HostDetailsView::ColumnsShown() const {
    return HostColumnCount(List()) > FirstDetailColumn;
}

void HostDetailsView::ShowRowDetails(const std::vector<std::size_t>& rows) {
    // The tips are asked for when they show.
    if (!ColumnsShown()) {
        return;
    }
    for (const std::size_t row : rows) {
        ShowCells(static_cast<std::int32_t>(row));
    }
}

void HostDetailsView::ShowAllRowDetails() {
    if (!ColumnsShown()) {
        return;
    }
    widest_.fill(0);
    for (int row = 0, rows = static_cast<int>(RowCount()); row < rows; ++row) {
        ShowCells(row);
    }
    for (std::size_t i = 0; i < widest_.size(); ++i) {
        FitColumn(FirstDetailColumn + static_cast<int>(i));
    }
}

void HostDetailsView::ShowDetailColumns(bool shown) {
    const HWND list = List();
    if (shown == ColumnsShown()) {
        return;
    }
    if (!shown) {
        for (int column = HostColumnCount(list) - 1; column >= FirstDetailColumn; --column) {
            SendMessageW(list, LVM_DELETECOLUMN, static_cast<WPARAM>(column), 0);
        }
        return;
    }
    int column = FirstDetailColumn;
    for (const std::string_view header : layout::DetailHeaders) {
        std::wstring title = Utf8ToWide(header);
        LVCOLUMNW item{};
        item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        item.fmt = LVCFMT_LEFT;
        item.cx = Scaled(layout::DetailColumnWidth);
        item.pszText = title.data();
        item.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        ++column;
    }
    ShowAllRowDetails();
}

std::optional<std::size_t> HostDetailsView::SelectedRow() const {
    const auto row = static_cast<int>(
        SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return row >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(row)) : std::nullopt;
}

std::optional<app::FileChoice> HostDetailsView::AskForFile(const std::string& name) {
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
    dialog.hwndOwner = window_.window;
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
    const std::size_t slash = file.find_last_of(L"\\/");
    std::string shown = WideToUtf8(file.c_str() + (slash == std::wstring::npos ? 0 : slash + 1));
    return app::FileChoice{std::move(file), std::move(shown)};
}

void HostDetailsView::PutOnClipboard(const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return;
    }
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (OpenClipboard(window_.window) == 0) {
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

void HostDetailsView::ShowStatus(const std::string& text) {
    // The text need not fit the program's code page (a file's name): it goes
    // to the label in the wide-character API, not through WindowControls.
    AnnounceStatus(window_.Control(NameOf(Control::在线主机数)), Utf8ToWide(text));
    StatusChanged();
}

void HostDetailsView::ShowNote(const std::string& note) {
    if (!note.empty()) {
        note_.SetNote(Utf8ToWide(note));
    }
}

void HostDetailsView::WakeForNames() {
    PostMessageW(window_.window, NamesCameMessage, 0, 0);
}

void HostDetailsView::TickAfter(std::chrono::milliseconds delay) {
    SetTimer(window_.window, SessionTimerId, static_cast<UINT>(delay.count()), nullptr);
}

void HostDetailsView::AnswerInfoTip(NMLVGETINFOTIPW& tip) const {
    if (tip.pszText == nullptr || tip.cchTextMax <= 0 || session_ == nullptr || tip.iItem < 0) {
        return;
    }
    const std::string details = session_->TipOfRow(static_cast<std::size_t>(tip.iItem));
    if (details.empty()) {
        return;
    }
    // A cut label comes in the buffer whole; the details follow it.
    std::wstring text = (tip.dwFlags & LVGIT_UNFOLDED) == 0 ? std::wstring(tip.pszText) : L"";
    if (!text.empty()) {
        text += L'\n';
    }
    text += Utf8ToWide(details);
    const std::size_t room = static_cast<std::size_t>(tip.cchTextMax) - 1;
    text.resize(std::min(text.size(), room));
    std::copy(text.begin(), text.end(), tip.pszText);
    tip.pszText[text.size()] = L'\0';
}

LRESULT HostDetailsView::AnswerCustomDraw(NMLVCUSTOMDRAW& draw) {
    if (session_ == nullptr) {
        return CDRF_DODEFAULT;
    }
    // Only a comparison that found new hosts asks for the items at all: the
    // first sweep of a range paints as it always did.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
        return session_->History().Counts().added > 0 || session_->Details().Recording()
                   ? CDRF_NOTIFYITEMDRAW
                   : CDRF_DODEFAULT;
    }
    // By the row's index, which an owner-data list has as well as a plain one.
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT ||
        session_->ChangeOfRow(static_cast<std::size_t>(draw.nmcd.dwItemSpec)) !=
            details::Change::New) {
        return CDRF_DODEFAULT;
    }
    if (bold_ == nullptr) {
        LOGFONTW face{};
        const auto font = reinterpret_cast<HFONT>(SendMessageW(List(), WM_GETFONT, 0, 0));
        GetObjectW(font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
        face.lfWeight = FW_BOLD;
        bold_ = CreateFontIndirectW(&face);
    }
    if (bold_ == nullptr) {
        return CDRF_DODEFAULT;
    }
    SelectObject(draw.nmcd.hdc, bold_);
    return CDRF_NEWFONT;
}

HostDetailsView::~HostDetailsView() {
    if (bold_ != nullptr) {
        DeleteObject(bold_);
    }
}

std::size_t HostDetailsView::RowCount() const {
    return session_ == nullptr ? 0 : session_->Rows().Count();
}

std::wstring HostDetailsView::CellText(std::size_t row, int column) const {
    if (session_ == nullptr || row >= RowCount() || column < 0) {
        return {};
    }
    const auto at = static_cast<std::size_t>(column);
    if (at < app::OwnColumns) {
        return Utf8ToWide(session_->Rows()[row].cells[at]);
    }
    const auto cells = session_->DetailCellsOfRow(row);
    return at - app::OwnColumns < cells.size() ? Utf8ToWide(cells[at - app::OwnColumns])
                                               : std::wstring();
}

std::int32_t HostDetailsView::Icon(std::size_t row) const {
    return row < RowCount() ? session_->Rows()[row].icon : -1;
}

void HostDetailsView::ShowCells(std::int32_t row) {
    const HWND list = List();
    std::array<std::string, layout::DetailHeaders.size()> cells;
    if (session_ != nullptr) {
        cells = session_->DetailCellsOfRow(static_cast<std::size_t>(row));
    }
    RedrawHostRow(list, row);
    int column = FirstDetailColumn;
    for (const std::string& cell : cells) {
        const std::wstring text = Utf8ToWide(cell);
        // A wider text than any before it: the column grows to show it.
        const std::size_t sized = static_cast<std::size_t>(column - FirstDetailColumn);
        if (sized < widest_.size()) {
            const auto width = static_cast<int>(
                SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
            if (width > widest_[sized]) {
                widest_[sized] = width;
                FitColumn(column);
            }
        }
        ++column;
    }
}

void HostDetailsView::FitColumn(int column) {
    // The list view sizes the column to the widest of its cells and its
    // title in the list's font, with its own margins; never narrower than
    // described.
    const HWND list = List();
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), LVSCW_AUTOSIZE_USEHEADER);
    const auto fitted = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    const int least = Scaled(layout::DetailColumnWidth);
    if (fitted < least) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), least);
    }
}

}  // namespace pelnor::win32
