// The main of each program that drives pelnor.exe through driven_program.h:
// the window tests (tests/windows), the documentation's pictures
// (scripts/screenshots) and the timed sweeps (bench/win32).
//
// The Linux side (tests/ui/win32_window_lab_test.cpp, bench/wine_window.cpp)
// runs it under wine on Xvfb inside the lab's scan namespace. It says "ready",
// then waits for "go" on standard input while the Linux side checks where
// wine's processes live. PELNOR_PROGRAM is the program's path,
// PELNOR_LAB_NETWORK the first three parts of the lab's host addresses and
// PELNOR_LAB_ANSWERING how many of them answer, from .1 on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16] = {};
    if (std::fgets(line, sizeof line, stdin) == nullptr || std::strncmp(line, "go", 2) != 0) {
        return 2;
    }
    return RUN_ALL_TESTS();
}
