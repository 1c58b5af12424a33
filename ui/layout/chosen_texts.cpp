#include "ui/layout/chosen_texts.h"

#include <array>
#include <map>
#include <string>

#include "scan/catalogue_zh_cn.h"
#include "ui/layout/layout.h"

namespace pelnor::layout {
namespace {

using catalogue::Key;

constexpr std::array WindowKeys = {
    Key::DefaultHost,
    Key::StatusAtCreation,
    Key::StartLabel,
    Key::EndLabel,
    Key::DelayLabel,
    Key::PanelCaption,
    Key::AnsweringOnlyCaption,
    Key::CountLabel,
    Key::PingButton,
    Key::SearchButton,
    Key::StopButton,
    Key::AddressColumn,
    Key::DelayColumn,
    Key::AboutTitle,
    Key::HelpLabel,
    Key::DefaultDelay,
    Key::DefaultCount,
    Key::SpokenStartHint,
    Key::SpokenEndHint,
    Key::SpokenDelayLabel,
    Key::SpokenStartBox,
    Key::SpokenEndBox,
    Key::SpokenHostList,
    Key::SpokenStatusLine,
    Key::SpokenProgress,
    Key::SpokenCountLabel,
    Key::SpokenVersion,
    Key::SpokenHelpButton,
    Key::SpokenHelpLabel,
};

std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) {
        out += part;
    }
    return out;
}

// The joined texts of each table, made once; the window's thread alone asks.
std::string_view Kept(const std::string_view described) {
    static std::map<std::pair<const catalogue::Table*, bool>, std::string> kept;
    const bool version = described == VersionText;
    std::string& text = kept[{&catalogue::Chosen(), version}];
    if (text.empty()) {
        using catalogue::Utf8;
        const std::string_view line = build::LineBreak;
        text =
            version
                ? Joined({Utf8(Key::VersionBefore), build::Version, Utf8(Key::VersionMiddle),
                          build::Release})
                : Joined({Utf8(Key::AboutProgramName), build::ProgramName, line,
                          Utf8(Key::AboutVersion), build::Version, line, Utf8(Key::AboutReleased),
                          build::Year, Utf8(Key::AboutYear), build::Month, Utf8(Key::AboutMonth),
                          build::Day, Utf8(Key::AboutDay), line, Utf8(Key::AboutPurpose), line,
                          line, line, Utf8(Key::AboutUsage)});
    }
    return text;
}

}  // namespace

std::span<const catalogue::Key> WindowTextKeys() {
    return WindowKeys;
}

std::string_view InChosen(std::string_view described) {
    if (&catalogue::Chosen() == &catalogue::Chinese) {
        return described;
    }
    if (described == VersionText || described == HelpText) {
        return Kept(described);
    }
    for (const Key key : WindowKeys) {
        if (catalogue::TextOf(catalogue::Chinese, key) == described) {
            return catalogue::Utf8(key);
        }
    }
    return described;
}

}  // namespace pelnor::layout
