// A small network of network namespaces for tests and benchmarks that send
// ICMP. Nothing here is ever routed to the machine's own network.
//
//   scan  s0 10.76.0.2/24 ── r0 10.76.0.1/24  router  r1 10.77.0.254/24 ── h0  hosts
//                                                     u0 10.78.0.254/24 ── u1  (no address)
//
// - scan: where the code under test runs (EnterScan, ForkIn, ExecIn). It has
//   loopback up, routes to 10.77.0.0/16 and 10.78.0.0/16 via the router and
//   no default route, so a name lookup that would need DNS fails at once and
//   sends nothing.
// - hosts: one namespace holding 10.77.0.1 .. 10.77.0.N (N = answeringHosts,
//   up to 253) on one link, so a whole /24 of answering hosts costs one
//   namespace.
// - 10.77.0.N+1 .. 10.77.0.253 are silent: the router has static neighbour
//   entries for them pointing at a MAC that nobody owns, so requests vanish
//   without an ARP failure (which would come back as "host unreachable").
// - 10.78.0.0/24 lies on a router link where nobody answers ARP and the
//   router asks only once: every request there is answered within ~10 ms by
//   an ICMP host unreachable from the router, as often as it is sent.
// - 10.78.1.0/24 is an `ip route add unreachable` route: also host
//   unreachable, at once, but the kernel limits those errors machine-wide
//   (net.ipv4.route.error_cost/error_burst, not per namespace: about five,
//   then one a second; errors sent to 10.78.0.0/24 use up the same
//   allowance), so sweeps should use 10.78.0.0/24.
// - IPv6 is off and ICMP rate limits are lifted in all three, so packet
//   counters count only what the test sent and errors are never dropped.
//
// The namespaces have no names: the process holds them by file descriptor, so
// they vanish with the process however it ends, and parallel tests never
// collide. Commands run inside them through ExecIn, which sees the other
// namespaces as NetnsPath().
//
// Typical use (gtest):
//   if (auto why = Lab::Available()) PELNOR_GTEST_SKIP(testing::NeedsLab, *why);
//   std::string error;
//   auto lab = Lab::Create({}, &error);
//   ASSERT_TRUE(lab) << error;
//   auto inScan = lab->EnterScan();   // this thread now lives in "scan"
//   EchoProbe(lab::HostAddress(1), 1000);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelnor::lab {

enum class Ns { Scan, Router, Hosts };

inline constexpr const char* ScanAddress = "10.76.0.2";
inline constexpr const char* RouterAddress = "10.76.0.1";
inline constexpr const char* ScanLink = "s0";
inline constexpr int MaxHosts = 253;

// 10.77.0.lastPart: answering up to answeringHosts, silent above.
std::string HostAddress(int lastPart);
// 10.78.0.lastPart: the router answers every request with host unreachable.
std::string UnreachableAddress(int lastPart);
// 10.78.1.lastPart: an unreachable route; its errors are rate limited.
std::string UnreachableRouteAddress(int lastPart);

// Moves the calling thread, and what it starts from now on, into a mount
// namespace of its own in which each file (a path under /etc) holds the text
// given. Called again, it replaces what an earlier call bound. Needs root;
// false, with the reason, when it fails.
bool UseOwnFiles(const std::vector<std::pair<std::string, std::string>>& files, std::string* error);

// For a child process (ForkIn, or a fork of the test's own): moves it into a
// mount namespace of its own in which the resolver reads nothing but
// hostsFile, the text of an /etc/hosts. Needs root; false when it fails.
bool UseOwnHostsFile(const std::string& hostsFile);

inline constexpr const char* OwnHostsFileUnavailableText =
    "cannot give a child its own hosts file here (is / a mount point?)";

// Why UseOwnHostsFile cannot work here (it needs a root that is a mount
// point, which a plain chroot lacks), or nothing when it can. Tried once per
// process, in a child.
std::optional<std::string> OwnHostsFileAvailable();

