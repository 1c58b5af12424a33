// Every text that the program shows or has read out, keyed by its purpose,
// in one table per language with the same keys: a table that misses a key
// does not build. The program speaks from the table chosen at start, before
// CreateScanGlobals; a test may choose again. The scan logic takes its texts
// in code page 936 through Cp936; the frontends and the toolkit-free layers
// take UTF-8 through Utf8.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/values.h"

// X(key), in no order that matters.
#define PELNOR_TEXT_KEYS(X)                                                                \
    /* The windows' captions and design-time contents. */                                  \
    X(DefaultHost)                                                                         \
    X(StatusAtCreation)                                                                    \
    X(StartLabel)                                                                          \
    X(EndLabel)                                                                            \
    X(DelayLabel)                                                                          \
    X(PanelCaption)                                                                        \
    X(AnsweringOnlyCaption)                                                                \
    X(CountLabel)                                                                          \
    X(PingButton)                                                                          \
    X(SearchButton)                                                                        \
    X(StopButton)                                                                          \
    X(AddressColumn)                                                                       \
    X(DelayColumn)                                                                         \
    /* The version line: "外部版本:v0.3.0 内部版本:2027.01.04.18". */              \
    X(VersionBefore)                                                                       \
    X(VersionMiddle)                                                                       \
    /* The About window: its title, its label and its text's parts. */                     \
    X(AboutTitle)                                                                          \
    X(HelpLabel)                                                                           \
    X(AboutProgramName)                                                                    \
    X(AboutVersion)                                                                        \
    X(AboutReleased)                                                                       \
    X(AboutYear)                                                                           \
    X(AboutMonth)                                                                          \
    X(AboutDay)                                                                            \
    X(AboutPurpose)                                                                        \
    X(AboutUsage)                                                                          \
    /* Design-time contents of the delay and count boxes. */                               \
    X(DefaultDelay)                                                                        \
    X(DefaultCount)                                                                        \
    /* The default range. */                                                               \
    X(LocalAddress)                                                                        \
    X(NoLocalAddress)                                                                      \
    /* The sweep. */                                                                       \
    X(Starting)                                                                            \
    X(Connecting)                                                                          \
    X(Ellipsis)                                                                            \
    X(BlankStart)                                                                          \
    X(BlankEnd)                                                                            \
    X(DoneAnswering)                                                                       \
    X(DoneSearched)                                                                        \
    X(StoppedAnswering)                                                                    \
    X(StoppedSearched)                                                                     \
    X(FullStop)                                                                            \
    /* The ping series. */                                                                 \
    X(Pinging)                                                                             \
    X(EmptyHost)                                                                           \
    X(AttemptBefore)                                                                       \
    X(AttemptAfter)                                                                        \
    X(NotOnline)                                                                           \
    X(DoneBefore)                                                                          \
    X(DoneAverage)                                                                         \
    X(DoneAfter)                                                                           \
    X(NoIcmp)                                                                              \
    /* The host list's menu: its accessible name and its items. */                         \
    X(HostListMenuName)                                                                    \
    X(MenuCopyRow)                                                                         \
    X(MenuCopyAll)                                                                         \
    X(MenuCopyAnswering)                                                                   \
    X(MenuSaveAs)                                                                          \
    X(MenuShowDetails)                                                                     \
    X(MenuLookUpNames)                                                                     \
    X(MenuWake)                                                                            \
    /* The details columns' headers, also the tips' line labels. */                        \
    X(MacHeader)                                                                           \
    X(MakerHeader)                                                                         \
    X(NameHeader)                                                                          \
    /* A row's info tip. */                                                                \
    X(TipLabelSeparator)                                                                   \
    X(OwnMacNote)                                                                          \
    X(LocallyAdministered)                                                                 \
    X(OnButSilent)                                                                         \
    /* The status line's note on hosts that answered ARP but not ping. */                  \
    X(SilentHostsBefore)                                                                   \
    X(SilentHostsMiddle)                                                                   \
    X(SilentHostsAfter)                                                                    \
    /* Saving. */                                                                          \
    X(SaveDialogTitle)                                                                     \
    X(CsvFilterName)                                                                       \
    X(NoRangeFileName)                                                                     \
    X(SavedTo)                                                                             \
    X(SavedRowsBefore)                                                                     \
    X(SavedRowsAfter)                                                                      \
    X(NotSavedTo)                                                                          \
    X(NotSavedBecause)                                                                     \
    X(HardLinkedFile)                                                                      \
    X(FolderNotWritable)                                                                   \
    /* Names on request. */                                                                \
    X(LookingUpNames)                                                                      \
    X(NamesFoundBefore)                                                                    \
    X(NamesFoundAfter)                                                                     \
    /* Waking a host: the status line after it. */                                         \
    X(WakeSentBefore)                                                                      \
    X(WakeSentAfter)                                                                       \
    X(WakeFailedBefore)                                                                    \
    X(WakeFailedAfter)                                                                     \
    /* What changed since the last sweep of the same addresses: the details                \
       column, its values and the tip's line, the status line's note. */                   \
    X(ChangeHeader)                                                                        \
    X(ChangeNew)                                                                           \
    X(ChangeGone)                                                                          \
    X(ChangeMoved)                                                                         \
    X(ChangeNoReplyBefore)                                                                 \
    X(ChangeLastTime)                                                                      \
    X(ChangeNow)                                                                           \
    X(ChangePartSeparator)                                                                 \
    X(ChangeEnd)                                                                           \
    X(ChangesBefore)                                                                       \
    X(ChangesNewBefore)                                                                    \
    X(ChangesNewAfter)                                                                     \
    X(ChangesGoneBefore)                                                                   \
    X(ChangesGoneAfter)                                                                    \
    X(ChangesMovedBefore)                                                                  \
    X(ChangesMovedAfter)                                                                   \
    X(ChangesListOpen)                                                                     \
    X(ChangesListSeparator)                                                                \
    X(ChangesListMore)                                                                     \
    X(ChangesListClose)                                                                    \
    X(ChangesKindSeparator)                                                                \
    X(ChangesEnd)                                                                          \
    /* What assistive tools read for a control that has no caption of its                  \
       own (its name) or for a label (its description). */                                 \
    X(SpokenStartHint)                                                                     \
    X(SpokenEndHint)                                                                       \
    X(SpokenDelayLabel)                                                                    \
    X(SpokenStartBox)                                                                      \
    X(SpokenEndBox)                                                                        \
    X(SpokenHostList)                                                                      \
    X(SpokenStatusLine)                                                                    \
    X(SpokenProgress)                                                                      \
    X(SpokenCountLabel)                                                                    \
    X(SpokenVersion)                                                                       \
    X(SpokenHelpButton)                                                                    \
    X(SpokenHelpLabel)                                                                     \
    /* Accessible names: an address box's field ("起始地址 第1段"), About's text. */ \
    X(AddressFieldBefore)                                                                  \
    X(AddressFieldAfter)                                                                   \
    X(AboutTextName)

