// Reading what a child process writes, with a deadline.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace pelnor::testing {

// Reads from fd into buffer until a whole line is there, which it moves to
// line without its end (and a '\r' before it); with line null, until the end.
// False on the deadline, and where the child closed before a line.
inline bool ReadFrom(int fd, std::string& buffer, std::string* line,
                     std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (line != nullptr) {
            if (const auto end = buffer.find('\n'); end != std::string::npos) {
                *line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                if (!line->empty() && line->back() == '\r') {
                    line->pop_back();
                }
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd wait{fd, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            return line == nullptr;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace pelnor::testing
