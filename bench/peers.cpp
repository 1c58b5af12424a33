#include "bench/peers.h"

#include <sstream>

#include "bench/figures.h"

namespace pelnor::bench {

double TimedRun(const lab::Lab& lab, const std::vector<std::string>& argv, lab::RunResult* result) {
    const std::int64_t start = NowNs();
    lab::RunResult run = lab.ExecIn(lab::Ns::Scan, argv);
    const double ms = static_cast<double>(NowNs() - start) / 1e6;
    if (result != nullptr) {
        *result = std::move(run);
    }
    return ms;
}

double PingLoopMs(const lab::Lab& lab, const std::string& prefix, const std::string& wait,
                  int* answered) {
    *answered = 0;
    const std::int64_t start = NowNs();
    for (const std::string& address : Range(prefix)) {
        const lab::RunResult run =
            lab.ExecIn(lab::Ns::Scan, {"ping", "-n", "-q", "-c", "1", "-W", wait, address});
        *answered += run.exitCode == 0 ? 1 : 0;
    }
    return static_cast<double>(NowNs() - start) / 1e6;
}

double FpingMs(const lab::Lab& lab, const std::string& prefix, int timeoutMs,
               const std::string& interval, int* answered) {
    std::vector<std::string> argv{"fping", "-a", "-r", "0", "-t", std::to_string(timeoutMs)};
    if (!interval.empty()) {
        argv.insert(argv.end(), {"-i", interval});
    }
    for (const std::string& address : Range(prefix)) {
        argv.push_back(address);
    }
    lab::RunResult run;
    const double ms = TimedRun(lab, argv, &run);
    *answered = 0;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        *answered += line.rfind(prefix + ".", 0) == 0 ? 1 : 0;
    }
    return ms;
}

std::map<std::string, std::vector<long long>> ParseLines(const std::string& output) {
    std::map<std::string, std::vector<long long>> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        for (long long value = 0; fields >> value;) {
            values[key].push_back(value);
        }
    }
    return values;
}

}  // namespace pelnor::bench
