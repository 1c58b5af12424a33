// The lab with its hosts namespace turned hostile: the kernel there no longer
// answers echo requests, and the responder tool answers them as told.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "testbed/lab.h"

namespace pelnor::faults {

// The target and a second address of the same namespace.
inline const std::string Target = "10.77.0.1";
inline const std::string SecondAddress = "10.77.0.2";

// One responder process in a lab namespace (the hosts one unless told),
// killed on destruction.
class Responder {
  public:
    Responder(const lab::Lab& lab, std::vector<std::string> arguments,
              lab::Ns ns = lab::Ns::Hosts) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            return;
        }
        arguments.insert(arguments.begin(), PELNOR_RESPONDER);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int hostsFd = lab.NamespaceFd(ns);
        pid_ = fork();
        if (pid_ == 0) {
            if (setns(hostsFd, CLONE_NEWNET) != 0 || dup2(pipeFds[1], STDOUT_FILENO) < 0) {
                _exit(127);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        // Wait for "ready": the sockets are open, so no request is missed.
        std::string seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (seen.find("ready\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd entry{pipeFds[0], POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) {
                continue;
            }
            char buffer[64];
            const ssize_t size = read(pipeFds[0], buffer, sizeof buffer);
            if (size <= 0) {
                break;
            }
            seen.append(buffer, static_cast<std::size_t>(size));
        }
        close(pipeFds[0]);
        ready_ = seen.find("ready\n") != std::string::npos;
    }
    ~Responder() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    bool Ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A lab of two host addresses whose kernel stays silent.
inline std::unique_ptr<lab::Lab> CreateHostileLab(std::string* error) {
    lab::LabOptions options;
    options.answeringHosts = 2;
    auto created = lab::Lab::Create(options, error);
    if (created && !created->WriteSysctl(lab::Ns::Hosts, "net/ipv4/icmp_echo_ignore_all", "1")) {
        *error = "cannot switch off the kernel's echo answers in the hosts namespace";
        return nullptr;
    }
    return created;
}

// Which socket the probe takes in the scan namespace.
enum class SocketKind { Ping, Raw };

inline bool UseSocket(const lab::Lab& lab, SocketKind kind) {
    return kind == SocketKind::Ping ? lab.SetPingGroupRange(0, 2147483647)
                                    : lab.SetPingGroupRange(1, 0);
}

inline const char* NameOf(SocketKind kind) {
    return kind == SocketKind::Ping ? "ping" : "raw";
}

}  // namespace pelnor::faults
