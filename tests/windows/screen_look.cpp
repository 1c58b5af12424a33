#include "tests/windows/screen_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

#include "testbed/win32/driven_program.h"

namespace pelnor {

std::vector<std::uint32_t> OnScreen(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::vector<std::uint32_t> SettledOnScreen(HWND control) {
    std::vector<std::uint32_t> last;
    WaitFor(
        [&] {
            std::vector<std::uint32_t> now = OnScreen(control);
            const bool settled = now == last;
            last = std::move(now);
            return settled;
        },
        3000);
    return last;
}

std::string DifferingPixels(HWND control, const std::vector<std::uint32_t>& one,
                            const std::vector<std::uint32_t>& other) {
    RECT place;
    GetWindowRect(control, &place);
    const int width = std::max(1, static_cast<int>(place.right - place.left));
    int count = 0;
    RECT box{width, INT_MAX, -1, -1};
    for (std::size_t i = 0; i < std::min(one.size(), other.size()); ++i) {
        if (one[i] != other[i]) {
            const int x = static_cast<int>(i) % width;
            const int y = static_cast<int>(i) / width;
            ++count;
            box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                   std::max<LONG>(box.right, x), std::max<LONG>(box.bottom, y)};
        }
    }
    return std::to_string(count) + " pixels differ, x " + std::to_string(box.left) + ".." +
           std::to_string(box.right) + ", y " + std::to_string(box.top) + ".." +
           std::to_string(box.bottom);
}

}  // namespace pelnor
