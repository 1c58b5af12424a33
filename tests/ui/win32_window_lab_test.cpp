// The window tests of the Windows program: the driver of the Windows build
// (tests/windows/driven_*.cpp) starts pelnor.exe under wine on Xvfb and
// checks its windows through the Win32 API. Under wine the program's default
// range is the machine's real subnet and the echo requests leave from wine's
// service process, so the whole wine session runs inside the lab's scan
// namespace: the prefix's wineserver is ended first, wine is started inside,
// and every process of the prefix (winedevice.exe among them) must live there
// before the driver may start the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "testbed/child_output.h"
#include "testbed/hostile_names.h"
#include "testbed/lab.h"
#include "testbed/name_responders.h"
#include "testbed/require.h"
#include "testbed/wine_lab.h"
#include "tests/ui/wake_lab.h"

namespace pelnor {
namespace {

using Clock = std::chrono::steady_clock;
using lab::Lab;
using ::pelnor::testing::ReadFrom;

constexpr int AnsweringHosts = 20;
// The lab hosts from here on answer mDNS with the hostile names' table, one
// name each, in its order; below them the hosts file names .2 and .3.
constexpr int FirstHostileHost = 4;
constexpr int HostileHosts = static_cast<int>(std::size(testing::HostileNames));
// After them, a host whose NetBIOS name is in code page 936, as a Chinese
// Windows sends it: "小明的电脑".
constexpr int OemNetbiosHost = FirstHostileHost + HostileHosts;
constexpr const char* OemNetbiosName = "\xD0\xA1\xC3\xF7\xB5\xC4\xB5\xE7\xC4\xD4";
static_assert(OemNetbiosHost <= AnsweringHosts);
// As the details columns show them.
constexpr const char* RouterMac = "00:00:0C:12:34:56";
constexpr const char* OwnMac = "02:76:00:00:00:02";
const std::string Prefix = PELNOR_WINE_WINDOW_PREFIX;
// For the link group, a link of the scan's own to the hosts namespace with
// as many answering hosts as a /24 holds, as on a LAN: 10.79.1.1 to .253,
// all on one MAC of a registered maker.
constexpr const char* LinkNetwork = "10.79.1";
constexpr int LinkHosts = 253;
constexpr const char* LinkMac = "00:00:0C:00:79:01";

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server of its own on a free display, for as long as the object lives:
// the harness's screen around a command that tells the display and waits
// for its input to close.
class VirtualScreen {
  public:
    VirtualScreen() {
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            execl(PELNOR_HARNESS, PELNOR_HARNESS, "screen", "1024x768x24", "sh", "-c",
                  "echo \"$DISPLAY\" && exec cat >/dev/null", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        hold_ = in[1];
        std::string buffer, line;
        if (pid_ > 0 && ReadFrom(out[0], buffer, &line, Clock::now() + std::chrono::seconds(20))) {
            display_ = line;
        }
        close(out[0]);
    }
    ~VirtualScreen() {
        if (hold_ >= 0) {
            close(hold_);
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    int hold_ = -1;
    std::string display_;
};

// The driver's request to change the router's side of the scan's link
// ("add ADDRESS", "del ADDRESS", "mac MAC"), on the link's own network only;
// the scan namespace then forgets what it resolved there.
bool ChangeLink(const Lab& lab, const std::string& request) {
    const std::string network =
        std::string(lab::RouterAddress).substr(0, std::string(lab::RouterAddress).rfind('.') + 1);
    const std::string verb = request.substr(0, 4);
    const std::string what = request.size() > 4 ? request.substr(4) : std::string();
    std::vector<std::string> command;
    if ((verb == "add " || verb == "del ") && what.starts_with(network) &&
        what.find_first_not_of("0123456789.") == std::string::npos && what != lab::RouterAddress) {
        command = {"ip", "addr", verb.substr(0, 3), what + "/32", "dev", "r0"};
    } else if (verb == "mac " && what.size() == 17 &&
               what.find_first_not_of("0123456789abcdefABCDEF:") == std::string::npos) {
        command = {"ip", "link", "set", "r0", "address", what};
    } else if (request.starts_with("host ")) {
        // An address of a host behind the router, added or taken away; the
        // router forgets what it resolved for it.
        if (request.size() <= 9) {
            return false;
        }
        const std::string hostVerb = request.substr(5, 4);
        const std::string address = request.substr(9);
        const std::string hosts = lab::HostAddress(1).substr(0, lab::HostAddress(1).rfind('.') + 1);
        if ((hostVerb != "add " && hostVerb != "del ") || !address.starts_with(hosts) ||
            address.find_first_not_of("0123456789.") != std::string::npos) {
            return false;
        }
        lab.ExecIn(lab::Ns::Router, {"ip", "neigh", "del", address, "dev", "r1"});
        return lab.ExecIn(lab::Ns::Hosts,
                          {"ip", "addr", hostVerb.substr(0, 3), address + "/24", "dev", "h0"})
                   .exitCode == 0;
    } else {
        return false;
    }
    // Deleting what is not there is no failure: the driver tidies up so.
    const lab::RunResult changed = lab.ExecIn(lab::Ns::Router, command);
    const bool done = changed.exitCode == 0 || verb == "del ";
    return lab.ExecIn(lab::Ns::Scan, {"ip", "neigh", "flush", "dev", lab::ScanLink}).exitCode ==
               0 &&
           done;
}

class WindowUnderWine : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowUnderWine, DriverPasses) {
    if (auto why = lab::OwnHostsFileAvailable()) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsRoot, *why);
    }
    for (const char* tool : {"Xvfb", "wine", "wineserver"}) {
        if (!OnPath(tool)) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsWine,
                              std::string(tool) + " is not installed");
        }
    }
    // scripts/screenshots.sh runs the driver that takes its pictures instead.
    const char* ownDriver = std::getenv("PELNOR_DRIVER");
    const std::string driver = ownDriver != nullptr ? ownDriver : PELNOR_WINDOW_DRIVER;
    if (!std::filesystem::exists(driver) || !std::filesystem::exists(PELNOR_WINDOWS_PROGRAM)) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsWine, "no Windows build: " + driver);
    }
    std::string error;
    const auto lab = Lab::Create({AnsweringHosts}, &error);
    ASSERT_TRUE(lab) << error;
    // On the scan's own link: the router with a registered maker's prefix,
    // this machine with a locally administered address.
    for (const auto& [ns, link, mac] : {std::tuple{lab::Ns::Router, "r0", RouterMac},
                                        std::tuple{lab::Ns::Scan, lab::ScanLink, OwnMac}}) {
        const lab::RunResult set = lab->ExecIn(ns, {"ip", "-batch", "-"},
                                               std::string("link set ") + link + " address " + mac +
                                                   "\nneigh flush dev " + link + "\n");
        ASSERT_EQ(set.exitCode, 0) << set.output;
    }
    const bool linkGroup = std::string_view(GetParam()).starts_with("LinkSweep");
    if (linkGroup) {
        std::string hosts = "link set w1 address " + std::string(LinkMac) + "\n";
        for (int part = 1; part <= LinkHosts; ++part) {
            hosts += "addr add " + std::string(LinkNetwork) + "." + std::to_string(part) +
                     "/16 dev w1\n";
        }
        hosts += "link set w1 up\n";
        const lab::RunResult scan = lab->ExecIn(
            lab::Ns::Scan, {"ip", "-batch", "-"},
            "link add name w0 type veth peer name w1 netns " + lab->NetnsPath(lab::Ns::Hosts) +
                "\naddr add 10.79.0.254/16 dev w0\nlink set w0 up\n");
        ASSERT_EQ(scan.exitCode, 0) << scan.output;
        const lab::RunResult other = lab->ExecIn(lab::Ns::Hosts, {"ip", "-batch", "-"}, hosts);
        ASSERT_EQ(other.exitCode, 0) << other.output;
        ASSERT_TRUE(lab->WaitForLink(lab::Ns::Scan, "w0", &error)) << error;
    }
    std::vector<std::unique_ptr<lab::NameResponder>> responders;
    for (int i = 0; i < HostileHosts; ++i) {
        const std::string host = lab::HostAddress(FirstHostileHost + i);
        responders.push_back(lab::NameResponder::Start(
            *lab, lab::Ns::Hosts,
            {lab::NameService::Mdns, host, {{host, testing::HostileNames[i].sent}}}, &error));
        ASSERT_NE(responders.back(), nullptr) << error;
    }
    // The wake group's links, and what reaches their hosts' side.
    const bool waking = std::string_view(GetParam()).starts_with("WakeLab");
    std::unique_ptr<wake_lab::Listener> listener;
    std::string wakeHosts;
    if (waking) {
        const std::string notMade = wake_lab::AddLinks(*lab);
        ASSERT_TRUE(notMade.empty()) << notMade;
        listener = std::make_unique<wake_lab::Listener>(*lab);
        ASSERT_TRUE(listener->Ready());
        for (const wake_lab::Link& link : wake_lab::Links) {
            wakeHosts += std::string(link.host) + " " + link.macText + " ";
        }
    }
    const std::string oemHost = lab::HostAddress(OemNetbiosHost);
    responders.push_back(lab::NameResponder::Start(
        *lab, lab::Ns::Hosts, {lab::NameService::Netbios, oemHost, {{oemHost, OemNetbiosName}}},
        &error));
    ASSERT_NE(responders.back(), nullptr) << error;
    const VirtualScreen screen;
    ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
    lab::EndWineserver(Prefix);

    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const std::string network = lab::HostAddress(0).substr(0, lab::HostAddress(0).rfind('.'));
    const int scanFd = lab.get()->NamespaceFd(lab::Ns::Scan);
    const pid_t child = fork();
    if (child == 0) {
        if (setns(scanFd, CLONE_NEWNET) != 0) {
            _exit(lab::StartNoNamespace);
        }
        if (!lab::UseOwnHostsFile("127.0.0.1 localhost\n" + std::string(lab::RouterAddress) +
                                  " lab-router\n" + lab::HostAddress(2) + " lab-host\n" +
                                  lab::HostAddress(3) + " xn--tiq422dcjers9a\n")) {
            _exit(lab::StartNoHostsFile);
        }
        // The harness tells of a retry on the test's own output (3), not on
        // the pipe that says "ready".
        const int own = fcntl(2, F_DUPFD, 10);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        dup2(own, 3);
        close(own);
        setenv("DISPLAY", screen.Display().c_str(), 1);
        setenv("PELNOR_PROGRAM", lab::WindowsPath(PELNOR_WINDOWS_PROGRAM).c_str(), 1);
        setenv("PELNOR_LAB_NETWORK", network.c_str(), 1);
        setenv("PELNOR_LAB_ANSWERING", std::to_string(AnsweringHosts).c_str(), 1);
        setenv("PELNOR_LAB_HOSTILE", std::to_string(FirstHostileHost).c_str(), 1);
        setenv("PELNOR_LAB_OEM_NETBIOS", std::to_string(OemNetbiosHost).c_str(), 1);
        setenv("PELNOR_LAB_ROUTER", (std::string(lab::RouterAddress) + " " + RouterMac).c_str(), 1);
        setenv("PELNOR_LAB_OWN", (std::string(lab::ScanAddress) + " " + OwnMac).c_str(), 1);
        setenv("PELNOR_WAKE_HOSTS", wakeHosts.c_str(), 1);
        if (linkGroup) {
            setenv("PELNOR_LAB_LINK", LinkNetwork, 1);
            setenv("PELNOR_LAB_LINK_HOSTS", std::to_string(LinkHosts).c_str(), 1);
            setenv("PELNOR_LAB_LINK_MAC", LinkMac, 1);
        }
        // The English group starts the program for an English reader.
        if (std::string_view(GetParam()).starts_with("English")) {
            setenv("LC_MESSAGES", "en_US.UTF-8", 1);
        }
        // scripts/screenshots.sh names its pictures' test.
        const char* only = std::getenv("PELNOR_DRIVER_FILTER");
        const std::string filter = std::string("--gtest_filter=") + (only ? only : GetParam());
        execl("/bin/bash", "bash", "-c",
              "\"$0\" prefix \"$1\" --fonts >/dev/null 2>&3 3>&- && "
              "exec \"$2\" \"$1\" \"$3\" \"$4\" 3>&-",
              PELNOR_HARNESS, Prefix.c_str(), PELNOR_WINE_RUN, driver.c_str(), filter.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string buffer, line;
    // A fresh prefix is made on the first start, which takes a while.
    const bool ready = ReadFrom(out[0], buffer, &line, Clock::now() + std::chrono::seconds(180)) &&
                       line == "ready";
    bool inLab = ready && lab::WineInLab(*lab, Prefix, &error);
    if (inLab) {
        inLab = write(in[1], "go\n", 3) == 3;
    }
    if (inLab) {
        // Everything the driver says, but its requests to change the link,
        // which are answered.
        const auto deadline = Clock::now() + std::chrono::seconds(400);
        constexpr std::string_view Request = "lab-link ";
        std::string said, told;
        // A driver that ended meanwhile leaves its answer unread, not this
        // process killed.
        std::signal(SIGPIPE, SIG_IGN);
        while (ReadFrom(out[0], buffer, &said, deadline)) {
            if (said.starts_with(Request)) {
                const std::string answer =
                    ChangeLink(*lab, said.substr(Request.size())) ? "done\n" : "failed\n";
                if (write(in[1], answer.data(), answer.size()) < 0) {
                    break;
                }
            } else {
                told += said + "\n";
            }
        }
        buffer = told + buffer;
    }
    close(in[1]);
    close(out[0]);
    int status = 0;
    std::string start;
    if (!ready) {
        start = lab::EndStartingChild(child);
    } else {
        if (!inLab) {
            kill(child, SIGKILL);
        }
        waitpid(child, &status, 0);
    }
    lab::EndWineserver(Prefix);
    ASSERT_TRUE(ready) << "the driver did not start under wine (" << start << "): " << line
                       << buffer;
    ASSERT_TRUE(inLab) << error;
    std::printf("%s", buffer.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the driver failed";
    if (!waking) {
        return;
    }
    // Three magic packets for each link's host at its broadcast, and from the
    // program nothing else but the sweeps' echo requests.
    std::vector<wake_lab::Datagram> received = listener->Received();
    for (std::size_t i = 0; i < std::size(wake_lab::Links); ++i) {
        const wake_lab::Link& link = wake_lab::Links[i];
        SCOPED_TRACE(link.host);
        const wake::Packet expected = wake::MagicPacket(link.mac);
        int packets = 0;
        for (const wake_lab::Datagram& datagram : received) {
            if (datagram.to == link.broadcast) {
                ++packets;
                EXPECT_TRUE(datagram.bytes.size() == expected.size() &&
                            std::equal(expected.begin(), expected.end(), datagram.bytes.begin()));
            }
        }
        EXPECT_EQ(packets, 3);
        const wake_lab::Frames frames = listener->Captured(i);
        EXPECT_EQ(frames.udpToPort9, 3);
        EXPECT_EQ(frames.otherUdp, 0);
        EXPECT_EQ(frames.ipv6, 0);
    }
    EXPECT_EQ(received.size(), 3 * std::size(wake_lab::Links));
}

// The layout and the keys need the lab only for safety; the sweeps use it.
// The link of 253 hosts is the link group's alone: its address would be the
// other groups' default range.
INSTANTIATE_TEST_SUITE_P(Groups, WindowUnderWine,
                         ::testing::Values("Resources.*:Window.*", "Lab.*:Changes.*", "English.*",
                                           "WakeLab.*", "LinkSweep.*"),
                         [](const auto& info) {
                             const std::string_view group = info.param;
                             return std::string(group.starts_with("WakeLab")     ? "Wake"
                                                : group.starts_with("LinkSweep") ? "Link"
                                                : group.starts_with("Lab")       ? "Lab"
                                                : group.starts_with("English")   ? "English"
                                                                                 : "Window");
                         });

}  // namespace
}  // namespace pelnor
