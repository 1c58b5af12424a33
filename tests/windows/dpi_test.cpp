// Both windows at the screen's dpi, in this process with the probe replaced:
// every control where the layout puts it times dpi / 96, its caption whole,
// the address boxes' fields wide enough for three digits, and every font the
// Chinese one whatever the system's language. tests/windows/at_dpi.sh runs
// this at each dpi, and once under a Western code page; PELNOR_DPI and
// PELNOR_ANSI_CODE_PAGE say what that run set.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text_codec_windows.h"
#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/layout.h"
#include "ui/win32/main_window.h"
#include "ui/win32/resources.h"
#include "ui/win32/start_program.h"
#include "ui/win32/ui_languages.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {
namespace {

using layout::ControlSpec;
using layout::Kind;
using layout::WindowSpec;

int Expected(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? std::atoi(value) : 0;
}

double Scale() {
    return ScreenDpi() / 96.0;
}

// The layout's length at this dpi, exactly, before any rounding.
double Times(int pixels) {
    return pixels * Scale();
}

// The text's size in the control's font; its width up to the last drawn
// pixel, without the blank that a glyph such as "：" keeps on its right.
SIZE TextSize(HWND control, const std::wstring& text) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ABC last{};
    if (!text.empty() && GetCharABCWidthsW(dc, text.back(), text.back(), &last)) {
        size.cx -= std::max(0, last.abcC);
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// The character height that the control's font asks for, in pixels.
int CharacterHeight(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return -font.lfHeight;
}

// A built window, its controls found by their ids (the layout's order).
struct Shown {
    const WindowSpec* spec;
    HWND window;

    HWND Control(std::size_t index) const {
        const ControlSpec& control = spec->controls[index];
        HWND parent = window;
        if (!control.parent.empty()) {
            const auto at = static_cast<std::size_t>(layout::Find(*spec, control.parent) -
                                                     spec->controls.data());
            parent = Control(at);
        }
        return GetDlgItem(parent, FirstControlId + static_cast<int>(index));
    }
};

class AtScreenDpi : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterControlClasses();
        // The run's language, as the program takes it (LC_MESSAGES here).
        catalogue::Choose(TableForUser());
    }
    static void TearDownTestSuite() { catalogue::Choose(catalogue::Chinese); }
    void SetUp() override {
        CreateScanGlobals();
        main_ = OpenMainWindow(echo_, addresses_, events_);
        ASSERT_NE(main_, nullptr);
        // About built as its window builds it, without its modal loop.
        RegisterWindowClass(layout::AboutWindow, DefWindowProcW);
        about_.window = CreateTopWindow(layout::AboutWindow, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                        WS_EX_TOOLWINDOW, nullptr);
        ASSERT_NE(about_.window, nullptr);
        CreateControls(about_);
    }
    void TearDown() override {
        DestroyWindow(about_.window);
        DestroyWindow(main_);
        ReleaseScanGlobals();
    }
    std::vector<Shown> Windows() const {
        return {{&layout::MainWindow, main_}, {&layout::AboutWindow, about_.window}};
    }

    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::ScriptedEvents events_;
    HWND main_ = nullptr;
    BuiltWindow about_{&layout::AboutWindow, nullptr, {}};
};

TEST_F(AtScreenDpi, TheProgramIsAwareOfTheDpiThatTheRunSet) {
    EXPECT_TRUE(IsProcessDPIAware());
    if (const int dpi = Expected("PELNOR_DPI"); dpi != 0) {
        EXPECT_EQ(ScreenDpi(), dpi);
    }
    if (const int page = Expected("PELNOR_ANSI_CODE_PAGE"); page != 0) {
        EXPECT_EQ(GetACP(), static_cast<UINT>(page));
    }
}

