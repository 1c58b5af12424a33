// The peers that a sweep is compared with, iputils ping and fping, run inside
// the lab, and the reading of the lines that the benchmark's own programs
// print.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "testbed/lab.h"

namespace pelnor::bench {

// Runs a program inside the lab's scan namespace; the wall time in ms.
double TimedRun(const lab::Lab& lab, const std::vector<std::string>& argv,
                lab::RunResult* result = nullptr);

// A loop of one `ping -c 1 -W wait` per address of the range; the wall time
// in ms, and how many answered.
double PingLoopMs(const lab::Lab& lab, const std::string& prefix, const std::string& wait,
                  int* answered);

// One fping over the range, with its interval unless empty; the wall time in
// ms, and how many it reported alive.
double FpingMs(const lab::Lab& lab, const std::string& prefix, int timeoutMs,
               const std::string& interval, int* answered);

// Lines "KEY V1 V2 ...": the values of every line of each key, in order.
std::map<std::string, std::vector<long long>> ParseLines(const std::string& output);

}  // namespace pelnor::bench
