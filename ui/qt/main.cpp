#include "probe/echo_probe.h"
#include "ui/qt/start_program.h"

int main(int argc, char** argv) {
    // Before any thread exists: threads inherit the effective set.
    pelnor::DropEffectiveNetRaw();
    return pelnor::StartProgram(argc, argv);
}
