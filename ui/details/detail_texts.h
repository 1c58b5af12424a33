// The details of a host as the window shows them and as copies and files
// carry them, in UTF-8: makers and names need not fit the program's own code
// page, so each frontend converts these to its toolkit's strings itself.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "probe/mac_address.h"
#include "ui/details/host_details.h"
#include "ui/details/host_history.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor::details {

// "10.0.0.7" of an address in network byte order.
std::string AddressText(std::uint32_t address);
// "AA:BB:CC:DD:EE:FF".
std::string MacText(const MacAddress& mac);
// The registered maker, the note for a locally administered address, or
// nothing.
std::string MakerText(const MacAddress& mac);

// The change column's text: empty for none.
std::string ChangeText(Change change);

// The cells under layout::DetailHeaders; empty ones without details, and
// the change's empty without one.
std::array<std::string, layout::DetailHeaders.size()> DetailCells(
    const HostDetails* host, const HostChange* change = nullptr);

// One line for each detail that is known, then one for a change; empty when
// there is neither.
std::string InfoTip(const HostDetails* host, const HostChange* change = nullptr);

// What follows the status line's summary after a sweep that was compared
// with an earlier one: the counts and up to layout::ChangesListed addresses
// of each kind, a gone host's with its last MAC; empty when nothing was
// compared.
std::string ChangesNote(const HostHistory& history);

// What follows the status line's summary when hosts that answered address
// resolution but not ping got no row; empty for none.
std::string SilentHostsNote(std::size_t hosts);

// The status line once a lookup of names has ended with this many found.
std::string NamesFoundStatus(std::size_t found);

}  // namespace pelnor::details
