// Wine inside the lab: the checks that every Windows program started under
// wine sends from the lab and nowhere else.
#pragma once

#include <sys/types.h>

#include <string>

#include "testbed/lab.h"

namespace pelnor::lab {

// Ends the prefix's wineserver, wherever it runs, and every other process of
// the prefix, and waits until they are gone, so that the next wine start makes
// a new server where it is started and nothing of a session outlives it.
void EndWineserver(const std::string& prefix);

// Makes the prefix unless an earlier call made it: testbed/harness.sh prefix
// in the scan namespace, whose one wineboot is waited for with everything it
// started, then marked; one that it left half made is made anew.
bool MakePrefix(const Lab& lab, const std::string& prefix, std::string* error);

// The exit codes of a forked child that starts wine in the lab when it fails
// before its exec.
inline constexpr int StartNoNamespace = 125;
inline constexpr int StartNoHostsFile = 126;

// For a child that starts wine and did not say it is ready: ends it when it
// still runs, and says how it ended.
std::string EndStartingChild(pid_t child);

// Every process of the prefix lives in the scan namespace, and wine's service
// process winedevice.exe, which sends the echo requests, is among them. Waits
// up to 20 s for winedevice.exe; false with the reason otherwise.
bool WineInLab(const Lab& lab, const std::string& prefix, std::string* error);

// The Windows path of a file, through wine's drive Z:.
std::string WindowsPath(std::string path);

}  // namespace pelnor::lab
