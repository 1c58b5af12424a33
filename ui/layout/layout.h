// The program's two windows, described without a toolkit: every control's
// name, kind, parent, place, Tab order, text, style and font, the host list's
// columns and the windows' sizes and titles. Each frontend builds its windows
// from these tables, the headless window takes its design-time contents from
// them, and the window tests hold the built windows against them.
//
// Texts are UTF-8; each frontend converts them to its own strings. Places are
// in pixels from the top-left corner of the parent's client area.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "scan/controls.h"
#include "scan/texts.h"
#include "ui/layout/version.h"

namespace pelnor::layout {

// The host box's design-time content; the lab tests write their own host.
inline constexpr std::string_view DefaultHost = texts::DefaultHost;
// The status line's caption as created; the default range replaces it
// before the window is first shown.
inline constexpr std::string_view StatusAtCreation = texts::StatusAtCreation;
// The main window's class, which other programs find it by.
inline constexpr std::string_view MainWindowClass = "Tavrix";
// The host list's row icons and the help button's icon, square, in pixels.
inline constexpr int HostIconSize = 16;
inline constexpr int HelpIconSize = 32;
// The picture button that opens the About window; it has no control of its
// own in the scan logic, so it goes by its name.
inline constexpr std::string_view HelpButton = "帮助";

enum class Kind {
    Label,
    AddressBox,  // four fields of 0 to 255 separated by dots
    EditBox,     // one line
    TextBox,     // several lines, read-only
    GroupBox,
    HostList,       // a report-style list with the columns below
    CheckBox,       // two states
    ProgressBar,    // horizontal, filled smoothly
    PushButton,     // its access key is the character after "&"
    PictureButton,  // shows only a picture, never has the focus
};

// Style flags, or-ed.
enum Style : std::uint32_t {
    Plain = 0,
    ThinSunkenEdge = 1u << 0,       // a one-pixel sunken edge
    EtchedText = 1u << 1,           // drawn in white one pixel down-right, then in black
    CentredText = 1u << 2,          // else left-aligned
    Checked = 1u << 3,              // a check box set when the window opens
    ReadOnly = 1u << 4,             // the selection and the caret stay usable
    VerticalScrollBar = 1u << 5,    // and no horizontal one: long lines wrap
    ShortIntegerOnLeave = 1u << 6,  // rewritten as a number of -32768 to 32767 on leaving
};

// A face with a character height; the empty face is the platform's default
// GUI font. SimSun is meant with the Chinese (GB2312) character set.
struct Font {
    std::string_view face{};
    int pixelHeight = 0;

    constexpr bool operator==(const Font&) const = default;
};
inline constexpr Font DefaultGuiFont{};
constexpr Font SimSun(int pixelHeight) {
    return {"宋体", pixelHeight};
}
// The default GUI font of a Chinese Windows; the Qt window's too for a
// language other than Chinese.
inline constexpr Font ChineseGuiFont = SimSun(12);

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr bool operator==(const Place&) const = default;
};

inline constexpr int NotInTabCycle = -1;

struct ControlSpec {
    // Controls that the scan logic addresses are named by their Control;
    // the others by their name.
    std::optional<Control> control{};
    std::string_view name{};
    Kind kind = Kind::Label;
    // The name of the parent control; empty for the window itself.
    std::string_view parent{};
    Place place{};
    int tabOrder = NotInTabCycle;
    // The caption, or the initial content of a box.
    std::string_view text{};
    std::uint32_t style = Plain;
    Font font = DefaultGuiFont;
    // Edit boxes: the most characters that typing may put in (0: no limit)
    // and the only characters it may add (empty: any).
    int maxLength = 0;
    std::string_view accepts{};
    // What assistive tools read: the name of a control without a caption of
    // its own, the description of a label.
    std::string_view spoken{};
};

constexpr std::string_view NameOf(const ControlSpec& spec) {
    return spec.control ? pelnor::NameOf(*spec.control) : spec.name;
}

constexpr bool Has(const ControlSpec& spec, Style style) {
    return (spec.style & style) != 0;
}

// The upper-cased character after a single "&" of a caption, or 0.
constexpr char AccessKeyOf(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (caption[i + 1] != '&') {
                const char key = caption[i + 1];
                return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
            }
            ++i;
        }
    }
    return 0;
}

enum class Frame {
    Normal,  // title bar with system menu, minimise and close buttons
    Tool,    // a narrow title bar with a close button only
};

struct WindowSpec {
    std::string_view name{};
    std::string_view title{};
    std::string_view className{};
    Frame frame = Frame::Normal;
    // The outer size, frame and title bar included, which the window is
    // centred by; the client area within the classic frame.
    int outerWidth = 0;
    int outerHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    std::span<const ControlSpec> controls{};
};

