// Pictures for the documentation, taken only when PELNOR_SHOTS names the
// folder (scripts/screenshots.sh): after start-up, after a sweep, with About.
#include <cstdio>
#include <string>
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
    ASSERT_TRUE(P().WaitForSummary(english ? catalogue::English.DoneAnswering.utf8.substr(0, 12)
                                           : std::string_view(Done)))
        << P().Status();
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
}

}  // namespace
}  // namespace pelnor
