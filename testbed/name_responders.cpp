#include "testbed/name_responders.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pelnor::lab {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The question's name, uncompressed as every querier sends it, and where it
// ends; nothing when it is no such name.
std::optional<std::string> QuestionName(const Bytes& packet, std::size_t* end) {
    std::string name;
    std::size_t at = 12;
    while (at < packet.size() && packet[at] != 0) {
        const std::size_t length = packet[at];
        if (length > 63 || at + 1 + length >= packet.size()) {
            return std::nullopt;
        }
        if (!name.empty()) {
            name += '.';
        }
        name.append(reinterpret_cast<const char*>(&packet[at + 1]), length);
        at += 1 + length;
    }
    *end = at + 1;
    return name;
}

// "d.c.b.a.in-addr.arpa" -> "a.b.c.d".
std::string AddressOfReverseName(const std::string& name) {
    const std::string suffix = ".in-addr.arpa";
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return {};
    }
    std::vector<std::string> parts;
    std::string rest = name.substr(0, name.size() - suffix.size());
    for (std::size_t dot; (dot = rest.find('.')) != std::string::npos; rest.erase(0, dot + 1)) {
        parts.push_back(rest.substr(0, dot));
    }
    parts.push_back(rest);
    std::string address;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        address += (address.empty() ? "" : ".") + *part;
    }
    return address;
}

void PutName(Bytes& out, const std::string& name) {
    std::size_t start = 0;
    for (std::size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1) {
        out.push_back(static_cast<std::uint8_t>(dot - start));
        out.insert(out.end(), name.begin() + static_cast<long>(start),
                   name.begin() + static_cast<long>(dot));
    }
    out.push_back(static_cast<std::uint8_t>(name.size() - start));
    out.insert(out.end(), name.begin() + static_cast<long>(start), name.end());
    out.push_back(0);
}

}  // namespace

struct NameResponder::Server {
    NameResponderOptions options;
    int socket = -1;
    int stop = -1;
    std::thread thread;
    mutable std::mutex mutex;
    std::map<std::string, int> queries;

