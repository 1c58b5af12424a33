#include "testbed/lab.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "testbed/echo_counter.h"

namespace pelnor::lab {
namespace {

// The unused MAC that silent addresses resolve to.
constexpr const char* NowhereMac = "02:00:00:00:00:01";

std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    }
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream parts(path);
    std::string dir;
    while (std::getline(parts, dir, ':')) {
        if (dir.empty()) {
            continue;
        }
        const std::string candidate = dir + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// A new network namespace, held only by the returned descriptor. unshare
// moves the calling thread, so a short-lived thread does it.
int NewNetworkNamespace(std::string* error) {
    int fd = -1;
    int failure = 0;
    std::thread maker([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            failure = errno;
            return;
        }
        fd = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            failure = errno;
        }
    });
    maker.join();
    if (fd < 0 && error != nullptr) {
        *error = std::string("cannot create a network namespace: ") + std::strerror(failure);
    }
    return fd;
}

RunResult RunInNamespace(int nsFd, const std::vector<std::string>& argv, const std::string& input,
                         const int* keepFds, int keepCount) {
    RunResult result;
    if (argv.empty()) {
        return result;
    }
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) {
        result.output = argv[0] + ": not found";
        return result;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    int out[2];
    int in[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return result;
    }
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have threads.
        if (setns(nsFd, CLONE_NEWNET) != 0) {
            _exit(126);
        }
        for (int i = 0; i < keepCount; ++i) {
            if (keepFds[i] >= 0) {
                fcntl(keepFds[i], F_SETFD, 0);
            }
        }
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        execv(program.c_str(), args.data());
        _exit(127);
    }
    close(out[1]);
    close(in[0]);
    if (child < 0) {
        close(out[0]);
        close(in[1]);
        return result;
    }
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    close(in[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::optional<std::string> CheckAvailable() {
    if (geteuid() != 0) {
        return "network lab needs root (namespaces, veth, raw sockets)";
    }
    if (FindProgram("ip").empty()) {
        return "network lab needs the ip command (iproute2)";
    }
    std::string error;
    const int fd = NewNetworkNamespace(&error);
    if (fd < 0) {
        return error;
    }
    const RunResult veth = RunInNamespace(
        fd, {"ip", "link", "add", "name", "va", "type", "veth", "peer", "name", "vb"}, {}, nullptr,
        0);
    close(fd);
    if (veth.exitCode != 0) {
        return "cannot create veth links: " + veth.output;
    }
    return std::nullopt;
}

}  // namespace

std::string HostAddress(int lastPart) {
    return "10.77.0." + std::to_string(lastPart);
}
std::string UnreachableAddress(int lastPart) {
    return "10.78.0." + std::to_string(lastPart);
}
std::string UnreachableRouteAddress(int lastPart) {
    return "10.78.1." + std::to_string(lastPart);
}

std::optional<std::string> Lab::Available() {
    static const std::optional<std::string> reason = CheckAvailable();
    return reason;
}

std::unique_ptr<Lab> Lab::Create(const LabOptions& options, std::string* error) {
    std::string why;
    if (auto reason = Available()) {
        why = *reason;
    } else if (options.answeringHosts < 0 || options.answeringHosts > MaxHosts) {
        why = "answeringHosts out of range";
    } else {
        std::unique_ptr<Lab> lab(new Lab());
        if (lab->Build(options, &why)) {
            return lab;
        }
    }
    if (error != nullptr) {
        *error = why;
    }
    return nullptr;
}

Lab::~Lab() {
    for (int& fd : fds_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

int Lab::NamespaceFd(Ns ns) const {
    return fds_[static_cast<int>(ns)];
}

std::string Lab::NetnsPath(Ns ns) const {
    return "/proc/self/fd/" + std::to_string(NamespaceFd(ns));
}

bool Lab::Build(const LabOptions& options, std::string* error) {
    answeringHosts_ = options.answeringHosts;
    for (int& fd : fds_) {
        fd = NewNetworkNamespace(error);
        if (fd < 0) {
            return false;
        }
    }
    for (Ns ns : {Ns::Scan, Ns::Router, Ns::Hosts}) {
        // Before any link exists, so that no link gets IPv6 chatter.
        WriteSysctl(ns, "net/ipv6/conf/all/disable_ipv6", "1");
        WriteSysctl(ns, "net/ipv6/conf/default/disable_ipv6", "1");
        WriteSysctl(ns, "net/ipv4/icmp_ratelimit", "0");
        WriteSysctl(ns, "net/ipv4/icmp_msgs_per_sec", "100000000");
        WriteSysctl(ns, "net/ipv4/icmp_msgs_burst", "100000000");
    }
    if (!WriteSysctl(Ns::Router, "net/ipv4/ip_forward", "1")) {
        *error = "cannot enable forwarding in the router namespace";
        return false;
    }

    std::string scan;
    scan += "link set lo up\n";
    scan += "link add name s0 type veth peer name r0 netns " + NetnsPath(Ns::Router) + "\n";
    scan += std::string("addr add ") + ScanAddress + "/24 dev s0\n";
    scan += "link set s0 up\n";
    scan += std::string("route add 10.77.0.0/16 via ") + RouterAddress + "\n";
    scan += std::string("route add 10.78.0.0/16 via ") + RouterAddress + "\n";

    std::string router;
    router += "link set lo up\n";
    router += std::string("addr add ") + RouterAddress + "/24 dev r0\n";
    router += "link set r0 up\n";
    router += "link add name r1 type veth peer name h0 netns " + NetnsPath(Ns::Hosts) + "\n";
    router += "addr add 10.77.0.254/24 dev r1\n";
    router += "link set r1 up\n";
    // 10.78.0.0/24: a link where nobody answers ARP, with one quick ARP try,
    // so that each request comes back as host unreachable within ~10 ms and
    // free of the kernel's machine-wide rate limit on unreachable routes.
    router += "link add name u0 type veth peer name u1 netns " + NetnsPath(Ns::Hosts) + "\n";
    router += "addr add 10.78.0.254/24 dev u0\n";
    router += "link set u0 up\n";
    router += "route add unreachable 10.78.1.0/24\n";
    for (int i = options.answeringHosts + 1; i <= MaxHosts; ++i) {
        router +=
            "neigh replace " + HostAddress(i) + " lladdr " + NowhereMac + " dev r1 nud permanent\n";
    }

    std::string hosts;
    hosts += "link set lo up\n";
    for (int i = 1; i <= options.answeringHosts; ++i) {
        hosts += "addr add " + HostAddress(i) + "/24 dev h0\n";
    }
    hosts += "link set h0 up\n";
    hosts += "link set u1 up\n";
    if (options.answeringHosts > 0) {
        hosts += "route add default via 10.77.0.254\n";
    }
    return Batch(Ns::Scan, scan, error) && Batch(Ns::Router, router, error) &&
           Batch(Ns::Hosts, hosts, error) && QuickArpFailure(error) &&
           WaitForLinks(Ns::Scan, 1, error) && WaitForLinks(Ns::Router, 3, error) &&
           WaitForLinks(Ns::Hosts, 2, error);
}

bool Lab::QuickArpFailure(std::string* error) const {
    const std::string neigh = "net/ipv4/neigh/u0/";
    if (!WriteSysctl(Ns::Router, neigh + "mcast_solicit", "1") ||
        !WriteSysctl(Ns::Router, neigh + "ucast_solicit", "0") ||
        !WriteSysctl(Ns::Router, neigh + "app_solicit", "0") ||
        !WriteSysctl(Ns::Router, neigh + "retrans_time_ms", "10")) {
        *error = "cannot tune ARP on the unreachable link";
        return false;
    }
    return true;
}

// A link that is up drops everything until the kernel's link watcher gives it
// its queue ("qdisc noop" until then), which can take a second on a busy
// machine: without this wait the first probes of a test vanish.
// Waits up to 10 s until `ip -o link show ARGS...` in the namespace lists at
// least `links` links that are up and have their queue; keepFds as for
// RunInNamespace.
static bool WaitForReadyLinks(int nsFd, const int* keepFds, int keepCount,
                              const std::vector<std::string>& show, int links, std::string* error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> argv = {"ip", "-o", "link", "show"};
    argv.insert(argv.end(), show.begin(), show.end());
    RunResult run;
    while (std::chrono::steady_clock::now() < deadline) {
        run = RunInNamespace(nsFd, argv, {}, keepFds, keepCount);
        int ready = 0;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("state UP") != std::string::npos &&
                line.find("qdisc noop") == std::string::npos) {
                ++ready;
            }
        }
        if (run.exitCode == 0 && ready >= links) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *error = "links did not come up: " + run.output;
    return false;
}

bool Lab::WaitForLinks(Ns ns, int links, std::string* error) const {
    return WaitForReadyLinks(NamespaceFd(ns), fds_, 3, {"type", "veth"}, links, error);
}

bool Lab::WaitForLink(Ns ns, const std::string& name, std::string* error) const {
    return WaitForReadyLinks(NamespaceFd(ns), fds_, 3, {name}, 1, error);
}

bool Lab::Batch(Ns ns, const std::string& commands, std::string* error) const {
    const RunResult run = ExecIn(ns, {"ip", "-batch", "-"}, commands);
    if (run.exitCode != 0) {
        *error = "ip -batch failed: " + run.output;
        return false;
    }
    return true;
}

RunResult Lab::ExecIn(Ns ns, const std::vector<std::string>& argv, const std::string& input) const {
    return RunInNamespace(NamespaceFd(ns), argv, input, fds_, 3);
}

int Lab::ForkIn(Ns ns, const std::function<int()>& fn) const {
    const pid_t child = fork();
    if (child == 0) {
        if (setns(NamespaceFd(ns), CLONE_NEWNET) != 0) {
            _exit(126);
        }
        _exit(fn() & 0xff);
    }
    if (child < 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Lab::WriteSysctl(Ns ns, const std::string& key, const std::string& value) const {
    const std::string path = "/proc/sys/" + key;
    return ForkIn(ns, [&] {
               const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
               if (fd < 0) {
                   return 1;
               }
               const bool ok =
                   write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
               close(fd);
               return ok ? 0 : 1;
           }) == 0;
}

bool Lab::SetPingGroupRange(std::int64_t low, std::int64_t high) const {
    return WriteSysctl(Ns::Scan, "net/ipv4/ping_group_range",
                       std::to_string(low) + " " + std::to_string(high));
}

std::uint64_t Lab::ScanTxPackets() const {
    Entered inScan(NamespaceFd(Ns::Scan));
    std::ifstream dev("/proc/thread-self/net/dev");
    std::string line;
    const std::string prefix = std::string(ScanLink) + ":";
    while (std::getline(dev, line)) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) {
            continue;
        }
        // Eight receive counters, then transmitted bytes and packets.
        std::istringstream fields(line.substr(start + prefix.size()));
        std::uint64_t value = 0;
        for (int i = 0; i < 10 && fields >> value; ++i) {
        }
        return value;
    }
    return 0;
}

std::uint64_t Lab::ScanEchoRequests() const {
    Entered inScan(NamespaceFd(Ns::Scan));
    std::ifstream snmp("/proc/thread-self/net/snmp");
    return EchoRequestsIn(snmp);
}

bool UseOwnFiles(const std::vector<std::pair<std::string, std::string>>& files,
                 std::string* error) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *error = std::string("cannot make a mount namespace: ") + std::strerror(errno);
        return false;
    }
    char dir[] = "/tmp/pelnor-files-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        *error = "no temporary directory";
        return false;
    }
    bool ok = true;
    for (const auto& [target, text] : files) {
        const std::string source = std::string(dir) + "/" + target.substr(target.rfind('/') + 1);
        const auto bind = [&] {
            return mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
        };
        // A file bound by an earlier call is gone from its folder, and nothing
        // mounts onto it: that bind goes first, in this namespace only.
        ok = ok && static_cast<bool>(std::ofstream(source) << text) &&
             (bind() || (errno == ENOENT && umount2(target.c_str(), MNT_DETACH) == 0 && bind()));
        // The bind mount keeps the file; the directory need not outlive the call.
        unlink(source.c_str());
    }
    rmdir(dir);
    if (!ok) {
        *error = "cannot bind files over /etc (is / a mount point?)";
    }
    return ok;
}

