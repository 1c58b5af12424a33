// The main window's behaviour without a toolkit, against a fake view: which
// item of the host list's menu is on, what each does, the save flow, the
// names on request and the Search bracket. Built for Linux and for Windows.
#include "ui/app/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/text_codec.h"
#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "testbed/fake_neighbours.h"
#include "testbed/fake_ports.h"
#include "testbed/headless_window.h"

namespace pelnor {
namespace {

using layout::ListCommand;
using testing::AddressOf;

constexpr std::string_view Headers = "IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化";

class FakeView final : public app::SessionView {
  public:
    void ShowRowDetails(const std::vector<std::size_t>& rows) override {
        shownRows.insert(shownRows.end(), rows.begin(), rows.end());
    }
    void ShowAllRowDetails() override { ++allShown; }
    void ShowDetailColumns(bool shown) override { columns.push_back(shown); }
    std::optional<std::size_t> SelectedRow() const override { return selected; }
    std::optional<app::FileChoice> AskForFile(const std::string& name) override {
        asked.push_back(name);
        if (onAsk) {
            onAsk();
        }
        return file;
    }
    void PutOnClipboard(const std::string& text) override { clipboard.push_back(text); }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowNote(const std::string& note) override { notes.push_back(note); }
    void WakeForNames() override {
        const std::lock_guard lock(mutex_);
        ++wakes_;
        woken_.notify_all();
    }
    void LookupChanged() override { ++lookupChanges; }
    void TickAfter(std::chrono::milliseconds delay) override { ticks.push_back(delay); }

    // Until the next wake after those counted so far.
    bool WaitForWake() {
        std::unique_lock lock(mutex_);
        const bool woken =
            woken_.wait_for(lock, std::chrono::seconds(30), [&] { return wakes_ > collected_; });
        collected_ = wakes_;
        return woken;
    }

    std::optional<std::size_t> selected;
    std::optional<app::FileChoice> file;
    std::function<void()> onAsk;
    std::vector<std::size_t> shownRows;
    int allShown = 0;
    std::vector<bool> columns;
    std::vector<std::string> asked;
    std::vector<std::string> clipboard;
    std::vector<std::string> statuses;
    std::vector<std::string> notes;
    int lookupChanges = 0;
    std::vector<std::chrono::milliseconds> ticks;

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
    int collected_ = 0;
};

class FakeFrames final : public app::FramePacing {
  public:
    bool Running() const override { return running; }
    void Begin() override {
        running = true;
        ++begins;
    }
    void End() override {
        running = false;
        ++ends;
    }
    bool running = false;
    int begins = 0;
    int ends = 0;
};

// Records each packet; fails from the given send on, with a system's reason.
class FakeWake final : public wake::WakePort {
  public:
    struct Sent {
        std::uint32_t host;
        MacAddress mac;
    };
    wake::SendOutcome Send(std::uint32_t host, const MacAddress& mac) override {
        sent.push_back({host, mac});
        if (failFrom > 0 && static_cast<int>(sent.size()) >= failFrom) {
            return {false, 0, "Network is unreachable"};
        }
        return {true, 0xFFFFFFFFu, {}};
    }
    std::vector<Sent> sent;
    int failFrom = 0;
};

// Names that a test lets through: each address's last part, once opened.
class GatedNames {
  public:
    // The lookups hold the gate: a cancelled one may still be waking up
    // after the test has moved on.
    NameLookupRunner::Lookup Lookup() {
        return [gate = gate_](std::uint32_t address, std::stop_token stop) {
            std::unique_lock lock(gate->mutex);
            gate->open.wait(lock, stop, [&] { return gate->opened; });
            const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
            return bytes[3] % 2 == 1 ? "host-" + std::to_string(bytes[3]) : std::string();
        };
    }
    void Open() {
        const std::lock_guard lock(gate_->mutex);
        gate_->opened = true;
        gate_->open.notify_all();
    }

  private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable_any open;
        bool opened = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

class SessionTest : public ::testing::Test {
  protected:
    SessionTest() {
        CreateScanGlobals();
        session_.Attach(view_, frames_);
    }
    ~SessionTest() override { ReleaseScanGlobals(); }

