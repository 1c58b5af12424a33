#include "ui/details/detail_texts.h"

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

}  // namespace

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

std::array<std::string, layout::DetailHeaders.size()> DetailCells(const HostDetails* host) {
    if (host == nullptr) {
        return {};
    }
    const NeighbourEntry& entry = host->neighbour;
    if (!entry.hasMac) {
        return {{{}, {}, host->name}};
    }
    return {{MacText(entry.mac), MakerText(entry.mac), host->name}};
}

std::string InfoTip(const HostDetails* host) {
    std::string tip;
    if (host == nullptr) {
        return tip;
    }
    const auto [mac, maker, name] = DetailCells(host);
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
    return tip;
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
