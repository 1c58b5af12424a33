// Pictures for the documentation, taken only when PELNOR_SHOTS names the
// folder (scripts/screenshots.sh): after start-up, after a sweep, with About,
// and after a second sweep that meets a gone host and a new one.
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "scan/catalogue_en.h"
#include "testbed/require.h"
#include "testbed/win32/driven_program.h"

namespace pelnor {
namespace {

// The screen's pixels inside the rectangle, as a 24-bit BMP file.
bool SaveScreen(const RECT& area, const std::string& path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const DWORD rowBytes = static_cast<DWORD>((width * 3 + 3) & ~3);
    header.biSizeImage = rowBytes * static_cast<DWORD>(height);
    const HDC screen = GetDC(nullptr);
    const HDC copy = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP picture = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(copy, picture);
    BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(&file, sizeof file, 1, out) == 1 &&
                         std::fwrite(&header, sizeof header, 1, out) == 1 &&
                         std::fwrite(bits, header.biSizeImage, 1, out) == 1;
    if (out != nullptr) {
        std::fclose(out);
    }
    SelectObject(copy, old);
    DeleteObject(picture);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return written;
}

TEST_F(Lab, Shots) {
    const std::string folder = Env("PELNOR_SHOTS");
    if (folder.empty()) {
        PELNOR_GTEST_NOT_THIS_RUN("PELNOR_SHOTS names no folder");
    }
    RECT main;
    GetWindowRect(P().Main(), &main);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(SaveScreen(main, folder + "\\startup.bmp"));
    P().SetText(Control::延迟, "100");
    P().SetChecked(false);
    P().SetRange(1, 12);
    P().Click(Control::搜索);
    // The English window's pictures are taken with an English LC_MESSAGES.
    const bool english = Env("LC_MESSAGES").starts_with("en");
    const std::string_view done =
        english ? catalogue::English.DoneAnswering.utf8.substr(0, 12) : std::string_view(Done);
    ASSERT_TRUE(P().WaitForSummary(done)) << P().Status();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(SaveScreen(main, folder + "\\sweep.bmp"));
    HWND about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RECT both;
    GetWindowRect(about, &both);
    UnionRect(&both, &both, &main);
    EXPECT_TRUE(SaveScreen(both, folder + "\\about.bmp"));
    PostMessageW(about, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); }, 3000));

    // The last three answering hosts and the silent one after them, swept
    // twice: between the sweeps the lab outside silences the first of them
    // and lets the silent one answer, when this program asks on its output.
    const int last = LabAnswering() + 1;
    P().SetRange(last - 3, last);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(done)) << P().Status();
    ASSERT_TRUE(AskLab("host del " + LabHost(last - 3)) && AskLab("host add " + LabHost(last)))
        << "the lab changed nothing";
    P().GiveFocus(P().Control(Control::列表));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(done)) << P().Status();
    // With the mouse on the status line, its tip names what changed.
    RECT status;
    GetWindowRect(P().Control(Control::在线主机数), &status);
    SetCursorPos((status.left + status.right) / 2, (status.top + status.bottom) / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    RECT shown = main;
    if (const HWND tip = P().FindOwn(TOOLTIPS_CLASSW, true); tip != nullptr) {
        RECT place;
        GetWindowRect(tip, &place);
        UnionRect(&shown, &shown, &place);
    }
    EXPECT_TRUE(SaveScreen(shown, folder + "\\again.bmp"));
}

}  // namespace
}  // namespace pelnor
