// The details of a host as the window shows them and as copies and files
// carry them, in UTF-8: makers and names need not fit the program's own code
// page, so each frontend converts these to its toolkit's strings itself.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "probe/mac_address.h"
#include "ui/details/host_details.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor::details {

// "AA:BB:CC:DD:EE:FF".
std::string MacText(const MacAddress& mac);
// The registered maker, the note for a locally administered address, or
// nothing.
std::string MakerText(const MacAddress& mac);

// The cells under layout::DetailHeaders; empty ones without details.
std::array<std::string, layout::DetailHeaders.size()> DetailCells(const HostDetails* host);

// One line for each detail that is known; empty when none is.
std::string InfoTip(const HostDetails* host);

// What follows the status line's summary when hosts that answered address
// resolution but not ping got no row; empty for none.
std::string SilentHostsNote(std::size_t hosts);

// The status line once a lookup of names has ended with this many found.
std::string NamesFoundStatus(std::size_t found);

}  // namespace pelnor::details
