// One main window's behaviour, without a toolkit: the rows and the hosts'
// details, the Search and ping-series bracket, the host list menu's rules and
// commands, the save flow, the names looked up on request and the status
// line's note. A frontend renders what it is told through SessionView and
// passes its toolkit's events in.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "probe/mac_address.h"
#include "probe/name_lookup_runner.h"
#include "probe/wake_on_lan.h"
#include "scan/scan_ports.h"
#include "ui/app/frame_pacing.h"
#include "ui/app/host_rows.h"
#include "ui/details/host_details.h"
#include "ui/details/host_history.h"
#include "ui/details/name_lookups.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor::app {

// A file the user picked: its path for saving, and its name as the status
// line shows it, in UTF-8.
struct FileChoice {
    std::filesystem::path path;
    std::string shownName;
};

// A host that the wake item's submenu offers.
struct WakeTarget {
    std::uint32_t address;  // network byte order
    MacAddress mac;
    // The entry's text: "192.0.2.7 (AA:BB:CC:DD:EE:FF)".
    std::string text;
};

// What the session asks of the window. Texts are UTF-8.
class SessionView {
  public:
    virtual ~SessionView() = default;
    // These rows are new or their details have changed, or those of every
    // row: their tips, and their cells while the details columns show.
    virtual void ShowRowDetails(const std::vector<std::size_t>& rows) = 0;
    virtual void ShowAllRowDetails() = 0;
    virtual void ShowDetailColumns(bool shown) = 0;
    virtual std::optional<std::size_t> SelectedRow() const = 0;
    // None when the user cancelled, or the window went meanwhile.
    virtual std::optional<FileChoice> AskForFile(const std::string& name) = 0;
    virtual void PutOnClipboard(const std::string& text) = 0;
    // A status line of the window's own (a lookup's, a save's), which
    // assistive tools are told of.
    virtual void ShowStatus(const std::string& text) = 0;
    // What the status line's tooltip and description tell after its caption,
    // until the caption changes; empty: nothing more.
    virtual void ShowNote(const std::string& note) = 0;
    // On a worker thread: only wakes the window's thread, which then calls
    // Session::CollectNames.
    virtual void WakeForNames() = 0;
    // A lookup has started or ended.
    virtual void LookupChanged() = 0;
    // Once, after delay, on the window's thread: calls Session::Tick. The
    // window keeps running meanwhile; a call while one waits replaces it.
    virtual void TickAfter(std::chrono::milliseconds delay) = 0;
};

class Session {
  public:
    // window: the frontend's controls; echo: the probe itself; lookup:
    // LookUpName unless a test gives another; lineEnd: the clipboard's.
    Session(WindowControls& window, EchoPort& echo, AddressPort& addresses, EventPort& events,
            details::NeighbourPort& neighbours, NameLookupRunner::Lookup lookup,
            std::string_view lineEnd, wake::WakePort& wake = wake::SystemWakePort());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Once the window is built; both outlive the session.
    void Attach(SessionView& view, FramePacing& frames);

    // The controls that the scan logic and the tests write through.
    WindowControls& Controls() { return controls_; }
    ScanPorts Ports();
    const HostRows& Rows() const { return rows_; }
    const details::SweepDetails& Details() const { return details_; }
    const details::HostDetails* DetailsOfRow(std::size_t row) const;
    // What changed at a row's address since the last sweep of it, and the
    // row's tip and details cells with it.
    details::Change ChangeOfRow(std::size_t row) const;
    details::HostChange ChangeDetailsOfRow(std::size_t row) const;
    std::string TipOfRow(std::size_t row) const;
    std::array<std::string, layout::DetailHeaders.size()> DetailCellsOfRow(std::size_t row) const;
    // The gone hosts of the last comparison that have a known MAC, in
    // address order: those with no row when only answering hosts are listed.
    std::vector<details::GoneHost> GoneHosts() const;
    const details::HostHistory& History() const { return history_; }

    // The window's buttons and its start and end.
    void SetDefaultRange();
    void Search();
    void PingSeries();
    // The window is closing: no lookup starts after it, the rows stay as
    // they are, and a sweep's end shows nothing more.
    void Close();

    // A sweep or a ping series runs, or a sweep's details are not final yet
    // (its end's read runs on a worker): what saves, looks up or wakes by
    // them waits for it.
    bool Busy() const { return controls_.SearchDisabled() || details_.Ending(); }
    // Waits for a sweep's end's read that still runs and shows what it
    // found; the view's tick does it without waiting.
    void FinishDetails();
    bool Enabled(layout::ListCommand command) const;
    bool Checked(layout::ListCommand command) const;
    bool DetailColumnsShown() const { return columnsShown_; }
    // On the rows listed at this moment; an item that is off does nothing.
    void Run(layout::ListCommand command);

    bool LookingUp() const { return lookups_.Running(); }
    void CollectNames();

    // The wake item's submenu: the selected row when its MAC is known (not
    // this machine's), then every gone host.
    std::vector<WakeTarget> WakeTargets() const;
    // Sends WakePackets magic packets for WakeTargets()[target], WakeInterval
    // apart by the view's tick; the status line says what went or why not.
    void Wake(std::size_t target);
    // Packets of a wake are still to go.
    bool Waking() const { return wakeSent_ < WakePackets; }
    // The view's tick: the next packet of the wake, and whether a sweep's
    // end's read has come.
    void Tick();

    static constexpr int WakePackets = 3;
    static constexpr std::chrono::milliseconds WakeInterval{100};
    // How often the tick looks for the end's read: about once a frame.
    static constexpr std::chrono::milliseconds EndReadPoll{16};

  private:
    void RunLong(void (*operation)(const ScanPorts&));
    void BeginSweep();
    void EndSweep();
    // What a sweep's last read found: the history, the rows and the note.
    void ShowSweepEnd();
    void PollEndRead();
    void CancelLookup();
    void LookUpNames();
    void SaveAs();
    void SendWakePacket();

    HostRows rows_;
    RecordingControls controls_;
    AddressPort& addresses_;
    EventPort& events_;
    details::SweepDetails details_;
    details::DetailedEchoPort echo_;
    // Every address's latest result, for as long as the window lives.
    details::HostHistory history_;
    std::string lineEnd_;
    SessionView* view_ = nullptr;
    FramePacing* frames_ = nullptr;
    bool columnsShown_ = false;
    bool closed_ = false;
    // Of the lookup that runs or ran last.
    std::size_t namesFound_ = 0;
    wake::WakePort& wake_;
    // The host being woken and how many of its packets went.
    std::uint32_t wakeAddress_ = 0;
    MacAddress wakeMac_{};
    int wakeSent_ = WakePackets;
    // Gone with the session: a window closed inside a sweep's pump may take
    // the session with it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Ends first: its wake reaches the view.
    details::NameLookups lookups_;
};

}  // namespace pelnor::app
