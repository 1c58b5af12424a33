// The main window as pelnor.exe shows it after start-up: its frame, its
// resources, every control as the layout describes it, the host list's
// settings, the captions in their places and the names that accessibility
// tools read.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testbed/win32/driven_program.h"
#include "tests/windows/driven_checks.h"

namespace pelnor {
namespace {

using layout::ControlSpec;
using layout::Kind;

TEST_F(Window, MainWindowFrameClientAreaAndPlace) {
    const HWND main = P().Main();
    EXPECT_EQ(U(TextOf(main)), std::string(layout::MainWindow.title));
    EXPECT_EQ(U(ClassOf(main)), std::string(layout::MainWindow.className));
    const auto style = static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              DWORD{WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX});
    EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD));
    EXPECT_FALSE(GetWindowLongW(main, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
    EXPECT_EQ(GetClassLongW(main, GCL_STYLE) & ~0u, DWORD{CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS});
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, layout::MainWindow.clientWidth);
    EXPECT_EQ(client.bottom, layout::MainWindow.clientHeight);
    RECT outer;
    GetWindowRect(main, &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
}

// The program file's own resources: the icons, the version from the build
// and the manifest.
TEST(Resources, IconsVersionAndManifest) {
    const HMODULE file = LoadLibraryExW(Utf8ToWide(Env("PELNOR_PROGRAM")).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(file, nullptr);
    const auto icon = [&](int id, int size) {
        return LoadImageW(file, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    };
    // The program icon first, so that the shell shows it; each size drawn,
    // not scaled.
    for (const int size : {16, 32, 48}) {
        const int id = LookupIconIdFromDirectoryEx(
            static_cast<PBYTE>(LockResource(
                LoadResource(file, FindResourceW(file, MAKEINTRESOURCEW(1), RT_GROUP_ICON)))),
            TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC entry = FindResourceW(file, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(entry, nullptr) << size;
        const auto* header =
            static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(file, entry)));
        EXPECT_EQ(header->biWidth, size);
        EXPECT_EQ(header->biBitCount, 32) << size;
    }
    EXPECT_NE(icon(2, 32), nullptr);  // help
    EXPECT_NE(icon(3, 16), nullptr);  // host answered
    EXPECT_NE(icon(4, 16), nullptr);  // host silent

    HRSRC version = FindResourceW(file, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_NE(version, nullptr);
    const auto* fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(
        static_cast<const char*>(LockResource(LoadResource(file, version))) + 40);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    char dotted[64];
    std::snprintf(dotted, sizeof dotted, "%d.%d.%d", HIWORD(fixed->dwFileVersionMS),
                  LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(std::string(dotted), PELNOR_VERSION);
    EXPECT_EQ(std::to_string(LOWORD(fixed->dwFileVersionLS)), PELNOR_BUILD_NUMBER);

    HRSRC manifest = FindResourceW(file, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
                           SizeofResource(file, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find(">system</dpiAwareness>"), std::string::npos);
    FreeLibrary(file);
}

TEST_F(Window, EveryControlAsDescribed) {
    ExpectAsDescribed(P(), P().Main(), layout::MainWindow,
                      [&](std::string_view name) { return P().Control(name); });
    // No two controls share a name, and none is nameless.
    EXPECT_NE(P().Control("帮助"), nullptr);
}

TEST_F(Window, StateAfterStartUp) {
    // The default range, from the scan namespace's own address.
    const std::string status = P().Status();
    EXPECT_TRUE(status.starts_with(texts::LocalAddress)) << status;
    const std::string local = status.substr(texts::LocalAddress.size());
    const std::string network = local.substr(0, local.rfind('.'));
    EXPECT_EQ(P().Address(Control::起始地址), network + ".1");
    EXPECT_EQ(P().Address(Control::终止地址), network + ".255");
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
    for (const Control control : {Control::搜索, Control::Ping}) {
        EXPECT_TRUE(IsWindowEnabled(P().Control(control)));
    }
    const HWND bar = P().Control(Control::进度);
    EXPECT_EQ(Send(bar, PBM_GETRANGE, TRUE), 1);
    EXPECT_EQ(Send(bar, PBM_GETRANGE, FALSE), 100);
    EXPECT_EQ(Send(bar, PBM_GETPOS), 1);  // position 0 shows as the minimum: empty
    EXPECT_EQ(P().Rows(), 0);
}

TEST_F(Window, HostListSettingsAndColumns) {
    const HWND list = P().Control(Control::列表);
    const auto style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
    EXPECT_EQ(style & LVS_TYPEMASK, DWORD{LVS_REPORT});
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
    EXPECT_TRUE(style & LVS_NOSORTHEADER);
    EXPECT_FALSE(style & (LVS_EDITLABELS | LVS_SORTASCENDING | LVS_SORTDESCENDING));
    const auto extended = static_cast<DWORD>(Send(list, LVM_GETEXTENDEDLISTVIEWSTYLE));
    const DWORD wanted =
        LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_INFOTIP;
    EXPECT_EQ(extended & wanted, wanted);
    EXPECT_FALSE(extended & (LVS_EX_CHECKBOXES | LVS_EX_TRACKSELECT));
    const auto header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER));
    ASSERT_EQ(Send(header, HDM_GETITEMCOUNT), static_cast<LRESULT>(layout::HostListColumns.size()));
    Remote memory(P().Process(), sizeof(LVCOLUMNW) + 256);
    for (std::size_t i = 0; i < layout::HostListColumns.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof(LVCOLUMNW)));
        column.cchTextMax = 64;
        memory.Write(&column, sizeof column);
        Send(list, LVM_GETCOLUMNW, i, memory.Param());
        memory.Read(&column, sizeof column);
        wchar_t title[64] = {};
        memory.Read(title, sizeof title - sizeof(wchar_t), sizeof(LVCOLUMNW));
        EXPECT_EQ(U(title), std::string(layout::HostListColumns[i].title));
        EXPECT_EQ(column.cx, layout::HostListColumns[i].width);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK,
                  layout::HostListColumns[i].align == layout::Align::Centre ? LVCFMT_CENTER
                                                                            : LVCFMT_LEFT);
    }
    const auto images = reinterpret_cast<HIMAGELIST>(Send(list, LVM_GETIMAGELIST, LVSIL_SMALL));
    EXPECT_NE(images, nullptr);
}

// Each caption in its control's font fits its control, the status line with
// the text that start-up wrote.
TEST_F(Window, CaptionsFit) {
    const HDC dc = GetDC(nullptr);
    for (const ControlSpec& spec : layout::MainControls) {
        int room = spec.place.width;
        switch (spec.kind) {
            case Kind::Label:
                room -= layout::Has(spec, layout::ThinSunkenEdge) ? 2 : 0;
                break;
            case Kind::PushButton:
                room -= 6;  // the frame and the focus rectangle's margin
                break;
            case Kind::CheckBox:
                room -= 13 + 4;  // the box and the gap after it
                break;
            case Kind::GroupBox:
                room -= 2 * 8;
                break;
            default:
                continue;
        }
        const std::string name(layout::NameOf(spec));
        std::wstring caption = TextOf(P().Control(name));
        if (spec.kind == Kind::PushButton) {
            std::erase(caption, L'&');  // drawn as an underline
        }
        // The default GUI font is SimSun at 9 pt on every Windows language.
        const layout::Font font =
            spec.font == layout::DefaultGuiFont ? layout::SimSun(12) : spec.font;
        LOGFONTW description{};
        description.lfHeight = -font.pixelHeight;
        description.lfCharSet = GB2312_CHARSET;
        const std::wstring face = Utf8ToWide(font.face);
        std::wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        const HFONT made = CreateFontIndirectW(&description);
        const HGDIOBJ old = SelectObject(dc, made);
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        // Up to the last drawn pixel: "：" keeps a blank on its right.
        ABC last{};
        GetCharABCWidthsW(dc, caption.back(), caption.back(), &last);
        SelectObject(dc, old);
        DeleteObject(made);
        EXPECT_LE(size.cx - std::max(0, last.abcC), room) << name << ": " << U(caption);
        EXPECT_LE(size.cy, spec.place.height) << name;
    }
    ReleaseDC(nullptr, dc);
}

// The name that accessibility tools read for the control, through the
// system's own proxy for standard controls.
std::string AccessibleName(HWND control) {
    using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    static const auto fromWindow = reinterpret_cast<FromWindow>(reinterpret_cast<void*>(
        GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
    IAccessible* object = nullptr;
    if (fromWindow == nullptr ||
        FAILED(fromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                          reinterpret_cast<void**>(&object)))) {
        return "(none)";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string result = "(none)";
    if (object->get_accName(self, &name) == S_OK && name != nullptr) {
        result = U(name);
        SysFreeString(name);
    }
    object->Release();
    return result;
}

// Labels are read by their current captions, buttons by theirs without the
// access-key mark, the picture button by its name.
TEST_F(Window, ControlsHaveAccessibleNames) {
    CoInitialize(nullptr);
    for (const ControlSpec& spec : layout::MainControls) {
        const std::string name(layout::NameOf(spec));
        const HWND control = P().Control(name);
        std::string expected;
        switch (spec.kind) {
            case Kind::Label:
                expected = U(TextOf(control));
                break;
            case Kind::PushButton:
            case Kind::CheckBox:
            case Kind::GroupBox:
                expected = std::string(spec.text);
                std::erase(expected, '&');
                break;
            case Kind::PictureButton:
                expected = name;
                break;
            default:
                continue;  // named by the label before them
        }
        EXPECT_EQ(AccessibleName(control), expected) << name;
    }
    CoUninitialize();
}

}  // namespace
}  // namespace pelnor
