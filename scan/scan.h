// The entry points of the scan logic, called by the main window.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "scan/scan_ports.h"

namespace pelnor {

// The scan globals, created at start-up and released at exit.
void CreateScanGlobals();
void ReleaseScanGlobals();

// "a.b.c.last" from four integers.
Text JoinAddress(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t last);

// At window creation: status line and both address boxes from the first local address.
void SetDefaultRange(const ScanPorts& ports);

// Click handlers of 搜索, 停止搜索 and Ping.
void RunSweep(const ScanPorts& ports);
void StopSweep();
void RunPingSeries(const ScanPorts& ports);

}  // namespace pelnor
