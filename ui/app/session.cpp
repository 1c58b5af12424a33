#include "ui/app/session.h"

#include <utility>

#include "core/text_codec.h"
#include "scan/scan.h"
#include "ui/details/detail_texts.h"
#include "ui/export/save_file.h"

namespace pelnor::app {

using layout::ListCommand;

Session::Session(WindowControls& window, EchoPort& echo, AddressPort& addresses, EventPort& events,
                 details::NeighbourPort& neighbours, NameLookupRunner::Lookup lookup,
                 std::string_view lineEnd, wake::WakePort& wake)
    : controls_(window, rows_),
      addresses_(addresses),
      events_(events),
      details_(neighbours),
      echo_(echo, details_),
      lineEnd_(lineEnd),
      wake_(wake),
      lookups_(details_, std::move(lookup)) {
    // Each new row's tip and details cells, as soon as the list has it.
    controls_.OnRowShown([this](std::size_t row) {
        if (view_ != nullptr) {
            view_->ShowRowDetails({row});
        }
    });
    // Rows appended between two reads of the table fill in from the next.
    details_.OnRead([this](const std::vector<std::uint32_t>& addresses) {
        if (view_ == nullptr || closed_) {
            return;
        }
        const std::vector<std::size_t> rows = rows_.RowsOf(addresses);
        if (!rows.empty()) {
            view_->ShowRowDetails(rows);
        }
    });
}

Session::~Session() {
    lookups_.Cancel();
}

void Session::Attach(SessionView& view, FramePacing& frames) {
    view_ = &view;
    frames_ = &frames;
}

ScanPorts Session::Ports() {
    return ScanPorts{controls_, echo_, addresses_, events_};
}

const details::HostDetails* Session::DetailsOfRow(std::size_t row) const {
    return row < rows_.Count() ? DetailsOf(rows_[row], details_) : nullptr;
}

details::HostChange Session::ChangeDetailsOfRow(std::size_t row) const {
    if (row >= rows_.Count() || !rows_[row].address) {
        return {};
    }
    return details::ChangeAt(history_, details_, *rows_[row].address);
}

details::Change Session::ChangeOfRow(std::size_t row) const {
    return ChangeDetailsOfRow(row).change;
}

std::string Session::TipOfRow(std::size_t row) const {
    const details::HostChange change = ChangeDetailsOfRow(row);
    return details::InfoTip(DetailsOfRow(row), &change);
}

std::array<std::string, layout::DetailHeaders.size()> Session::DetailCellsOfRow(
    std::size_t row) const {
    const details::HostChange change = ChangeDetailsOfRow(row);
    return details::DetailCells(DetailsOfRow(row), &change);
}

std::vector<details::GoneHost> Session::GoneHosts() const {
    return history_.GoneHosts();
}

void Session::SetDefaultRange() {
    pelnor::SetDefaultRange(Ports());
}

void Session::RunLong(void (*operation)(const ScanPorts&)) {
    // Nested inside the pump of another operation it paints by that one's
    // frames and leaves the end to it.
    const bool outermost = !frames_->Running();
    if (outermost) {
        frames_->Begin();
    }
    const std::weak_ptr<bool> alive = alive_;
    operation(Ports());
    if (outermost && !alive.expired()) {
        frames_->End();
    }
}

void Session::Search() {
    BeginSweep();
    const std::weak_ptr<bool> alive = alive_;
    RunLong(RunSweep);
    if (!alive.expired()) {
        EndSweep();
    }
}

void Session::PingSeries() {
    // A note of the last sweep's end belongs to its summary, not to the
    // series' texts.
    FinishDetails();
    RunLong(RunPingSeries);
}

void Session::Close() {
    CancelLookup();
    wakeSent_ = WakePackets;
    controls_.WindowClosed();
    closed_ = true;
}

void Session::BeginSweep() {
    // The new sweep's rows replace those whose names are looked up.
    CancelLookup();
    if (!details_.Recording()) {
        // The last sweep's results complete before the new one is compared
        // with them.
        FinishDetails();
        history_.BeginSweep();
    }
    details_.BeginSweep();
}

void Session::EndSweep() {
    if (!details_.EndSweep()) {
        return;
    }
    if (details_.Ending()) {
        // The window goes on meanwhile; the tick shows the read when it came.
        PollEndRead();
        return;
    }
    ShowSweepEnd();
}

void Session::FinishDetails() {
    if (details_.Ending() && details_.FinishEnd(true)) {
        ShowSweepEnd();
    }
}

void Session::PollEndRead() {
    // A wake's tick, already waiting, looks for it too.
    if (details_.Ending() && !Waking() && !closed_) {
        view_->TickAfter(EndReadPoll);
    }
}

void Session::ShowSweepEnd() {
    // What it reached, stopped or not, against the last results.
    history_.Record(details_.Hosts());
    if (closed_) {
        return;
    }
    // The last read found answers to address resolution slower than the delay.
    view_->ShowAllRowDetails();
    const bool answeringOnly = controls_.IsChecked(Control::显示在线主机) != 0;
    std::string note =
        answeringOnly ? details::SilentHostsNote(details_.OnButSilentCount()) : std::string();
    const std::string changes = details::ChangesNote(history_);
    if (!note.empty() && !changes.empty()) {
        note += '\n';
    }
    view_->ShowNote(note + changes);
}

bool Session::Enabled(ListCommand command) const {
    const bool rows = rows_.Count() > 0;
    switch (command) {
        case ListCommand::CopyRow:
            return view_->SelectedRow().has_value();
        case ListCommand::CopyAll:
            return rows;
        case ListCommand::CopyAnswering:
            return rows_.AnyAnswered();
        case ListCommand::SaveAs:
            return rows && !Busy();
        case ListCommand::ShowDetails:
            return true;
        case ListCommand::LookUpNames:
            return rows && !Busy() && !LookingUp();
        case ListCommand::Wake:
            return !Busy() && !Waking() && !WakeTargets().empty();
    }
    return false;
}

bool Session::Checked(ListCommand command) const {
    return command == ListCommand::ShowDetails && columnsShown_;
}

void Session::Run(ListCommand command) {
    if (!Enabled(command)) {
        return;
    }
    switch (command) {
        case ListCommand::CopyRow:
            view_->PutOnClipboard(
                table::RowText(rows_.Table(details_, history_), *view_->SelectedRow(), lineEnd_));
            break;
        case ListCommand::CopyAll:
            view_->PutOnClipboard(table::AllText(rows_.Table(details_, history_), lineEnd_));
            break;
        case ListCommand::CopyAnswering:
            view_->PutOnClipboard(table::AnsweringText(rows_.Table(details_, history_), lineEnd_));
            break;
        case ListCommand::SaveAs:
            SaveAs();
            break;
        case ListCommand::ShowDetails:
            columnsShown_ = !columnsShown_;
            view_->ShowDetailColumns(columnsShown_);
            break;
        case ListCommand::LookUpNames:
            LookUpNames();
            break;
        case ListCommand::Wake:
            // Its submenu's entries wake; the item itself only opens it.
            break;
    }
}

void Session::SaveAs() {
    const std::string name =
        table::DefaultFileName(TextToUtf8(controls_.ReadText(Control::起始地址)),
                               TextToUtf8(controls_.ReadText(Control::终止地址)));
    const std::optional<FileChoice> file = view_->AskForFile(name);
    if (!file) {
        return;
    }
    const table::HostTable rows = rows_.Table(details_, history_);
    const table::SaveOutcome outcome = table::SaveWhole(file->path, table::CsvText(rows));
    view_->ShowStatus(outcome.saved ? table::SavedStatus(file->shownName, rows.rows.size())
                                    : table::NotSavedStatus(file->shownName, outcome.reason));
}

void Session::LookUpNames() {
    // The wake runs on a worker, and never once the lookup is cancelled.
    SessionView* view = view_;
    lookups_.Start(rows_.Addresses(), [view] { view->WakeForNames(); });
    if (!lookups_.Running()) {
        return;
    }
    namesFound_ = 0;
    // Its start and its end on the status line, which assistive tools are
    // told of, as they are of a save.
    view_->ShowStatus(std::string(layout::LookingUpNames));
    view_->LookupChanged();
}

void Session::CancelLookup() {
    if (lookups_.Running()) {
        lookups_.Cancel();
        view_->LookupChanged();
    }
}

void Session::CollectNames() {
    if (!lookups_.Running()) {
        return;
    }
    const std::vector<std::uint32_t> collected = lookups_.Collect();
    for (const std::uint32_t address : collected) {
        const details::HostDetails* host = details_.Find(address);
        if (host != nullptr && !host->name.empty()) {
            ++namesFound_;
            history_.SetName(address, host->name);
        }
    }
    if (!collected.empty()) {
        view_->ShowRowDetails(rows_.RowsOf(collected));
    }
    // The end once, by the wake that delivered the last name.
    if (!lookups_.Running()) {
        view_->ShowStatus(details::NamesFoundStatus(namesFound_));
        view_->LookupChanged();
    }
}

namespace {

std::string DottedText(std::uint32_t address) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    std::string text;
    for (int part = 0; part < 4; ++part) {
        text += (part > 0 ? "." : "") + std::to_string(bytes[part]);
    }
    return text;
}

WakeTarget TargetOf(std::uint32_t address, const MacAddress& mac) {
    return {address, mac, DottedText(address) + " (" + details::MacText(mac) + ")"};
}

}  // namespace

