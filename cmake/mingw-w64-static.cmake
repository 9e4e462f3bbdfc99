# Read right after project() in the Windows cross-build (see mingw-w64.cmake): the
# executables are linked statically, so find_library must prefer a library's static
# archive to its DLL import library.
set(CMAKE_FIND_LIBRARY_SUFFIXES ".a" ".dll.a")