constexpr const ControlSpec* Find(const WindowSpec& window, std::string_view name) {
    for (const ControlSpec& spec : window.controls) {
        if (NameOf(spec) == name) {
            return &spec;
        }
    }
    return nullptr;
}

inline constexpr std::string_view IntegerCharacters = "-0123456789";

// The build's values, for the texts joined from them.
namespace build {
inline constexpr std::string_view ProgramName = PELNOR_PROGRAM_NAME;
inline constexpr std::string_view Version = PELNOR_VERSION;
inline constexpr std::string_view Release =
    PELNOR_RELEASE_YEAR "." PELNOR_RELEASE_MONTH "." PELNOR_RELEASE_DAY "." PELNOR_BUILD_NUMBER;
inline constexpr std::string_view Year = PELNOR_RELEASE_YEAR;
inline constexpr std::string_view Month = PELNOR_RELEASE_MONTH_NUMBER;
inline constexpr std::string_view Day = PELNOR_RELEASE_DAY_NUMBER;
inline constexpr std::string_view LineBreak = "\r\n";
}  // namespace build

// The parts one after another, at compile time.
template <const std::string_view&... Parts>
struct Joined {
    static constexpr auto chars = [] {
        std::array<char, (Parts.size() + ... + 0)> out{};
        std::size_t at = 0;
        ((std::copy(Parts.begin(), Parts.end(), out.begin() + at), at += Parts.size()), ...);
        return out;
    }();
    static constexpr std::string_view text{chars.data(), chars.size()};
};

inline constexpr std::string_view VersionText =
    Joined<texts::VersionBefore, build::Version, texts::VersionMiddle, build::Release>::text;

// Created in the order of the Tab cycle.
inline constexpr std::array MainControls = {
    ControlSpec{.name = "提示1",
                .place = {8, 10, 56, 24},
                .text = texts::StartLabel,
                .spoken = texts::SpokenStartHint},
    ControlSpec{.control = Control::起始地址,
                .kind = Kind::AddressBox,
                .place = {67, 11, 100, 20},
                .tabOrder = 0,
                .spoken = texts::SpokenStartBox},
    ControlSpec{.name = "揭示2",
                .place = {173, 9, 56, 24},
                .text = texts::EndLabel,
                .spoken = texts::SpokenEndHint},
    ControlSpec{.control = Control::终止地址,
                .kind = Kind::AddressBox,
                .place = {231, 10, 100, 20},
                .tabOrder = 1,
                .spoken = texts::SpokenEndBox},
    ControlSpec{.name = "标签1",
                .place = {338, 8, 56, 24},
                .text = texts::DelayLabel,
                .spoken = texts::SpokenDelayLabel},
    ControlSpec{.control = Control::延迟,
                .kind = Kind::EditBox,
                .place = {400, 9, 40, 20},
                .tabOrder = 2,
                .text = texts::DefaultDelay,
                .style = ShortIntegerOnLeave,
                .maxLength = 5,
                .accepts = IntegerCharacters},
    ControlSpec{.name = "面板",
                .kind = Kind::GroupBox,
                .place = {8, 40, 440, 208},
                .text = texts::PanelCaption},
    ControlSpec{.control = Control::列表,
                .kind = Kind::HostList,
                .parent = "面板",
                .place = {15, 23, 409, 121},
                .tabOrder = 3,
                .style = ThinSunkenEdge,
                .font = SimSun(14),
                .spoken = texts::SpokenHostList},
    ControlSpec{.control = Control::显示在线主机,
                .kind = Kind::CheckBox,
                .parent = "面板",
                .place = {16, 150, 112, 24},
                .tabOrder = 4,
                .text = texts::AnsweringOnlyCaption,
                .style = Checked},
    ControlSpec{.control = Control::在线主机数,
                .parent = "面板",
                .place = {144, 149, 232, 24},
                .text = StatusAtCreation,
                .style = ThinSunkenEdge,
                .spoken = texts::SpokenStatusLine},
    ControlSpec{.control = Control::进度,
                .kind = Kind::ProgressBar,
                .parent = "面板",
                .place = {8, 181, 424, 17},
                .style = ThinSunkenEdge,
                .spoken = texts::SpokenProgress},
    ControlSpec{.control = Control::网络地址,
                .kind = Kind::EditBox,
                .place = {8, 257, 280, 20},
                .tabOrder = 5,
                .text = DefaultHost,
                .maxLength = 100},
    ControlSpec{.name = "次数信息",
                .place = {298, 257, 35, 24},
                .text = texts::CountLabel,
                .spoken = texts::SpokenCountLabel},
    ControlSpec{.control = Control::连通次数,
                .kind = Kind::EditBox,
                .place = {334, 257, 24, 20},
                .tabOrder = 6,
                .text = texts::DefaultCount,
                .style = CentredText,
                .maxLength = 2,
                .accepts = IntegerCharacters},
    ControlSpec{.control = Control::Ping,
                .kind = Kind::PushButton,
                .place = {368, 257, 75, 21},
                .tabOrder = 7,
                .text = texts::PingButton},
    ControlSpec{.name = "版本",
                .place = {8, 289, 232, 24},
                .text = VersionText,
                .style = ThinSunkenEdge | EtchedText,
                .font = SimSun(12),
                .spoken = texts::SpokenVersion},
    ControlSpec{.control = Control::搜索,
                .kind = Kind::PushButton,
                .place = {244, 291, 75, 21},
                .tabOrder = 8,
                .text = texts::SearchButton},
    ControlSpec{.control = Control::停止搜索,
                .kind = Kind::PushButton,
                .place = {327, 291, 75, 21},
                .tabOrder = 9,
                .text = texts::StopButton},
    ControlSpec{.name = HelpButton,
                .kind = Kind::PictureButton,
                .place = {408, 287, 32, 32},
                .spoken = texts::SpokenHelpButton},
};