TEST_F(AtScreenDpi, EveryPlaceIsTheLayoutsTimesTheScale) {
    for (const Shown& shown : Windows()) {
        SCOPED_TRACE(std::string(shown.spec->name));
        RECT client;
        GetClientRect(shown.window, &client);
        EXPECT_NEAR(client.right, Times(shown.spec->clientWidth), 1.0);
        EXPECT_NEAR(client.bottom, Times(shown.spec->clientHeight), 1.0);
        for (std::size_t i = 0; i < shown.spec->controls.size(); ++i) {
            const ControlSpec& spec = shown.spec->controls[i];
            SCOPED_TRACE(std::string(layout::NameOf(spec)));
            const HWND control = shown.Control(i);
            ASSERT_NE(control, nullptr);
            RECT place;
            GetWindowRect(control, &place);
            MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
            EXPECT_NEAR(place.left, Times(spec.place.left), 1.0);
            EXPECT_NEAR(place.top, Times(spec.place.top), 1.0);
            EXPECT_NEAR(place.right - place.left, Times(spec.place.width), 1.0);
            // A one-line box may be made taller, to hold its text.
            if (spec.kind == Kind::EditBox) {
                EXPECT_GE(place.bottom - place.top + 1.0, Times(spec.place.height));
            } else {
                EXPECT_NEAR(place.bottom - place.top, Times(spec.place.height), 1.0);
            }
        }
    }
}

TEST_F(AtScreenDpi, HostListColumnsAndPicturesScale) {
    const HWND list = Shown{&layout::MainWindow, main_}.Control(static_cast<std::size_t>(
        layout::Find(layout::MainWindow, NameOf(Control::列表)) - layout::MainControls.data()));
    for (std::size_t i = 0; i < layout::HostListColumns.size(); ++i) {
        EXPECT_NEAR(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0),
                    Times(layout::HostListColumns[i].width), 1.0);
    }
    // The host pictures exist at 16 pixels only: that size at every dpi.
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), &width,
        &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

TEST_F(AtScreenDpi, PicturesAreTheNearestDrawnSize) {
    // The program icon is drawn at 16, 32 and 48 pixels.
    const std::pair<int, LONG> cases[] = {{16, 16}, {20, 16}, {32, 32}, {36, 32},
                                          {48, 48}, {64, 48}, {96, 48}};
    for (const auto& [asked, drawn] : cases) {
        const HICON icon = LoadPicture(PELNOR_PROGRAM_ICON, asked);
        const SIZE size = PictureSize(icon);
        EXPECT_EQ(size.cx, drawn) << asked;
        EXPECT_EQ(size.cy, drawn) << asked;
        DestroyIcon(icon);
    }
    EXPECT_EQ(LoadPicture(999, 16), nullptr);
}

TEST_F(AtScreenDpi, CaptionsFitTheirControls) {
    for (const Shown& shown : Windows()) {
        for (std::size_t i = 0; i < shown.spec->controls.size(); ++i) {
            const ControlSpec& spec = shown.spec->controls[i];
            // What the control's frame and decoration leave of its width.
            int margin = 0;
            switch (spec.kind) {
                case Kind::Label:
                    margin = layout::Has(spec, layout::ThinSunkenEdge) ? 2 : 0;
                    break;
                case Kind::PushButton:
                    margin = 6;  // the frame and the focus rectangle's gap
                    break;
                case Kind::CheckBox:
                    margin = 13 + 4;  // the box and the gap after it
                    break;
                case Kind::GroupBox:
                    margin = 2 * 8;
                    break;
                default:
                    continue;
            }
            const HWND control = shown.Control(i);
            std::wstring caption = WindowText(control);
            if (spec.kind == Kind::PushButton) {
                std::erase(caption, L'&');  // drawn as an underline
            }
            RECT area;
            GetWindowRect(control, &area);
            const SIZE size = TextSize(control, caption);
            const int room = area.right - area.left - Times(margin);
            EXPECT_LE(size.cx, room)
                << "Win32: \"" << WideToUtf8(caption) << "\" (" << layout::NameOf(spec) << ") is "
                << size.cx - room << " px wider than its " << room << " px at " << ScreenDpi()
                << " dpi";
            EXPECT_LE(size.cy, area.bottom - area.top) << layout::NameOf(spec);
        }
    }
}

