#include "ui/details/detail_texts.h"

#include <array>
#include <cstring>
#include <string_view>

#include "probe/maker_table.h"
#include "ui/layout/layout.h"

namespace pelnor::details {
namespace {

void AddTipLine(std::string& tip, std::string_view label, std::string_view value) {
    if (value.empty()) {
        return;
    }
    if (!tip.empty()) {
        tip += '\n';
    }
    tip += label;
    tip += layout::TipLabelSeparator;
    tip += value;
}

// "MAC，厂商" of a card, or nothing for none.
std::string CardText(const std::optional<MacAddress>& mac) {
    if (!mac) {
        return {};
    }
    std::string text = MacText(*mac);
    const std::string maker = MakerText(*mac);
    if (!maker.empty()) {
        text += layout::ChangePartSeparator;
        text += maker;
    }
    return text;
}

std::string ChangeLine(const HostChange& change) {
    std::string line(layout::DetailHeaders[3]);
    line += layout::TipLabelSeparator;
    line += ChangeText(change.change);
    switch (change.change) {
        case Change::New:
            line += layout::ChangeNoReplyBefore;
            break;
        case Change::Gone:
            if (change.last.mac) {
                line += layout::ChangeLastTime;
                line += CardText(change.last.mac);
                if (!change.last.name.empty()) {
                    line += layout::ChangePartSeparator;
                    line += change.last.name;
                }
                line += layout::ChangeEnd;
            }
            break;
        case Change::Moved:
            line += layout::ChangeLastTime;
            line += CardText(change.last.mac);
            line += layout::ChangeNow;
            line += CardText(change.mac);
            line += layout::ChangeEnd;
            break;
        case Change::None:
            break;
    }
    return line;
}

void AddChanges(std::string& note, const HostHistory& history, Change kind, std::string_view before,
                std::string_view after) {
    std::size_t count = 0;
    std::string listed;
    for (const HostChange& change : history.Changes()) {
        if (change.change != kind) {
            continue;
        }
        if (++count > layout::ChangesListed) {
            continue;
        }
        if (!listed.empty()) {
            listed += layout::ChangesListSeparator;
        }
        listed += AddressText(change.address);
        if (kind == Change::Gone && change.last.mac) {
            listed += ' ';
            listed += MacText(*change.last.mac);
        }
    }
    note += before;
    note += std::to_string(count);
    note += after;
    if (count > 0) {
        note += layout::ChangesListOpen;
        note += listed;
        if (count > layout::ChangesListed) {
            note += layout::ChangesListMore;
        }
        note += layout::ChangesListClose;
    }
}

}  // namespace

std::string AddressText(std::uint32_t address) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) {
            text += '.';
        }
        text += std::to_string(byte);
    }
    return text;
}

std::string ChangeText(Change change) {
    switch (change) {
        case Change::New:
            return std::string(layout::ChangeNew);
        case Change::Gone:
            return std::string(layout::ChangeGone);
        case Change::Moved:
            return std::string(layout::ChangeMoved);
        case Change::None:
            break;
    }
    return {};
}

std::string MacText(const MacAddress& mac) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(mac.size() * 3 - 1);
    for (const std::uint8_t byte : mac) {
        if (!text.empty()) {
            text += ':';
        }
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

std::string MakerText(const MacAddress& mac) {
    const Maker maker = LookUpMaker(mac);
    switch (maker.kind) {
        case MakerKind::Registered:
            return std::string(maker.name);
        case MakerKind::LocallyAdministered:
            return std::string(layout::LocallyAdministered);
        case MakerKind::Unknown:
            break;
    }
    return {};
}

std::array<std::string, layout::DetailHeaders.size()> DetailCells(const HostDetails* host,
                                                                  const HostChange* change) {
    std::array<std::string, layout::DetailHeaders.size()> cells;
    if (change != nullptr) {
        cells[3] = ChangeText(change->change);
    }
    if (host == nullptr) {
        return cells;
    }
    const NeighbourEntry& entry = host->neighbour;
    if (entry.hasMac) {
        cells[0] = MacText(entry.mac);
        cells[1] = MakerText(entry.mac);
    }
    cells[2] = host->name;
    return cells;
}

std::string InfoTip(const HostDetails* host, const HostChange* change) {
    const std::string line =
        change != nullptr && change->change != Change::None ? ChangeLine(*change) : std::string();
    std::string tip;
    if (host == nullptr) {
        return line;
    }
    const auto [mac, maker, name, changed] = DetailCells(host);
    const bool own = host->neighbour.state == NeighbourState::Own;
    AddTipLine(tip, layout::DetailHeaders[0],
               own && !mac.empty() ? mac + std::string(layout::OwnMacNote) : mac);
    AddTipLine(tip, layout::DetailHeaders[1], maker);
    AddTipLine(tip, layout::DetailHeaders[2], name);
    if (host->onButSilent) {
        if (!tip.empty()) {
            tip += '\n';
        }
        tip += layout::OnButSilent;
    }
    if (!line.empty()) {
        if (!tip.empty()) {
            tip += '\n';
        }
        tip += line;
    }
    return tip;
}

std::string ChangesNote(const HostHistory& history) {
    if (!history.Compared()) {
        return {};
    }
    std::string note(layout::ChangesBefore);
    AddChanges(note, history, Change::New, layout::ChangesNewBefore, layout::ChangesNewAfter);
    note += layout::ChangesKindSeparator;
    AddChanges(note, history, Change::Gone, layout::ChangesGoneBefore, layout::ChangesGoneAfter);
    note += layout::ChangesKindSeparator;
    AddChanges(note, history, Change::Moved, layout::ChangesMovedBefore, layout::ChangesMovedAfter);
    note += layout::ChangesEnd;
    return note;
}

std::string SilentHostsNote(std::size_t hosts) {
    if (hosts == 0) {
        return {};
    }
    std::string note(layout::SilentHostsBefore);
    note += std::to_string(hosts);
    note += layout::SilentHostsMiddle;
    note += layout::SpecOf(Control::显示在线主机).text;
    note += layout::SilentHostsAfter;
    return note;
}

std::string NamesFoundStatus(std::size_t found) {
    std::string status(layout::NamesFoundBefore);
    status += std::to_string(found);
    status += layout::NamesFoundAfter;
    return status;
}

}  // namespace pelnor::details