// The classic frame: a 3-pixel border and a 19-pixel title bar.
inline constexpr WindowSpec MainWindow{
    .name = PELNOR_PROGRAM_NAME,
    .title = PELNOR_PROGRAM_NAME,
    .className = MainWindowClass,
    .frame = Frame::Normal,
    .outerWidth = 458,
    .outerHeight = 355,
    .clientWidth = 458 - 2 * 3,
    .clientHeight = 355 - 2 * 3 - 19,
    .controls = MainControls,
};

enum class Align { Left, Centre };

struct Column {
    std::string_view title{};
    int width = 0;
    Align align = Align::Left;
};

// The host list's columns in their order of creation: the address, with the
// row's icon, and the echo time.
inline constexpr std::array HostListColumns = {
    Column{texts::AddressColumn, 200, Align::Left},
    Column{texts::DelayColumn, 80, Align::Centre},
};

// Lines joined by CR LF, none after the last.
inline constexpr std::string_view HelpText =
    Joined<texts::AboutProgramName, build::ProgramName, build::LineBreak, texts::AboutVersion,
           build::Version, build::LineBreak, texts::AboutReleased, build::Year, texts::AboutYear,
           build::Month, texts::AboutMonth, build::Day, texts::AboutDay, build::LineBreak,
           texts::AboutPurpose, build::LineBreak, build::LineBreak, build::LineBreak,
           texts::AboutUsage>::text;

inline constexpr std::array AboutControls = {
    ControlSpec{.name = "标签1",
                .place = {10, 8, 344, 24},
                .text = texts::HelpLabel,
                .spoken = texts::SpokenHelpLabel},
    ControlSpec{.name = "编辑框1",
                .kind = Kind::TextBox,
                .place = {8, 32, 352, 176},
                .tabOrder = 0,
                .text = HelpText,
                .style = ReadOnly | VerticalScrollBar,
                .font = SimSun(14)},
};

// The classic tool-window frame: a 3-pixel border and a 16-pixel title bar.
inline constexpr WindowSpec AboutWindow{
    .name = "关于",
    .title = texts::AboutTitle,
    .className = "TavrixHelp",
    .frame = Frame::Tool,
    .outerWidth = 380,
    .outerHeight = 250,
    .clientWidth = 380 - 2 * 3,
    .clientHeight = 250 - 2 * 3 - 16,
    .controls = AboutControls,
};

// While a sweep or a ping series runs, the window paints at most once in this
// many milliseconds (a frame of a 60 Hz screen), and at once at its end.
inline constexpr int PaintFrameMs = 16;

// The control skin: the frame colours of its schemes 1 to 3, and how much a
// disabled control's frame darkens the button face in each of red, green and
// blue. The main window switches on scheme 1.
struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;

    constexpr bool operator==(const Colour&) const = default;
};
inline constexpr std::array SkinFrameColours = {
    Colour{123, 158, 189},  // blue-grey
    Colour{164, 185, 127},  // olive
    Colour{198, 196, 215},  // silver
};
inline constexpr int SkinDisabledDarkening = 32;
inline constexpr int MainWindowSkinScheme = 1;

constexpr bool HasOneRowEach() {
    for (const Control control : AllControls) {
        int rows = 0;
        for (const ControlSpec& spec : MainControls) {
            rows += spec.control == control ? 1 : 0;
        }
        if (rows != 1) {
            return false;
        }
    }
    return true;
}
static_assert(HasOneRowEach(), "every control that the scan logic addresses has one row");

// The main window's row of a control that the scan logic addresses.
constexpr const ControlSpec& SpecOf(Control control) {
    const ControlSpec* found = &MainControls.front();
    for (const ControlSpec& spec : MainControls) {
        if (spec.control == control) {
            found = &spec;
        }
    }
    return *found;
}

}  // namespace pelnor::layout
