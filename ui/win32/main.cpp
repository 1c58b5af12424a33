#include <windows.h>

#include "ui/win32/start_program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return pelnor::win32::StartProgram();
}
