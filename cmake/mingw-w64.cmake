# Cross-builds for 64-bit Windows with Debian's MinGW-w64 and runs what it builds under Wine.
# The posix thread model is needed: the win32 one has no std::mutex, which GoogleTest uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELVOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELVOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELVOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELVOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELVOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable each: no MinGW runtime DLLs to put beside them under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(PELVOR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PELVOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELVOR_WINE})
endif()

# Wine shows the build machine's root folder as drive Z:, so a test finds the source tree there.
set(PELVOR_HOST_ROOT "Z:")
# The build machine's GoogleTest libraries cannot link into Windows programs; build it from source.
set(PELVOR_GTEST_SOURCE_DIR /usr/src/googletest)
