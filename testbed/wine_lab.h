// Wine inside the lab: the checks that every Windows program started under
// wine sends from the lab and nowhere else.
#pragma once

#include <string>

#include "testbed/lab.h"

namespace pelnor::lab {

// Ends the prefix's wineserver, wherever it runs, and waits until it is gone,
// so that the next wine start makes a new one where it is started.
void EndWineserver(const std::string& prefix);

// Every process of the prefix lives in the scan namespace, and wine's service
// process winedevice.exe, which sends the echo requests, is among them. Waits
// up to 20 s for winedevice.exe; false with the reason otherwise.
bool WineInLab(const Lab& lab, const std::string& prefix, std::string* error);

// The Windows path of a file, through wine's drive Z:.
std::string WindowsPath(std::string path);

}  // namespace pelnor::lab
