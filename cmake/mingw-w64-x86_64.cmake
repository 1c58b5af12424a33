# 64-bit Windows with Debian's MinGW-w64 cross compiler (posix thread model, so
# std::thread works). Everything is linked statically: the .exe files need no
# DLL beside them, only what every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# CTest and test discovery run the .exe files through wine, in one prefix.
set(PELNOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh
    ${PELNOR_WINE_PREFIX})

# MinGW's GCC 12 warns wrongly about inlined std::string assignments
# (GCC bug 105329). The lean windows.h leaves out the old winsock.h, so that
# winsock2.h may come in any order, and defines no min and max macros.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict -DWIN32_LEAN_AND_MEAN -DNOMINMAX")