std::vector<WakeTarget> Session::WakeTargets() const {
    std::vector<WakeTarget> targets;
    if (const std::optional<std::size_t> row = view_->SelectedRow()) {
        const details::HostDetails* host = DetailsOfRow(*row);
        if (host != nullptr && host->neighbour.hasMac &&
            host->neighbour.state != NeighbourState::Own) {
            targets.push_back(TargetOf(host->address, host->neighbour.mac));
        }
    }
    for (const details::GoneHost& gone : GoneHosts()) {
        if (targets.empty() || targets.front().address != gone.address) {
            targets.push_back(TargetOf(gone.address, gone.mac));
        }
    }
    return targets;
}

void Session::Wake(std::size_t target) {
    if (!Enabled(ListCommand::Wake)) {
        return;
    }
    const std::vector<WakeTarget> targets = WakeTargets();
    if (target >= targets.size()) {
        return;
    }
    wakeAddress_ = targets[target].address;
    wakeMac_ = targets[target].mac;
    wakeSent_ = 0;
    SendWakePacket();
}

void Session::Tick() {
    if (details_.Ending() && details_.FinishEnd(false)) {
        ShowSweepEnd();
    }
    if (Waking() && !closed_) {
        SendWakePacket();
    }
    PollEndRead();
}

void Session::SendWakePacket() {
    const wake::SendOutcome outcome = wake_.Send(wakeAddress_, wakeMac_);
    const std::string mac = details::MacText(wakeMac_);
    if (!outcome.sent) {
        wakeSent_ = WakePackets;
        view_->ShowStatus(std::string(layout::WakeFailedBefore) + mac +
                          std::string(layout::WakeFailedAfter) + outcome.reason);
        return;
    }
    if (++wakeSent_ == 1) {
        view_->ShowStatus(std::string(layout::WakeSentBefore) + mac +
                          std::string(layout::WakeSentAfter));
    }
    if (Waking()) {
        view_->TickAfter(WakeInterval);
    }
}

}  // namespace pelnor::app
