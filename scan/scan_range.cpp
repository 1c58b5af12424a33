#include <cstdint>

#include "core/text_codec.h"
#include "core/values.h"
#include "scan/catalogue.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"

namespace pelnor {

namespace {

// A position that the split did not produce is never read; it counts as the
// empty text, as an absent text does everywhere.
std::int32_t PartAsInt(const TextArray& parts, std::int32_t position) {
    return position <= parts.Count() ? TextToInt(parts.At(position)) : TextToInt(Text{});
}

}  // namespace

Text JoinAddress(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t last) {
    return JoinTexts({IntToText(p1), ".", IntToText(p2), ".", IntToText(p3), ".", IntToText(last)});
}

void SetDefaultRange(const ScanPorts& ports) {
    WindowControls& window = ports.window;

    OctetTexts = ports.addresses.LocalAddressList();
    if (OctetTexts.Count() == 0) {
        // Without an address the boxes stay blank; the user can still type a range.
        window.WriteText(Control::在线主机数, catalogue::Cp936(catalogue::Key::NoLocalAddress));
        return;
    }
    const Text first = OctetTexts.At(1);
    window.WriteText(Control::在线主机数,
                     JoinTexts({catalogue::Cp936(catalogue::Key::LocalAddress), first}));

    OctetTexts = SplitText(first, ".", 4);
    for (std::int32_t position = 1; position <= 3; ++position) {
        StartOctets.At(position) = PartAsInt(OctetTexts, position);
    }
    StartOctets.At(4) = 1;

    window.WriteText(Control::起始地址,
                     JoinAddress(StartOctets.At(1), StartOctets.At(2), StartOctets.At(3), 1));
    window.WriteText(Control::终止地址,
                     JoinAddress(StartOctets.At(1), StartOctets.At(2), StartOctets.At(3), 255));
}

void LoadOctets(const Text& addressText, OctetArray& target) {
    OctetTexts = SplitText(addressText, ".", 4);
    for (std::int32_t position = 1; position <= 4; ++position) {
        target.At(position) = PartAsInt(OctetTexts, position);
    }
}

void FixEndAddress(WindowControls& window) {
    if (StartOctets.At(4) > EndOctets.At(4)) {
        EndOctets.At(4) = 255;
    }
    window.WriteText(Control::终止地址, JoinAddress(StartOctets.At(1), StartOctets.At(2),
                                                    StartOctets.At(3), EndOctets.At(4)));
}

}  // namespace pelnor
