// One table of pastes into an address box, run on both frontends and against
// the rule itself. Each pastes over the selected content of one field of a box
// that holds 192.0.2.1.
#pragma once

namespace pelnor::testing {

struct PasteCase {
    const char* name;
    int field;           // 0 to 3
    const char* pasted;  // UTF-8
    const char* read;    // the box afterwards
    bool whole;          // the rule fills all four fields
};

inline constexpr const char* BeforePaste = "192.0.2.1";

inline constexpr PasteCase PasteCases[] = {
    {"IntoTheFirstField", 0, "10.1.2.3", "10.1.2.3", true},
    {"IntoTheLastField", 3, "10.1.2.3", "10.1.2.3", true},
    {"BlanksAround", 2, " \t10.1.2.3 \n", "10.1.2.3", true},
    {"OneBlankEachSide", 1, " 10.1.2.3 ", "10.1.2.3", true},
    {"LeadingZerosAreDecimal", 3, "010.001.0.255", "10.1.0.255", true},
    {"AllZero", 0, "0.0.0.0", "0.0.0.0", true},
    {"AllFull", 0, "255.255.255.255", "255.255.255.255", true},
    {"PartAbove255", 0, "10.1.2.300", BeforePaste, false},
    {"FirstPartAbove255", 0, "256.1.1.1", BeforePaste, false},
    {"FourDigits", 0, "0010.1.2.3", BeforePaste, false},
    {"ThreeParts", 0, "10.1.2", BeforePaste, false},
    {"FiveParts", 0, "10.1.2.3.4", BeforePaste, false},
    {"TrailingDot", 0, "10.1.2.3.", BeforePaste, false},
    {"LeadingDot", 0, ".10.1.2.3", BeforePaste, false},
    {"BlankInside", 0, "10. 1.2.3", BeforePaste, false},
    {"Letters", 0, "a.b.c.d", BeforePaste, false},
    {"OnlyDots", 0, "...", BeforePaste, false},
    {"EmptyParts", 0, "10..2.3", BeforePaste, false},
    {"Signs", 0, "+10.1.2.-3", BeforePaste, false},
    {"WideDigits", 0, "１０.1.2.3", BeforePaste, false},
    {"AddressInText", 0, "ip 10.1.2.3", BeforePaste, false},
    // Not an address: the field's own paste, which takes digits.
    {"DigitsIntoOneField", 1, "7", "192.7.2.1", false},
};

}  // namespace pelnor::testing