// A machine of the test's own for the local address list: a child process
// with network, mount and UTS namespaces of its own, given a host name, a
// resolver that reads only hostsFile, and the links that the `ip -batch`
// commands in links make (loopback is down unless they raise it). The
// program starts once runningLinks veth links are up and have their queue
// (as the lab waits for its own).
struct OwnHost {
    std::string hostName;
    std::string hostsFile;
    std::string links;
    int runningLinks = 0;
};

struct LabOptions {
    int answeringHosts = 16;  // 0 .. MaxHosts
};

struct RunResult {
    int exitCode = -1;   // -1 when it could not run or died by a signal
    std::string output;  // standard output and standard error together
};

// Runs a program (a path) as the only process of such a machine and collects
// its output. Nothing, with the reason in whyNot, when the namespaces cannot
// be made here (not root, no `ip`, or a root that is no mount point, as in a
// chroot).
std::optional<RunResult> RunAsOwnHost(const OwnHost& host, const std::vector<std::string>& argv,
                                      std::string* whyNot);

class Lab {
  public:
    // Why no lab can be built here (not root, no `ip`, no namespaces or veth),
    // or nothing when it can. Checked once per process.
    static std::optional<std::string> Available();

    // Builds the network; on failure returns nullptr and says why.
    static std::unique_ptr<Lab> Create(const LabOptions& options, std::string* error);

    ~Lab();
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    // Moves the calling thread into a namespace until destroyed, when it
    // returns to the namespace it came from. Sockets opened meanwhile stay in
    // the lab namespace.
    class Entered {
      public:
        explicit Entered(int targetFd);
        Entered(Entered&& other) noexcept;
        Entered& operator=(Entered&&) = delete;
        Entered(const Entered&) = delete;
        ~Entered();

      private:
        int previousFd_ = -1;
    };
    [[nodiscard]] Entered Enter(Ns ns) const;
    [[nodiscard]] Entered EnterScan() const { return Enter(Ns::Scan); }

    // Runs a program (PATH is searched) inside a namespace and collects its
    // output; input, when given, is its standard input.
    RunResult ExecIn(Ns ns, const std::vector<std::string>& argv,
                     const std::string& input = {}) const;

    // Runs fn in a forked child inside the namespace; its result is the
    // child's exit status (-1 when it died by a signal). For code that must
    // change credentials or capabilities without touching the test process.
    // Call it while the test runs no other threads (fork copies one thread).
    int ForkIn(Ns ns, const std::function<int()>& fn) const;

    // Writes a per-namespace sysctl, e.g. ("net/ipv4/ping_group_range", "0 0").
    bool WriteSysctl(Ns ns, const std::string& key, const std::string& value) const;
    // Who may open ICMP datagram sockets in the scan namespace.
    bool SetPingGroupRange(std::int64_t low, std::int64_t high) const;

    // Packets sent by the scan namespace on its link (includes ARP).
    std::uint64_t ScanTxPackets() const;
    // ICMP echo requests sent from the scan namespace so far (the kernel's
    // IcmpMsg OutType8 there), whichever process or socket sent them.
    std::uint64_t ScanEchoRequests() const;

    // A path to the namespace, valid inside ExecIn commands (ip ... netns PATH).
    std::string NetnsPath(Ns ns) const;
    int NamespaceFd(Ns ns) const;
    int AnsweringHosts() const { return answeringHosts_; }
    // Waits up to 10 s until the link that a test added to the namespace is
    // up and has its queue (see WaitForLinks); false with the reason.
    bool WaitForLink(Ns ns, const std::string& name, std::string* error) const;

  private:
    Lab() = default;
    bool Build(const LabOptions& options, std::string* error);
    bool Batch(Ns ns, const std::string& commands, std::string* error) const;
    bool WaitForLinks(Ns ns, int links, std::string* error) const;
    bool QuickArpFailure(std::string* error) const;

    int fds_[3] = {-1, -1, -1};
    int answeringHosts_ = 0;
};

}  // namespace pelnor::lab
