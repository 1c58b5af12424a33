#include "ui/win32/host_details_view.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/text_codec_windows.h"
#include "ui/details/detail_texts.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"
#include "ui/win32/host_list.h"
#include "ui/win32/wide_text.h"

namespace pelnor::win32 {
namespace {

constexpr int FirstDetailColumn = static_cast<int>(layout::HostListColumns.size());

std::string Title(HWND list, int row) {
    return WideToUtf8(HostCellText(list, row, 0));
}

}  // namespace

HostDetailsView::HostDetailsView(const BuiltWindow& window, EchoPort& echo,
                                 details::NeighbourPort& neighbours,
                                 NameLookupRunner::Lookup lookup)
    : window_(window),
      details_(neighbours),
      echo_(echo, details_),
      names_(details_, std::move(lookup)),
      note_(window.window, window.Control(NameOf(Control::在线主机数))) {}

HWND HostDetailsView::List() const {
    return window_.Control(NameOf(Control::列表));
}

void HostDetailsView::BeginSweep() {
    Cancel();
    details_.BeginSweep();
}

void HostDetailsView::EndSweep() {
    if (!details_.EndSweep()) {
        return;
    }
    // The last read found answers to address resolution slower than the delay.
    ShowAllCells();
    const HWND answeringOnly = window_.Control(NameOf(Control::显示在线主机));
    const std::string silent = details::SilentHostsNote(details_.OnButSilentCount());
    if (SendMessageW(answeringOnly, BM_GETCHECK, 0, 0) == BST_CHECKED && !silent.empty()) {
        note_.SetNote(Utf8ToWide(silent));
    }
}

void HostDetailsView::RowAppended(std::int32_t row) {
    if (ColumnsShown()) {
        ShowCells(row);
    }
}

void HostDetailsView::StatusChanged() {
    note_.CaptionChanged();
}

void HostDetailsView::WriteStatus(const std::wstring& caption) {
    AnnounceStatus(window_.Control(NameOf(Control::在线主机数)), caption);
    StatusChanged();
}

bool HostDetailsView::ColumnsShown() const {
    return HostColumnCount(List()) > FirstDetailColumn;
}

void HostDetailsView::ToggleColumns() {
    const HWND list = List();
    if (ColumnsShown()) {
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
    ShowAllCells();
}

void HostDetailsView::LookUpNames() {
    const HWND list = List();
    std::vector<std::uint32_t> addresses;
    for (int row = 0, rows = HostRowCount(list); row < rows; ++row) {
        if (const auto address = details::AddressOfText(Title(list, row))) {
            addresses.push_back(*address);
        }
    }
    const HWND window = window_.window;
    names_.Start(std::move(addresses), [window] { PostMessageW(window, NamesCameMessage, 0, 0); });
    if (names_.Running()) {
        namesFound_ = 0;
        WriteStatus(Utf8ToWide(layout::LookingUpNames));
    }
}

void HostDetailsView::NamesCame() {
    const bool running = names_.Running();
    const std::vector<std::uint32_t> found = names_.Collect();
    for (const std::uint32_t address : found) {
        const details::HostDetails* host = details_.Find(address);
        namesFound_ += host != nullptr && !host->name.empty() ? 1 : 0;
    }
    // The end once, by the wake that delivered the last name.
    if (running && !names_.Running()) {
        WriteStatus(Utf8ToWide(details::NamesFoundStatus(namesFound_)));
    }
    if (found.empty() || !ColumnsShown()) {
        return;
    }
    const HWND list = List();
    for (int row = 0, rows = HostRowCount(list); row < rows; ++row) {
        const auto address = details::AddressOfText(Title(list, row));
        if (address && std::find(found.begin(), found.end(), *address) != found.end()) {
            ShowCells(row);
        }
    }
}

void HostDetailsView::Cancel() {
    names_.Cancel();
}

void HostDetailsView::AnswerInfoTip(NMLVGETINFOTIPW& tip) const {
    if (tip.pszText == nullptr || tip.cchTextMax <= 0) {
        return;
    }
    const std::string details = details::InfoTip(details_.FindText(Title(List(), tip.iItem)));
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

void HostDetailsView::ShowCells(std::int32_t row) {
    const HWND list = List();
    const auto cells = details::DetailCells(details_.FindText(Title(list, row)));
    int column = FirstDetailColumn;
    for (const std::string& cell : cells) {
        const std::wstring text = Utf8ToWide(cell);
        SetHostCell(list, row, column, text);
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

void HostDetailsView::ShowAllCells() {
    if (!ColumnsShown()) {
        return;
    }
    widest_.fill(0);
    for (int row = 0, rows = HostRowCount(List()); row < rows; ++row) {
        ShowCells(row);
    }
    for (std::size_t i = 0; i < widest_.size(); ++i) {
        FitColumn(FirstDetailColumn + static_cast<int>(i));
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
