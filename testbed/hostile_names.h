// One table of names that a host of the LAN may send, run against the check
// of a name, the copies and the file, and both windows in the lab. A name
// goes on the wire as it is (an mDNS PTR answer); what it must become:
// shown in the cell and the tip, in a copied row, and as its CSV field.
#pragma once

namespace pelnor::testing {

struct HostileName {
    const char* name;
    const char* sent;    // UTF-8, as the host answers
    const char* shown;   // the cell and the tip; "" for no name at all
    const char* copied;  // its cell in a copied row
    const char* csv;     // its field in the file
};

// 253 bytes (254 with the root's dot, which the reader drops): the longest
// name DNS can carry.
#define PELNOR_LABEL_63 "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk"
#define PELNOR_LABEL_61 "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghi"
#define PELNOR_NAME_253 PELNOR_LABEL_63 "." PELNOR_LABEL_63 "." PELNOR_LABEL_63 "." PELNOR_LABEL_61

inline constexpr HostileName HostileNames[] = {
    // Markup is text.
    {"Markup", "<h1>BIG</h1><b>bold</b>", "<h1>BIG</h1><b>bold</b>", "<h1>BIG</h1><b>bold</b>",
     "<h1>BIG</h1><b>bold</b>"},
    // Characters that reorder or cut text are made visible.
    {"RightToLeftOverride", "abc\u202Egpj.exe", "abc<U+202E>gpj.exe", "abc<U+202E>gpj.exe",
     "abc<U+202E>gpj.exe"},
    {"LineSeparator", "one\u2028two\u2029three", "one<U+2028>two<U+2029>three",
     "one<U+2028>two<U+2029>three", "one<U+2028>two<U+2029>three"},
    {"ByteOrderMarkFirst", "\uFEFF=1+1", "<U+FEFF>=1+1", "<U+FEFF>=1+1", "<U+FEFF>=1+1"},
    // Nothing visible is no name.
    {"OnlyZeroWidthSpace", "\u200B", "", "", ""},
    // Joiners inside a name stay.
    {"EmojiWithJoiner", "\U0001F468\u200D\U0001F4BB-phone", "\U0001F468\u200D\U0001F4BB-phone",
     "\U0001F468\u200D\U0001F4BB-phone", "\U0001F468\u200D\U0001F4BB-phone"},
    // What a spreadsheet would run becomes text.
    {"Hyperlink", "=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")",
     "'=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
    {"Command", "+cmd|' /C calc'!A0", "+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0",
     "'+cmd|' /C calc'!A0"},
    {"At", "@SUM(1+1)", "@SUM(1+1)", "'@SUM(1+1)", "'@SUM(1+1)"},
    {"Minus", "-2+3", "-2+3", "'-2+3", "'-2+3"},
    {"BlanksBeforeEquals", "  =1+1", "  =1+1", "'  =1+1", "'  =1+1"},
    // A name that looks like a number stays as it is.
    {"Number", "-1", "-1", "-1", "-1"},
    // The longest name is shown whole, once.
    {"Longest", PELNOR_NAME_253, PELNOR_NAME_253, PELNOR_NAME_253, PELNOR_NAME_253},
};

#undef PELNOR_NAME_253
#undef PELNOR_LABEL_61
#undef PELNOR_LABEL_63

}  // namespace pelnor::testing
