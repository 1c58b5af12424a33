#include "ui/qt/start_program.h"

int main(int argc, char** argv) {
    return pelnor::StartProgram(argc, argv);
}
