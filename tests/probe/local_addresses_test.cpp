// LocalAddressList with a resolver of the test's own: a child in its own mount
// and UTS namespaces gets a host name and a hosts file that says what it
// resolves to.
#include "probe/local_addresses.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/lab/lab.h"

namespace pelnor {
namespace {

struct Resolver {
    std::string name;
    std::string hostName;
    std::string hostsFile;
    std::vector<std::string> expected;
};

void PrintTo(const Resolver& resolver, std::ostream* os) {
    *os << resolver.hostName;
}

// The child's exit status when it could not build its own namespaces, as
// inside a chroot, whose root is no mount point.
constexpr int NoNamespaceStatus = 90;

enum class Outcome { Listed, NoNamespace, Failed };

// Runs the printer with the given host name and hosts file; its lines, or
// the reason it could not run.
Outcome ListInOwnNamespace(const Resolver& resolver, std::vector<std::string>& lines,
                           std::string& why) {
    const char* printer = PELNOR_LOCAL_ADDRESSES_PRINT;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        why = "pipe failed";
        return Outcome::Failed;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWUTS) != 0 || !lab::UseOwnHostsFile(resolver.hostsFile) ||
            sethostname(resolver.hostName.data(), resolver.hostName.size()) != 0) {
            _exit(NoNamespaceStatus);
        }
        dup2(out[1], 1);
        execl(printer, printer, static_cast<char*>(nullptr));
        _exit(91);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == NoNamespaceStatus) {
        why = "cannot give a child its own mount and UTS namespaces here";
        return Outcome::NoNamespace;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "child failed with status " + std::to_string(status);
        return Outcome::Failed;
    }
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return Outcome::Listed;
}

class LocalAddresses : public testing::TestWithParam<Resolver> {};

TEST_P(LocalAddresses, FollowTheResolver) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root for mount and UTS namespaces";
    }
    std::vector<std::string> lines;
    std::string why;
    const Outcome outcome = ListInOwnNamespace(GetParam(), lines, why);
    if (outcome == Outcome::NoNamespace) {
        GTEST_SKIP() << why;
    }
    ASSERT_EQ(outcome, Outcome::Listed) << why;
    EXPECT_EQ(lines, GetParam().expected);
}

std::string ManyAddresses() {
    // Out of order, with loopback and a repeat among them.
    std::string hosts;
    for (const char* address :
         {"192.0.2.12", "192.0.2.3", "127.0.0.1", "192.0.2.3", "198.51.100.7", "192.0.2.1",
          "192.0.2.2", "192.0.2.200", "192.0.2.4", "192.0.2.5", "192.0.2.6", "192.0.2.7"}) {
        hosts += std::string(address) + " pelnor-many\n";
    }
    return hosts;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalAddresses,
    testing::Values(Resolver{"MoreThanTenGiveTheFirstTen",
                             "pelnor-many",
                             ManyAddresses(),
                             {"192.0.2.12", "192.0.2.3", "127.0.0.1", "192.0.2.3", "198.51.100.7",
                              "192.0.2.1", "192.0.2.2", "192.0.2.200", "192.0.2.4", "192.0.2.5"}},
                    Resolver{
                        "OnlyLoopback", "pelnor-solo", "127.0.0.1 pelnor-solo\n", {"127.0.0.1"}},
                    Resolver{"NameDoesNotResolve", "pelnor-nobody", "127.0.0.1 localhost\n", {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pelnor
