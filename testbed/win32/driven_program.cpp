#include "testbed/win32/driven_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace pelnor {

std::string U(std::wstring_view wide) {
    return WideToUtf8(wide);
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string LabHost(int lastPart) {
    return Env("PELNOR_LAB_NETWORK") + "." + std::to_string(lastPart);
}

int LabAnswering() {
    return std::atoi(Env("PELNOR_LAB_ANSWERING").c_str());
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 10000, &result);
    return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    Send(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

std::string NameOf(HWND control) {
    const HWND window = GetAncestor(control, GA_ROOT);
    for (const layout::WindowSpec* spec : {&layout::MainWindow, &layout::AboutWindow}) {
        if (ClassOf(window) == Utf8ToWide(spec->className)) {
            return std::string(win32::DescribedName(window, *spec, control));
        }
    }
    return {};
}

void Keys(std::initializer_list<WORD> held, WORD key) {
    std::vector<INPUT> inputs;
    const auto add = [&](WORD virtualKey, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD modifier : held) {
        add(modifier, false);
    }
    add(key, false);
    add(key, true);
    for (auto at = std::rbegin(held); at != std::rend(held); ++at) {
        add(*at, true);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void ChooseFromListMenu(const Program& program, layout::ListCommand command) {
    const std::string_view text = layout::HostListMenu[static_cast<std::size_t>(command)].text;
    Keys({VK_SHIFT}, VK_F10);
    ASSERT_TRUE(WaitFor(
        [&] {
            const HWND menu = program.FindOwn(L"#32768");
            return menu != nullptr && IsWindowVisible(menu);
        },
        5000))
        << "no menu for " << text;
    Keys({}, static_cast<WORD>(text[text.find('&') + 1]));
}

bool AskLab(const std::string& request) {
    std::printf("lab-link %s\n", request.c_str());
    std::fflush(stdout);
    char line[64] = {};
    return std::fgets(line, sizeof line, stdin) != nullptr && std::strncmp(line, "done", 4) == 0;
}

}  // namespace pelnor
