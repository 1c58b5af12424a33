#include "scan/scan_globals.h"

#include "scan/scan.h"

namespace pelnor {

TextArray OctetTexts;
OctetArray StartOctets;
OctetArray EndOctets;
std::int32_t RunFlag = 0;

void CreateScanGlobals() {
    OctetTexts = TextArray({Text{}, Text{}, Text{}, Text{}});
    StartOctets = OctetArray{};
    EndOctets = OctetArray{};
}

void ReleaseScanGlobals() {
    OctetTexts = TextArray{};
    StartOctets = OctetArray{};
    EndOctets = OctetArray{};
}

bool HoldsFourParts(const TextArray& parts) {
    return parts.Count() >= 4;
}

}  // namespace pelnor