// The run names the language it expects (PELNOR_EXPECT_ENGLISH), and every
// caption is the chosen table's.
TEST_F(AtScreenDpi, CaptionsAreInTheRunsLanguage) {
    const char* english = std::getenv("PELNOR_EXPECT_ENGLISH");
    EXPECT_EQ(&catalogue::Chosen(), english != nullptr ? &catalogue::English : &catalogue::Chinese);
    for (const Shown& shown : Windows()) {
        EXPECT_EQ(WideToUtf8(WindowText(shown.window)), layout::InChosen(shown.spec->title));
        for (std::size_t i = 0; i < shown.spec->controls.size(); ++i) {
            const ControlSpec& spec = shown.spec->controls[i];
            if (spec.kind == Kind::Label || spec.kind == Kind::PushButton ||
                spec.kind == Kind::CheckBox || spec.kind == Kind::GroupBox) {
                if (spec.control != Control::在线主机数) {
                    EXPECT_EQ(WideToUtf8(WindowText(shown.Control(i))), layout::InChosen(spec.text))
                        << layout::NameOf(spec);
                }
            }
        }
    }
}

TEST_F(AtScreenDpi, ThreeDigitsShowInEveryAddressField) {
    const Shown shown{&layout::MainWindow, main_};
    for (std::size_t i = 0; i < layout::MainControls.size(); ++i) {
        if (layout::MainControls[i].kind != Kind::AddressBox) {
            continue;
        }
        const HWND box = shown.Control(i);
        SendMessageW(box, IPM_SETADDRESS, 0,
                     static_cast<LPARAM>(MAKEIPADDRESS(255, 255, 255, 255)));
        const std::vector<HWND> fields = FieldsOf(box);
        ASSERT_EQ(fields.size(), 4u);
        RECT inside;
        GetClientRect(box, &inside);
        LONG dotsEnd = inside.left;  // where the room for the dot before a field starts
        for (const HWND field : fields) {
            SCOPED_TRACE(std::string(layout::NameOf(layout::MainControls[i])) + " at " +
                         std::to_string(ScreenDpi()));
            ASSERT_EQ(WindowText(field), L"255");
            RECT client;
            GetClientRect(field, &client);
            const auto margins = static_cast<DWORD>(SendMessageW(field, EM_GETMARGINS, 0, 0));
            const int room = client.right - LOWORD(margins) - HIWORD(margins);
            EXPECT_LE(TextSize(field, L"255").cx, room);
            // Readable: the Chinese face loses strokes below 11 pixels.
            EXPECT_GE(CharacterHeight(field), MulDiv(11, ScreenDpi(), 96));
            // Inside the box, left to right, a dot's room apart.
            RECT place;
            GetWindowRect(field, &place);
            MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&place), 2);
            EXPECT_GT(place.left, dotsEnd);
            EXPECT_LE(place.right, inside.right);
            EXPECT_LE(place.bottom, inside.bottom);
            dotsEnd = place.right;
        }
    }
}

// The face that the layout names, or for the default GUI font SimSun at 9 pt,
// with the Chinese character set: also on a Windows of another language.
TEST_F(AtScreenDpi, EveryFontIsTheChineseOne) {
    for (const Shown& shown : Windows()) {
        for (std::size_t i = 0; i < shown.spec->controls.size(); ++i) {
            const ControlSpec& spec = shown.spec->controls[i];
            const HWND control = shown.Control(i);
            std::vector<HWND> drawing{control};
            if (spec.kind == Kind::AddressBox) {
                drawing = FieldsOf(control);  // the box draws only its dots
            }
            const int pixels = spec.font == layout::DefaultGuiFont ? 12 : spec.font.pixelHeight;
            const int height = -MulDiv(pixels, ScreenDpi(), 96);
            for (const HWND part : drawing) {
                SCOPED_TRACE(std::string(layout::NameOf(spec)));
                LOGFONTW font{};
                ASSERT_GT(
                    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(part, WM_GETFONT, 0, 0)),
                               sizeof font, &font),
                    0);
                EXPECT_EQ(std::wstring(font.lfFaceName), Utf8ToWide("宋体"));
                EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);
                // A field's may be smaller, so that three digits fit.
                if (spec.kind == Kind::AddressBox) {
                    EXPECT_GE(font.lfHeight, height);
                    EXPECT_LT(font.lfHeight, 0);
                } else {
                    EXPECT_EQ(font.lfHeight, height);
                }
            }
        }
    }
}

