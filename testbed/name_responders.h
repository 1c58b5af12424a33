// Name services for the lab, each a UDP socket in a lab namespace served by a
// thread of its own, counting the queries it gets per address asked about:
//   - Dns: a name server answering PTR for the addresses it knows, "no such
//     name" for the others;
//   - Mdns: a host's multicast-DNS responder on 5353, answering one-shot
//     unicast PTR queries for the addresses it knows, silent otherwise;
//   - Netbios: a host's NetBIOS name service on 137, answering node status
//     with a group name first and then its own names, silent without a name.
// Built by hand from the RFCs, apart from the code under test.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testbed/lab.h"

namespace pelnor::lab {

enum class NameService { Dns, Mdns, Netbios };

struct NameResponderOptions {
    NameService service = NameService::Dns;
    std::string address;                       // where it listens
    std::map<std::string, std::string> names;  // address asked about -> name
    int delayMs = 0;                           // before each answer
    // Multicast DNS, as hosts with many records or broken ones answer: a
    // datagram of junk of each of these sizes before each answer, and a
    // record before the PTR that makes the answer this long.
    std::vector<std::size_t> junkFirst = {};
    std::size_t answerSize = 0;
};

class NameResponder {
  public:
    // Listening once it returns; nullptr with the reason when it cannot.
    static std::unique_ptr<NameResponder> Start(const Lab& lab, Ns ns,
                                                const NameResponderOptions& options,
                                                std::string* error);
    ~NameResponder();
    NameResponder(const NameResponder&) = delete;
    NameResponder& operator=(const NameResponder&) = delete;

    // Queries got so far about address (NetBIOS asks about none: its own).
    int QueriesAbout(const std::string& address) const;
    int Queries() const;

  private:
    struct Server;
    explicit NameResponder(std::unique_ptr<Server> server);
    std::unique_ptr<Server> server_;
};

// Moves the calling thread, and the threads it starts from now on, into a
// mount namespace of its own where the system resolver reads the files that
// RunWithOwnResolver describes. Called again, it asks another name server.
// False, with the reason, when that namespace cannot be made.
bool UseOwnResolver(const std::string& nameServer, std::string* error);

// Runs fn on a thread of its own in the scan namespace and in a mount
// namespace where the system resolver reads "hosts: files dns", an
// /etc/hosts naming only localhost, and an /etc/resolv.conf naming only
// nameServer; threads that fn starts live there too. False, with the reason,
// when that namespace cannot be made.
bool RunWithOwnResolver(const Lab& lab, const std::string& nameServer,
                        const std::function<void()>& fn, std::string* error);

}  // namespace pelnor::lab
