# Cross-build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model, for
# std::thread and std::mutex). Executables are linked statically so they run alone,
# on Windows and under wine, without the toolchain's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNWICK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW}-windres)

# Libraries and packages come from the mingw sysroot and from the folder where the
# Windows build of GoogleTest and the header-only libraries are staged (mk/windows.mk).
set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW})
if(DEFINED TARNWICK_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TARNWICK_WINDOWS_DEPS})
  # What /usr/include is to the Linux build: header-only libraries every module may include.
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${TARNWICK_WINDOWS_DEPS}/include)
endif()
# pkg-config must describe Windows libraries, never the build machine's own.
set(ENV{PKG_CONFIG_LIBDIR} "${TARNWICK_WINDOWS_DEPS}/lib/pkgconfig:/usr/${TARNWICK_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static.cmake)

# Windows 10 APIs; tests (and test discovery) run under wine.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
find_program(TARNWICK_WINE NAMES wine wine64)
if(TARNWICK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_WINE})
endif()

# Test lists are read when the tests run (under wine, in the suite's own prefix), not
# while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