    // 192.0.2.1 to 192.0.2.<last>; .1 answers in 0 ms.
    void Sweep(int last, bool answeringOnly = false) {
        echo_.Answer("192.0.2.1", {0});
        session_.Controls().WriteText(Control::起始地址, "192.0.2.1");
        session_.Controls().WriteText(Control::终止地址,
                                      Utf8ToText("192.0.2." + std::to_string(last)));
        window_.SetChecked(answeringOnly);
        session_.Search();
    }
    // Collects the names until the lookup has ended.
    void FinishLookup() {
        names_.Open();
        while (session_.LookingUp()) {
            ASSERT_TRUE(view_.WaitForWake());
            session_.CollectNames();
        }
    }

    HeadlessWindow window_{false};
    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::ScriptedEvents events_;
    testing::FakeNeighbours neighbours_;
    GatedNames names_;
    FakeView view_;
    FakeFrames frames_;
    FakeWake wake_;
    app::Session session_{window_,     echo_,           addresses_, events_,
                          neighbours_, names_.Lookup(), "\n",       wake_};
};

constexpr MacAddress SilentMac{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56};

NeighbourEntry Known(const MacAddress& mac, NeighbourState state = NeighbourState::Reachable) {
    NeighbourEntry entry{state};
    entry.hasMac = true;
    entry.mac = mac;
    entry.confirmedAgeMs = 0;
    return entry;
}

TEST_F(SessionTest, TheWakeItemOffersTheSelectedRowWithAKnownMacWhenNothingRuns) {
    // .1 is this machine, .2 a host with its MAC known, .3 one without.
    neighbours_.Set(AddressOf("192.0.2.1"), Known({0x02, 0, 0, 0, 0, 1}, NeighbourState::Own));
    neighbours_.Set(AddressOf("192.0.2.2"), Known(SilentMac));
    const struct {
        const char* what;
        std::optional<std::size_t> selected;
        std::vector<std::string> targets;
        bool enabled;
    } cases[] = {
        {"nothing selected", std::nullopt, {}, false},
        {"this machine", 0, {}, false},
        {"a known MAC", 1, {"192.0.2.2 (00:00:0C:12:34:56)"}, true},
        {"no MAC", 2, {}, false},
    };
    Sweep(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view_.selected = c.selected;
        std::vector<std::string> texts;
        for (const app::WakeTarget& target : session_.WakeTargets()) {
            texts.push_back(target.text);
        }
        EXPECT_EQ(texts, c.targets);
        EXPECT_EQ(session_.Enabled(ListCommand::Wake), c.enabled);
    }
    // The item only opens its submenu; nothing is sent by it.
    session_.Run(ListCommand::Wake);
    EXPECT_TRUE(wake_.sent.empty());
}

TEST_F(SessionTest, TheWakeItemIsOffDuringASweepAPingSeriesAndAWake) {
    neighbours_.Set(AddressOf("192.0.2.1"), Known(SilentMac));
    Sweep(2);
    view_.selected = 0;
    ASSERT_TRUE(session_.Enabled(ListCommand::Wake));
    std::vector<bool> during;
    const auto look = [&] {
        // Off for what runs, not for want of a target.
        EXPECT_FALSE(session_.WakeTargets().empty());
        during.push_back(session_.Enabled(ListCommand::Wake));
        session_.Wake(0);
    };
    // While the second address is probed, the first row is listed.
    echo_.During(4, look);
    Sweep(2);
    session_.Controls().WriteText(Control::网络地址, "192.0.2.1");
    echo_.During(5, look);
    session_.PingSeries();
    EXPECT_EQ(during, (std::vector<bool>{false, false}));
    EXPECT_TRUE(wake_.sent.empty());
    session_.Wake(0);
    EXPECT_FALSE(session_.Enabled(ListCommand::Wake));
    session_.Wake(0);
    EXPECT_EQ(wake_.sent.size(), 1U);
}

TEST_F(SessionTest, AWakeSendsThreePacketsOneTickApartAndSaysWhatWent) {
    neighbours_.Set(AddressOf("192.0.2.2"), Known(SilentMac));
    const struct {
        const char* what;
        const catalogue::Table* language;
        int failFrom;
        std::size_t sends;
        std::string status;
    } cases[] = {
        {"sent", &catalogue::Chinese, 0, 3, "已向 00:00:0C:12:34:56 发送唤醒包。"},
        {"sent, English", &catalogue::English, 0, 3, "Wake-up packet sent to 00:00:0C:12:34:56."},
        {"no route", &catalogue::Chinese, 1, 1,
         "未能向 00:00:0C:12:34:56 发送唤醒包：Network is unreachable"},
        {"no route, English", &catalogue::English, 1, 1,
         "Could not send a wake-up packet to 00:00:0C:12:34:56: Network is unreachable"},
    };
    Sweep(2);
    view_.selected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catalogue::Choose(*c.language);
        wake_.sent.clear();
        wake_.failFrom = c.failFrom;
        view_.statuses.clear();
        view_.ticks.clear();
        session_.Wake(0);
        // Each further packet waits for the view's tick; ticks beyond the
        // last send nothing.
        for (int tick = 0; tick < 5; ++tick) {
            session_.Tick();
        }
        catalogue::Choose(catalogue::Chinese);
        ASSERT_EQ(wake_.sent.size(), c.sends);
        for (const FakeWake::Sent& sent : wake_.sent) {
            EXPECT_EQ(sent.host, AddressOf("192.0.2.2"));
            EXPECT_EQ(sent.mac, SilentMac);
        }
        EXPECT_EQ(view_.ticks, std::vector<std::chrono::milliseconds>(
                                   c.sends - 1, std::chrono::milliseconds(100)));
        EXPECT_EQ(view_.statuses, std::vector<std::string>{c.status});
        EXPECT_FALSE(session_.Waking());
        EXPECT_TRUE(session_.Enabled(ListCommand::Wake));
    }
}

TEST_F(SessionTest, AClosedWindowSendsNoMoreWakePackets) {
    neighbours_.Set(AddressOf("192.0.2.2"), Known(SilentMac));
    Sweep(2);
    view_.selected = 1;
    session_.Wake(0);
    session_.Close();
    session_.Tick();
    EXPECT_EQ(wake_.sent.size(), 1U);
}

TEST_F(SessionTest, EachItemIsOnByTheRowsTheSelectionAndWhatRuns) {
    enum class State { NoRows, Silent, Answered, Selected, Sweeping, LookingUp };
    const struct {
        const char* what;
        State state;
        ListCommand command;
        bool enabled;
        // On the clipboard after the item ran; empty: nothing.
        std::string clipboard;
    } cases[] = {
        {"copy, no rows", State::NoRows, ListCommand::CopyRow, false, ""},
        {"copy all, no rows", State::NoRows, ListCommand::CopyAll, false, ""},
        {"copy answering, no rows", State::NoRows, ListCommand::CopyAnswering, false, ""},
        {"save, no rows", State::NoRows, ListCommand::SaveAs, false, ""},
        {"details, no rows", State::NoRows, ListCommand::ShowDetails, true, ""},
        {"names, no rows", State::NoRows, ListCommand::LookUpNames, false, ""},
        {"copy, none selected", State::Answered, ListCommand::CopyRow, false, ""},
        {"copy, selected", State::Selected, ListCommand::CopyRow, true, "192.0.2.2\t-1\t\t\t\t"},
        {"copy all", State::Answered, ListCommand::CopyAll, true,
         std::string(Headers) + "\n192.0.2.1\t0\t\t\t\t\n192.0.2.2\t-1\t\t\t\t"},
        {"copy answering", State::Answered, ListCommand::CopyAnswering, true, "192.0.2.1"},
        {"copy answering, none answered", State::Silent, ListCommand::CopyAnswering, false, ""},
        {"copy all, silent rows", State::Silent, ListCommand::CopyAll, true,
         std::string(Headers) + "\n192.0.2.5\t-1\t\t\t\t"},
        {"save", State::Answered, ListCommand::SaveAs, true, ""},
        {"names", State::Answered, ListCommand::LookUpNames, true, ""},
        {"copy all, sweeping", State::Sweeping, ListCommand::CopyAll, true,
         std::string(Headers) + "\n192.0.2.1\t0\t\t\t\t"},
        {"copy answering, sweeping", State::Sweeping, ListCommand::CopyAnswering, true,
         "192.0.2.1"},
        {"save, sweeping", State::Sweeping, ListCommand::SaveAs, false, ""},
        {"names, sweeping", State::Sweeping, ListCommand::LookUpNames, false, ""},
        {"details, sweeping", State::Sweeping, ListCommand::ShowDetails, true, ""},
        {"names, looking up", State::LookingUp, ListCommand::LookUpNames, false, ""},
        {"save, looking up", State::LookingUp, ListCommand::SaveAs, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow window(false);
        testing::ScriptedEcho echo;
        testing::ScriptedEvents events;
        FakeView view;
        FakeFrames frames;
        GatedNames names;
        app::Session session(window, echo, addresses_, events, neighbours_, names.Lookup(), "\n");
        session.Attach(view, frames);
        window.SetChecked(false);
        echo.Answer("192.0.2.1", {0});
        const auto sweep = [&](const char* start, const char* end) {
            session.Controls().WriteText(Control::起始地址, start);
            session.Controls().WriteText(Control::终止地址, end);
            session.Search();
        };
        bool enabled = !c.enabled;
        const auto check = [&] {
            enabled = session.Enabled(c.command);
            session.Run(c.command);
        };
        switch (c.state) {
            case State::NoRows:
                check();
                break;
            case State::Silent:
                sweep("192.0.2.5", "192.0.2.5");
                check();
                break;
            case State::Selected:
                view.selected = 1;
                [[fallthrough]];
            case State::Answered:
                sweep("192.0.2.1", "192.0.2.2");
                check();
                break;
            case State::Sweeping:
                // While the second address is probed, the first row is listed.
                echo.During(2, check);
                sweep("192.0.2.1", "192.0.2.2");
                break;
            case State::LookingUp:
                sweep("192.0.2.1", "192.0.2.2");
                session.Run(ListCommand::LookUpNames);
                ASSERT_TRUE(session.LookingUp());
                check();
                break;
        }
        EXPECT_EQ(enabled, c.enabled);
        if (c.clipboard.empty()) {
            EXPECT_TRUE(view.clipboard.empty());
        } else {
            EXPECT_EQ(view.clipboard, std::vector<std::string>{c.clipboard});
        }
        // Saving asks for a file, the details item shows the columns, a
        // lookup tells its start: each only when it is on.
        EXPECT_EQ(view.asked.size(), c.command == ListCommand::SaveAs && c.enabled ? 1U : 0U);
        EXPECT_EQ(view.columns.size(), c.command == ListCommand::ShowDetails ? 1U : 0U);
        if (c.command == ListCommand::LookUpNames) {
            EXPECT_EQ(view.statuses.size(), c.enabled || c.state == State::LookingUp ? 1U : 0U);
        }
        names.Open();
    }
}

TEST_F(SessionTest, TheDetailsItemTogglesTheColumnsAndIsCheckedWhileTheyShow) {
    EXPECT_FALSE(session_.Checked(ListCommand::ShowDetails));
    session_.Run(ListCommand::ShowDetails);
    EXPECT_TRUE(session_.DetailColumnsShown());
    EXPECT_TRUE(session_.Checked(ListCommand::ShowDetails));
    EXPECT_FALSE(session_.Checked(ListCommand::CopyAll));
    session_.Run(ListCommand::ShowDetails);
    EXPECT_EQ(view_.columns, (std::vector<bool>{true, false}));
    EXPECT_FALSE(session_.Checked(ListCommand::ShowDetails));
}

// A file name of the test's own, in the temporary folder.
std::filesystem::path ScratchFile() {
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           ("pelnor-session-" + std::to_string(random()) + ".csv");
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(SessionTest, SavingAsksWithTheRangesNameAndTellsTheOutcome) {
    const std::filesystem::path saved = ScratchFile();
    const std::filesystem::path nowhere = saved.parent_path() / saved.stem() / "x.csv";
    const struct {
        const char* what;
        const char* start;
        const char* end;
        std::optional<std::filesystem::path> chosen;
        std::string asked;
        // The status after saving starts so; empty: none.
        std::string status;
    } cases[] = {
        {"the range", "192.0.2.1", "192.0.2.2", saved, "192.0.2.1-2.csv",
         "已保存到 shown.csv，共 2 行。"},
        {"cancelled", "192.0.2.1", "192.0.2.2", std::nullopt, "192.0.2.1-2.csv", ""},
        {"one box", "", "192.0.2.9", saved, "192.0.2.9.csv", "已保存到 shown.csv，共 2 行。"},
        {"no range", "", "", saved, "列表.csv", "已保存到 shown.csv，共 2 行。"},
        {"a folder that is not there", "192.0.2.1", "192.0.2.2", nowhere, "192.0.2.1-2.csv",
         "未能保存到 shown.csv："},
    };
    Sweep(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view_.asked.clear();
        view_.statuses.clear();
        session_.Controls().WriteText(Control::起始地址, c.start);
        session_.Controls().WriteText(Control::终止地址, c.end);
        view_.file =
            c.chosen ? std::optional(app::FileChoice{*c.chosen, "shown.csv"}) : std::nullopt;
        session_.Run(ListCommand::SaveAs);
        EXPECT_EQ(view_.asked, std::vector<std::string>{c.asked});
        if (c.status.empty()) {
            EXPECT_TRUE(view_.statuses.empty());
            continue;
        }
        ASSERT_EQ(view_.statuses.size(), 1U);
        EXPECT_EQ(view_.statuses[0].substr(0, c.status.size()), c.status);
        if (c.chosen == saved) {
            EXPECT_EQ(FileBytes(saved),
                      "\xEF\xBB\xBFIP地址,延迟(ms),MAC地址,厂商,主机名,变化\r\n"
                      "192.0.2.1,0,,,,\r\n192.0.2.2,-1,,,,\r\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(*c.chosen));
        }
    }
    std::error_code error;
    std::filesystem::remove(saved, error);
}

TEST_F(SessionTest, NamesComeInTheBackgroundAndTheirEndIsTold) {
    Sweep(3);
    view_.shownRows.clear();
    session_.Run(ListCommand::LookUpNames);
    EXPECT_TRUE(session_.LookingUp());
    EXPECT_EQ(view_.statuses, std::vector<std::string>{"正在查询主机名……"});
    EXPECT_EQ(view_.lookupChanges, 1);
    FinishLookup();
    EXPECT_EQ(view_.statuses.back(), "主机名查询完成，找到 2 个。");
    EXPECT_EQ(view_.lookupChanges, 2);
    std::sort(view_.shownRows.begin(), view_.shownRows.end());
    EXPECT_EQ(view_.shownRows, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_NE(session_.DetailsOfRow(2), nullptr);
    EXPECT_EQ(session_.DetailsOfRow(2)->name, "host-3");
    EXPECT_EQ(session_.DetailsOfRow(3), nullptr);
    view_.clipboard.clear();
    session_.Run(ListCommand::CopyAll);
    EXPECT_EQ(view_.clipboard,
              std::vector<std::string>{std::string(Headers) +
                                       "\n192.0.2.1\t0\t\t\thost-1\t\n192.0.2.2\t-1\t\t\t\t\n"
                                       "192.0.2.3\t-1\t\t\thost-3\t"});
}

TEST_F(SessionTest, ASearchCancelsALookupThatRuns) {
    Sweep(2);
    session_.Run(ListCommand::LookUpNames);
    ASSERT_TRUE(session_.LookingUp());
    Sweep(2);
    EXPECT_FALSE(session_.LookingUp());
    EXPECT_EQ(view_.lookupChanges, 2);
    EXPECT_EQ(view_.statuses, std::vector<std::string>{"正在查询主机名……"});
}

TEST_F(SessionTest, ASweepIsPacedOnceAndItsEndShowsTheDetailsAndTheNote) {
    const std::uint32_t silent = AddressOf("192.0.2.2");
    NeighbourEntry on{NeighbourState::Reachable};
    on.hasMac = true;
    on.mac = {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56};
    on.confirmedAgeMs = 0;
    neighbours_.Set(silent, on);
    const struct {
        const char* what;
        bool answeringOnly;
        std::string note;
        // Each shown as it came.
        std::vector<std::size_t> rows;
    } cases[] = {
        {"all rows", false, "", {0, 1}},
        {"answering only",
         true,
         // The same addresses again: compared with the first sweep.
         "另有 1 台主机应答了ARP但未应答Ping；取消“只显示在线主机”即可列出它们。\n"
         "与上次搜索相比：新增 0 台，不再应答 0 台，MAC已变化 0 台。",
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view_.notes.clear();
        view_.shownRows.clear();
        const int begins = frames_.begins;
        const int shown = view_.allShown;
        Sweep(2, c.answeringOnly);
        EXPECT_EQ(frames_.begins, begins + 1);
        EXPECT_EQ(frames_.ends, frames_.begins);
        EXPECT_EQ(view_.allShown, shown + 1);
        EXPECT_EQ(view_.notes, std::vector<std::string>{c.note});
        EXPECT_EQ(view_.shownRows, c.rows);
    }
}

TEST_F(SessionTest, ANestedPingSeriesLeavesTheFramesToTheSweep) {
    events_.At(2, [&] {
        session_.Controls().WriteText(Control::网络地址, "192.0.2.1");
        session_.PingSeries();
    });
    Sweep(3);
    EXPECT_EQ(frames_.begins, 1);
    EXPECT_EQ(frames_.ends, 1);
}

TEST_F(SessionTest, AWindowClosedDuringASweepIsShownNothingMore) {
    echo_.During(2, [&] { session_.Close(); });
    Sweep(3, false);
    EXPECT_EQ(view_.allShown, 0);
    EXPECT_TRUE(view_.notes.empty());
    // The first probe's row came before the window closed, no later one; the
    // count reads 0 as the closed window's controls do.
    EXPECT_EQ(session_.Rows().Count(), 1U);
    EXPECT_EQ(session_.Controls().HostRowCount(), 0);
}

// A table whose reads take readTime, slower than a frame's share (so that
// the reads go to the worker), and wait while the test holds them.
class SlowNeighbours final : public details::NeighbourPort {
  public:
    explicit SlowNeighbours(testing::FakeNeighbours& entries) : entries_(entries) {}

    void Hold() {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        held_ = false;
        released_.notify_all();
    }
    // Reads that have begun, held or not.
    int Started() {
        const std::lock_guard lock(mutex_);
        return started_;
    }

    void Open(std::uint32_t address) override { entries_.Open(address); }
    void Close() override { entries_.Close(); }
    NeighbourEntry Read(std::uint32_t address) override { return entries_.Read(address); }
    void ReadAll(std::span<const std::uint32_t> addresses,
                 std::span<NeighbourEntry> entries) override {
        {
            std::unique_lock lock(mutex_);
            ++started_;
            released_.wait(lock, [&] { return !held_; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            entries[i] = entries_.Read(addresses[i]);
        }
    }

  private:
    testing::FakeNeighbours& entries_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int started_ = 0;
};

// A session over that table; the sweeps run over 192.0.2.1 (answers) and .2.
struct SlowSession {
    explicit SlowSession(AddressPort& addresses)
        : session(std::make_unique<app::Session>(window, echo, addresses, events, table,
                                                 names.Lookup(), "\n")) {
        session->Attach(view, frames);
        echo.Answer("192.0.2.1", {0});
    }
    ~SlowSession() {
        table.Release();
        names.Open();
    }
    void Sweep(bool answeringOnly) {
        session->Controls().WriteText(Control::起始地址, "192.0.2.1");
        session->Controls().WriteText(Control::终止地址, "192.0.2.2");
        window.SetChecked(answeringOnly);
        session->Search();
    }
    // The view's tick, about once a frame, until the sweep's details are final.
    bool TickUntilFinal() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (session->Details().Ending()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            session->Tick();
        }
        return true;
    }

    testing::FakeNeighbours entries;
    SlowNeighbours table{entries};
    HeadlessWindow window{false};
    testing::ScriptedEcho echo;
    testing::ScriptedEvents events;
    FakeView view;
    FakeFrames frames;
    GatedNames names;
    std::unique_ptr<app::Session> session;
};

constexpr MacAddress OtherMac{0x00, 0x00, 0x0C, 0x65, 0x43, 0x21};

TEST_F(SessionTest, ASlowEndReadLeavesTheWindowFreeAndItsResultIsShownAfterIt) {
    const struct {
        const char* what;
        bool stopped;
        std::string summary;
    } cases[] = {
        {"ran to its end", false, "搜索完成，在线主机数：1。"},
        {"stopped", true, "已经停止，在线主机数：1。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlowSession slow(addresses_);
        app::Session& session = *slow.session;
        // .2 answers address resolution only; the first sweep learns the
        // reads' cost.
        slow.entries.Set(AddressOf("192.0.2.2"), Known(SilentMac));
        slow.Sweep(true);
        ASSERT_TRUE(slow.TickUntilFinal());
        slow.view.notes.clear();
        slow.view.ticks.clear();
        const int shown = slow.view.allShown;
        // Held: the end's read cannot come before the test lets it.
        slow.table.Hold();
        if (c.stopped) {
            slow.echo.During(4, [] { StopSweep(); });
        }
        slow.Sweep(true);
        // The sweep has ended while its last read waits.
        EXPECT_EQ(TextToUtf8(session.Controls().ReadText(Control::在线主机数)), c.summary);
        EXPECT_TRUE(session.Details().Ending());
        EXPECT_TRUE(session.Busy());
        EXPECT_EQ(slow.view.ticks, std::vector{app::Session::EndReadPoll});
        EXPECT_EQ(slow.view.allShown, shown);
        EXPECT_TRUE(slow.view.notes.empty());
        // What goes by the whole details waits for them; copying takes the
        // rows as they show, as during the sweep.
        slow.view.selected = 0;
        EXPECT_FALSE(session.Enabled(ListCommand::SaveAs));
        EXPECT_FALSE(session.Enabled(ListCommand::LookUpNames));
        EXPECT_FALSE(session.Enabled(ListCommand::Wake));
        EXPECT_TRUE(session.Enabled(ListCommand::CopyAll));
        // A tick before the read has come asks for the next.
        session.Tick();
        EXPECT_TRUE(session.Details().Ending());
        EXPECT_EQ(slow.view.ticks.size(), 2U);
        slow.table.Release();
        ASSERT_TRUE(slow.TickUntilFinal());
        EXPECT_FALSE(session.Busy());
        EXPECT_EQ(slow.view.allShown, shown + 1);
        EXPECT_EQ(slow.view.notes,
                  std::vector<std::string>{
                      "另有 1 台主机应答了ARP但未应答Ping；取消“只显示在线主机”即可列出它们。\n"
                      "与上次搜索相比：新增 0 台，不再应答 0 台，MAC已变化 0 台。"});
        EXPECT_TRUE(session.History().Compared());
        EXPECT_TRUE(session.Enabled(ListCommand::SaveAs));
        EXPECT_EQ(slow.entries.closes, 2);
    }
}

// A sweep or a ping series started before the last sweep's end's read came
// takes that read first: the history holds what it found before the new
// sweep is compared with it, and its note goes with the summary it belongs
// to.
TEST_F(SessionTest, WhatStartsBeforeTheEndReadCameTakesItFirst) {
    const struct {
        const char* what;
        bool series;
    } cases[] = {
        {"a sweep", false},
        {"a ping series", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlowSession slow(addresses_);
        app::Session& session = *slow.session;
        slow.Sweep(false);
        ASSERT_TRUE(slow.TickUntilFinal());
        slow.table.Hold();
        slow.Sweep(false);
        ASSERT_TRUE(session.Details().Ending());
        // Only the end's read sees .1's MAC; the next operation another.
        slow.entries.Set(AddressOf("192.0.2.1"), Known(SilentMac));
        std::vector<bool> before;
        slow.echo.During(5, [&] {
            before.push_back(!session.Details().Ending());
            before.push_back(slow.view.notes.size() == 2);
            slow.entries.Set(AddressOf("192.0.2.1"), Known(OtherMac));
        });
        slow.table.Release();
        if (c.series) {
            session.Controls().WriteText(Control::网络地址, "192.0.2.1");
            session.PingSeries();
        } else {
            slow.Sweep(false);
            ASSERT_TRUE(slow.TickUntilFinal());
            // Compared with the end's read: .1's MAC has changed.
            EXPECT_EQ(session.History().Counts().moved, 1U);
            EXPECT_EQ(slow.view.notes.size(), 3U);
        }
        EXPECT_EQ(before, (std::vector<bool>{true, true}));
        ASSERT_NE(session.DetailsOfRow(0), nullptr);
        EXPECT_EQ(session.DetailsOfRow(0)->neighbour.mac, c.series ? SilentMac : OtherMac);
    }
}

// Closed while the end's read runs: nothing more reaches the view, the tick
// asks for no other, and the session's end waits for the worker and closes
// the table.
TEST_F(SessionTest, AWindowClosedBeforeTheEndReadCameIsShownNothingOfIt) {
    SlowSession slow(addresses_);
    slow.Sweep(false);
    ASSERT_TRUE(slow.TickUntilFinal());
    const int shown = slow.view.allShown;
    const std::size_t notes = slow.view.notes.size();
    slow.table.Hold();
    slow.Sweep(false);
    ASSERT_TRUE(slow.session->Details().Ending());
    slow.session->Close();
    const std::size_t ticks = slow.view.ticks.size();
    slow.session->Tick();
    EXPECT_EQ(slow.view.ticks.size(), ticks);
    slow.table.Release();
    slow.session.reset();
    EXPECT_EQ(slow.view.allShown, shown);
    EXPECT_EQ(slow.view.notes.size(), notes);
    EXPECT_EQ(slow.entries.closes, 2);
}

// The model is fed by the same calls that reach the window, in their order.
TEST_F(SessionTest, TheRowsRecordWhatTheWindowIsToldAndPassItOnUnchanged) {
    HeadlessWindow direct;
    HeadlessWindow behind;
    direct.SetChecked(false);
    behind.SetChecked(false);
    app::HostRows rows;
    app::RecordingControls recording(behind, rows);
    for (WindowControls* window :
         {static_cast<WindowControls*>(&direct), static_cast<WindowControls*>(&recording)}) {
        testing::ScriptedEcho echo;
        echo.Answer("192.0.2.1", {7});
        window->WriteText(Control::起始地址, "192.0.2.1");
        window->WriteText(Control::终止地址, "192.0.2.3");
        RunSweep(ScanPorts{*window, echo, addresses_, events_});
    }
    EXPECT_EQ(behind.Log(), direct.Log());
    ASSERT_EQ(rows.Count(), 3U);
    EXPECT_EQ(rows[0].address, AddressOf("192.0.2.1"));
    EXPECT_EQ(rows[0].icon, layout::AnsweredIcon);
    EXPECT_EQ(rows[0].cells, (std::array<std::string, 2>{"192.0.2.1", "7"}));
    EXPECT_EQ(rows[2].cells, (std::array<std::string, 2>{"192.0.2.3", "-1"}));
    EXPECT_EQ(recording.HostRowCount(), 3);
    EXPECT_FALSE(recording.SearchDisabled());
    // A title that is no address has none; cells out of range change nothing.
    recording.AppendHostRow(Utf8ToText("主机,甲"), -5);
    recording.SetHostCell(3, 2, "x");
    recording.SetHostCell(9, 1, "x");
    EXPECT_FALSE(rows[3].address.has_value());
    EXPECT_EQ(rows[3].icon, -1);
    EXPECT_EQ(rows[3].cells, (std::array<std::string, 2>{"主机,甲", ""}));
    recording.ClearHostList();
    EXPECT_EQ(rows.Count(), 0U);
    EXPECT_EQ(behind.Rows().size(), 0U);
}

}  // namespace
}  // namespace pelnor