    ~Server() {
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = write(stop, &one, sizeof one);
            thread.join();
        }
        for (const int fd : {socket, stop}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    void Count(const std::string& about) {
        const std::lock_guard lock(mutex);
        ++queries[about];
    }

    const std::string* NameOf(const std::string& address) const {
        const auto found = options.names.find(address);
        return found == options.names.end() ? nullptr : &found->second;
    }

    // A DNS answer (name server or mDNS): the question repeated, then the
    // PTR when there is a name.
    std::optional<Bytes> AnswerPtr(const Bytes& query) {
        std::size_t end = 0;
        const auto name = QuestionName(query, &end);
        if (query.size() < 12 || !name || end + 4 > query.size()) {
            return std::nullopt;
        }
        const std::string address = AddressOfReverseName(*name);
        Count(address);
        const std::string* host = NameOf(address);
        if (host == nullptr && options.service == NameService::Mdns) {
            return std::nullopt;
        }
        Bytes out(query.begin(), query.begin() + 2);
        Put16(out, 0x8400 | (query[2] & 0x01) << 8 | (host == nullptr ? 3 : 0));
        Put16(out, 1);
        const bool padded = host != nullptr && options.answerSize > 0;
        Put16(out, host == nullptr ? 0 : padded ? 2 : 1);
        Put16(out, 0);
        Put16(out, 0);
        out.insert(out.end(), query.begin() + 12, query.begin() + static_cast<long>(end + 4));
        if (padded) {
            // A NULL record (RFC 1035 §3.3.10) of the question's name.
            Bytes target;
            PutName(target, *host);
            const std::size_t rest = out.size() + 12 + 12 + target.size();
            const std::size_t data = options.answerSize > rest ? options.answerSize - rest : 0;
            Put16(out, 0xc00c);
            Put16(out, 10);
            Put16(out, 1);
            Put16(out, 0);
            Put16(out, 60);
            Put16(out, static_cast<unsigned>(data));
            out.insert(out.end(), data, 0x5a);
        }
        if (host != nullptr) {
            Put16(out, 0xc00c);  // the question's name
            Put16(out, 12);
            Put16(out, 1);
            Put16(out, 0);
            Put16(out, 60);
            Bytes target;
            PutName(target, *host);
            Put16(out, static_cast<unsigned>(target.size()));
            out.insert(out.end(), target.begin(), target.end());
        }
        return out;
    }

    // RFC 1002 §4.2.18: the query's name, then the names, then statistics.
    std::optional<Bytes> AnswerNodeStatus(const Bytes& query) {
        Count(options.address);
        const std::string* host = NameOf(options.address);
        constexpr std::size_t NameEnd = 12 + 34;
        if (host == nullptr || query.size() < NameEnd + 4) {
            return std::nullopt;
        }
        Bytes out(query.begin(), query.begin() + 2);
        Put16(out, 0x8400);
        Put16(out, 0);
        Put16(out, 1);
        Put16(out, 0);
        Put16(out, 0);
        out.insert(out.end(), query.begin() + 12, query.begin() + NameEnd);
        Put16(out, 0x21);
        Put16(out, 1);
        Put16(out, 0);
        Put16(out, 0);
        struct Entry {
            std::string name;
            std::uint8_t suffix;
            unsigned flags;
        };
        const Entry entries[] = {
            {"WORKGROUP", 0x00, 0x8400},  // a group: never the host's name
            {*host, 0x00, 0x0400},
            {*host, 0x20, 0x0400},
        };
        constexpr std::size_t Statistics = 46;
        Put16(out, static_cast<unsigned>(1 + std::size(entries) * 18 + Statistics));
        out.push_back(static_cast<std::uint8_t>(std::size(entries)));
        for (const Entry& entry : entries) {
            std::string padded = entry.name;
            padded.resize(15, ' ');
            out.insert(out.end(), padded.begin(), padded.end());
            out.push_back(entry.suffix);
            Put16(out, entry.flags);
        }
        out.insert(out.end(), Statistics, 0);
        return out;
    }

    void Serve() {
        for (;;) {
            pollfd waits[] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0 && errno != EINTR) {
                return;
            }
            if (waits[1].revents != 0) {
                return;
            }
            if (waits[0].revents == 0) {
                continue;
            }
            Bytes query(1500);
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t size = recvfrom(socket, query.data(), query.size(), 0,
                                          reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (size < 0) {
                continue;
            }
            query.resize(static_cast<std::size_t>(size));
            const auto answer = options.service == NameService::Netbios ? AnswerNodeStatus(query)
                                                                        : AnswerPtr(query);
            if (!answer) {
                continue;
            }
            if (options.delayMs > 0) {
                pollfd wait = {stop, POLLIN, 0};
                if (poll(&wait, 1, options.delayMs) > 0) {
                    return;
                }
            }
            for (const std::size_t size : options.junkFirst) {
                const Bytes junk(size, 0xff);
                sendto(socket, junk.data(), junk.size(), 0,
                       reinterpret_cast<const sockaddr*>(&from), fromSize);
            }
            sendto(socket, answer->data(), answer->size(), 0,
                   reinterpret_cast<const sockaddr*>(&from), fromSize);
        }
    }
};

NameResponder::NameResponder(std::unique_ptr<Server> server) : server_(std::move(server)) {}
NameResponder::~NameResponder() = default;

std::unique_ptr<NameResponder> NameResponder::Start(const Lab& lab, Ns ns,
                                                    const NameResponderOptions& options,
                                                    std::string* error) {
    auto server = std::make_unique<Server>();
    server->options = options;
    const auto inNs = lab.Enter(ns);
    server->socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    server->stop = eventfd(0, EFD_CLOEXEC);
    const unsigned port = options.service == NameService::Dns    ? 53
                          : options.service == NameService::Mdns ? 5353
                                                                 : 137;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = inet_addr(options.address.c_str());
    if (server->socket < 0 || server->stop < 0 ||
        bind(server->socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        *error = "cannot listen on " + options.address + ":" + std::to_string(port) + ": " +
                 std::strerror(errno);
        return nullptr;
    }
    server->thread = std::thread([raw = server.get()] { raw->Serve(); });
    return std::unique_ptr<NameResponder>(new NameResponder(std::move(server)));
}

int NameResponder::QueriesAbout(const std::string& address) const {
    const std::lock_guard lock(server_->mutex);
    const auto found = server_->queries.find(address);
    return found == server_->queries.end() ? 0 : found->second;
}

int NameResponder::Queries() const {
    const std::lock_guard lock(server_->mutex);
    int all = 0;
    for (const auto& [address, count] : server_->queries) {
        all += count;
    }
    return all;
}

bool UseOwnResolver(const std::string& nameServer, std::string* error) {
    return UseOwnFiles({{"/etc/hosts", "127.0.0.1 localhost\n"},
                        {"/etc/nsswitch.conf", "hosts: files dns\n"},
                        {"/etc/resolv.conf", "nameserver " + nameServer + "\n"}},
                       error);
}

bool RunWithOwnResolver(const Lab& lab, const std::string& nameServer,
                        const std::function<void()>& fn, std::string* error) {
    bool ok = false;
    std::thread([&] {
        const auto inScan = lab.EnterScan();
        ok = UseOwnResolver(nameServer, error);
        if (ok) {
            fn();
        }
    }).join();
    return ok;
}

}  // namespace pelnor::lab