bool UseOwnHostsFile(const std::string& hostsFile) {
    std::string error;
    return UseOwnFiles({{"/etc/hosts", hostsFile},
                        {"/etc/nsswitch.conf", "hosts: files\n"},
                        {"/etc/host.conf", "multi on\n"}},
                       &error);
}

std::optional<std::string> OwnHostsFileAvailable() {
    static const std::optional<std::string> reason = []() -> std::optional<std::string> {
        if (auto why = Lab::Available()) {
            return why;
        }
        const pid_t child = fork();
        if (child == 0) {
            _exit(UseOwnHostsFile("127.0.0.1 localhost\n") ? 0 : 1);
        }
        int status = 0;
        while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            return std::nullopt;
        }
        return OwnHostsFileUnavailableText;
    }();
    return reason;
}

std::optional<RunResult> RunAsOwnHost(const OwnHost& host, const std::vector<std::string>& argv,
                                      std::string* whyNot) {
    if (auto why = Lab::Available()) {
        *whyNot = *why;
        return std::nullopt;
    }
    // The child says on this pipe why it could not set itself up; an exec
    // closes it empty.
    int failure[2];
    int out[2];
    if (argv.empty() || pipe2(failure, O_CLOEXEC) != 0) {
        *whyNot = "no program or no pipe";
        return std::nullopt;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(failure[0]);
        close(failure[1]);
        *whyNot = "no pipe";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(failure[0]);
        close(out[0]);
        const auto fail = [&](const std::string& why) {
            [[maybe_unused]] const ssize_t n = write(failure[1], why.data(), why.size());
            _exit(1);
        };
        if (unshare(CLONE_NEWNET | CLONE_NEWUTS) != 0) {
            fail(std::string("cannot unshare network and UTS: ") + std::strerror(errno));
        }
        if (!UseOwnHostsFile(host.hostsFile)) {
            fail(OwnHostsFileUnavailableText);
        }
        if (sethostname(host.hostName.data(), host.hostName.size()) != 0) {
            fail(std::string("sethostname: ") + std::strerror(errno));
        }
        const int self = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const RunResult links = RunInNamespace(self, {"ip", "-batch", "-"}, host.links, nullptr, 0);
        std::string notReady;
        if (links.exitCode == 0 &&
            !WaitForReadyLinks(self, nullptr, 0, {"type", "veth"}, host.runningLinks, &notReady)) {
            [[maybe_unused]] const ssize_t n = write(out[1], notReady.data(), notReady.size());
            _exit(125);
        }
        if (links.exitCode != 0) {
            // Not a missing feature of this machine but the test's fault: it
            // fails, with ip's words as the output.
            const std::string text = "ip -batch failed: " + links.output;
            [[maybe_unused]] const ssize_t n = write(out[1], text.data(), text.size());
            _exit(125);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        dup2(out[1], 1);
        dup2(out[1], 2);
        execv(args[0], args.data());
        fail(argv[0] + ": " + std::strerror(errno));
    }
    close(failure[1]);
    close(out[1]);
    const auto readAll = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno != EINTR) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        }
        close(fd);
        return text;
    };
    const std::string why = readAll(failure[0]);
    std::string output = readAll(out[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child < 0 || !why.empty()) {
        *whyNot = child < 0 ? "fork failed" : why;
        return std::nullopt;
    }
    return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::move(output)};
}

Lab::Entered Lab::Enter(Ns ns) const {
    return Entered(NamespaceFd(ns));
}

Lab::Entered::Entered(int targetFd) {
    previousFd_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (previousFd_ < 0 || setns(targetFd, CLONE_NEWNET) != 0) {
        // Going on would send the test's packets into the machine's own network.
        std::abort();
    }
}

Lab::Entered::Entered(Entered&& other) noexcept : previousFd_(other.previousFd_) {
    other.previousFd_ = -1;
}

Lab::Entered::~Entered() {
    if (previousFd_ >= 0) {
        setns(previousFd_, CLONE_NEWNET);
        close(previousFd_);
    }
}

}  // namespace pelnor::lab