namespace pelnor::catalogue {

enum class Key {
#define PELNOR_KEY(key) key,
    PELNOR_TEXT_KEYS(PELNOR_KEY)
#undef PELNOR_KEY
};

inline constexpr Key AllKeys[] = {
#define PELNOR_KEY(key) Key::key,
    PELNOR_TEXT_KEYS(PELNOR_KEY)
#undef PELNOR_KEY
};
inline constexpr std::size_t KeyCount = std::size(AllKeys);

// One table's text for a key, in UTF-8. No default: a table must give each.
struct Entry {
    consteval Entry(const char* text) : utf8(text) {}  // NOLINT: tables list bare texts
    std::string_view utf8;
};

struct Table {
#define PELNOR_MEMBER(key) Entry key;
    PELNOR_TEXT_KEYS(PELNOR_MEMBER)
#undef PELNOR_MEMBER
};

constexpr std::string_view TextOf(const Table& table, Key key) {
    switch (key) {
#define PELNOR_CASE(key) \
    case Key::key:       \
        return table.key.utf8;
        PELNOR_TEXT_KEYS(PELNOR_CASE)
#undef PELNOR_CASE
    }
    return {};
}

// The table the program speaks from until another is chosen: Chinese.
void Choose(const Table& table);
const Table& Chosen();

// The chosen table's text.
std::string_view Utf8(Key key);

// A key that reads as the chosen table's text wherever a string_view is
// taken, so that a constant follows the language chosen at start.
struct Spoken {
    Key key;
    operator std::string_view() const { return Utf8(key); }  // NOLINT: reads as its text
    friend bool operator==(Spoken spoken, std::string_view text) {
        return std::string_view(spoken) == text;
    }
    // Streams, such as a test's messages, print its text.
    template <typename Stream>
    requires requires(Stream& out, std::string_view text) { out << text; }
    friend Stream& operator<<(Stream& out, Spoken spoken) {
        out << std::string_view(spoken);
        return out;
    }
};
// The same in the program's code page, converted once for each choice.
const Text& Cp936(Key key);

}  // namespace pelnor::catalogue
