// What the benchmark programs share: a monotonic clock, order statistics, a
// minimal echo prober that gives the floor a sweep cannot beat, and the
// process's peak resident size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelnor::bench {

// CLOCK_MONOTONIC in nanoseconds: comparable across the processes of one run.
// A raw ICMP socket, with CAP_NET_RAW raised for the call only; -1 without it.
int OpenRawIcmpSocket();
std::int64_t NowNs();

// Nearest-rank order statistics; q from 0 to 1. 0 for an empty sample.
double Quantile(std::vector<double> values, double q);
double Median(const std::vector<double>& values);

// The address a.b.c.last.
std::string Address(const std::string& prefix, int lastPart);

// The sum of the round-trip times of one echo request to each address, each
// awaited up to timeoutMs, through one ICMP datagram socket opened once: the
// kernel's own round trip plus a send and a receive, nothing else. Addresses
// that do not answer add nothing and are counted in *silent.
std::int64_t ReferenceSweepNs(const std::vector<std::string>& addresses, int timeoutMs,
                              int* silent);

// VmHWM and VmRSS of this process in KiB.
long PeakResidentKiB();
long ResidentKiB();

}  // namespace pelnor::bench