// The pixels of a window's client area once painted, row by row.
std::vector<COLORREF> Pixels(HWND window, const RECT& area) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const HDC dc = GetDC(window);
    const HDC copy = CreateCompatibleDC(dc);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const HBITMAP picture = CreateCompatibleBitmap(dc, width, height);
    const HGDIOBJ old = SelectObject(copy, picture);
    BitBlt(copy, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(GetPixel(copy, x, y) & 0xFFFFFF);
        }
    }
    SelectObject(copy, old);
    DeleteObject(picture);
    DeleteDC(copy);
    ReleaseDC(window, dc);
    return pixels;
}

HWND MainControl(HWND main, std::string_view name) {
    return Shown{&layout::MainWindow, main}.Control(static_cast<std::size_t>(
        layout::Find(layout::MainWindow, name) - layout::MainControls.data()));
}

// The help picture covers its button: its transparent edge shows white at
// the button's right and bottom, with no black band of the button beneath.
TEST_F(AtScreenDpi, TheHelpPictureCoversItsButton) {
    const HWND button = MainControl(main_, layout::HelpButton);
    RECT area{};
    GetClientRect(button, &area);
    ASSERT_NEAR(area.right, Times(32), 1.0);
    const std::vector<COLORREF> pixels = Pixels(button, area);
    const int width = area.right;
    const int height = area.bottom;
    for (int i = 0; i < height; ++i) {
        EXPECT_EQ(pixels[static_cast<std::size_t>(i * width + width - 1)], RGB(255, 255, 255))
            << "right edge, row " << i << " at " << ScreenDpi();
    }
    for (int i = 0; i < width; ++i) {
        EXPECT_EQ(pixels[static_cast<std::size_t>((height - 1) * width + i)], RGB(255, 255, 255))
            << "bottom edge, column " << i << " at " << ScreenDpi();
    }
}

// A caption wider than its label runs on into the free room right of it,
// up to the next control; the label keeps its described place.
TEST_F(AtScreenDpi, ACaptionWiderThanItsLabelRunsOnBesideIt) {
    const HWND label = MainControl(main_, "标签1");
    const HWND next = MainControl(main_, NameOf(Control::延迟));
    RECT place{};
    GetWindowRect(label, &place);
    RECT box{};
    GetWindowRect(next, &box);
    MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&place), 2);
    MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&box), 2);
    const RECT room{place.right, place.top, box.left, place.bottom};
    ASSERT_GT(room.right, room.left);
    const std::wstring described = WindowText(label);
    const auto ink = [&] {
        const std::vector<COLORREF> pixels = Pixels(main_, room);
        const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
        return std::count_if(pixels.begin(), pixels.end(),
                             [&](COLORREF pixel) { return pixel != face; });
    };
    SetWindowTextW(label, (described + L"WWWW").c_str());
    EXPECT_GT(ink(), 0) << "at " << ScreenDpi();
    RECT after{};
    GetWindowRect(label, &after);
    MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&after), 2);
    EXPECT_TRUE(EqualRect(&after, &place));
    // Nothing runs over the box beside it.
    SetWindowTextW(label, described.c_str());
    const std::vector<COLORREF> boxPixels =
        Pixels(next, RECT{0, 0, box.right - box.left, box.bottom - box.top});
    SetWindowTextW(label, (described + L"WWWWWWWWWW").c_str());
    EXPECT_EQ(Pixels(next, RECT{0, 0, box.right - box.left, box.bottom - box.top}), boxPixels);
    SetWindowTextW(label, described.c_str());
}

// The list's column titles fit their described widths within the header's
// margins (three edges each side), so no title is cut.
TEST_F(AtScreenDpi, ColumnTitlesFitTheirColumns) {
    const HWND list = MainControl(main_, NameOf(Control::列表));
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    for (int i = 0; i < static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)); ++i) {
        wchar_t text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_LE(TextSize(header, text).cx + 2 * 3 * GetSystemMetrics(SM_CXEDGE), item.cxy)
            << WideToUtf8(text) << " at " << ScreenDpi();
    }
}

}  // namespace
}  // namespace pelnor::win32
