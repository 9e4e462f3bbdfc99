# One static library per source folder, built from its *.cpp files, with the folder's
# *_test.cpp files linked into one GoogleTest executable run by CTest.
#
#   tarnwick_module(NAME <target> [DIR <folder>] [EXTRA_DIRS <folders...>]
#                   [DEPS <targets...>] [TEST_DEPS <targets...>] [SUITE <suite>])
#
# EXTRA_DIRS adds the sources and tests of further folders (a platform backend) to the
# same library and test executable, whose tests carry the CTest label <target>. The test
# program belongs to a suite of `make test` (`host` unless SUITE names another), and the
# target tarnwick_<suite>_tests builds the suite's programs, so a new folder's tests are built
# and run without being listed anywhere.
#
# The layers are kept by the include path, not by review. Includes are written from src/
# ("bridge/command.hpp"), but no target sees src/ itself: each module publishes a folder of
# the build tree, include/<target>/<folder>/, holding links to its folder's own top-level
# headers and nothing else (not its subfolders, not another folder's). A module and its
# tests see their whole folder (backends, testing/) and the published headers of the
# modules they link, so including a folder that is not linked fails to compile.
find_package(GTest REQUIRED)
include(GoogleTest)
include(TarnwickWarnings)

# Publishes `headers` (files of src/<folder>) as <folder>/<name> under a fresh include/<target>
# folder of the build tree, and gives that folder to `target` as its interface.
function(tarnwick_publish_headers target folder)
  set(published ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${published})
  file(MAKE_DIRECTORY ${published}/${folder})
  foreach(header ${ARGN})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${published}/${folder}/${name} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${published})
  else()
    target_include_directories(${target} PUBLIC ${published})
  endif()
endfunction()

# What a module's own sources and tests see of their folder: all of it, subfolders included.
function(tarnwick_see_own_folder target folder dir)
  set(own ${PROJECT_BINARY_DIR}/include/${target}.own)
  if(NOT EXISTS ${own}/${folder})
    file(MAKE_DIRECTORY ${own})
    file(CREATE_LINK ${dir} ${own}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} BEFORE PRIVATE ${own})
endfunction()

# The host tests' shared helpers (a loopback server, a child process, "eventually"), which
# every test program may use and no library may.
function(tarnwick_test_helpers)
  if(TARGET tarnwick_test_helpers)
    return()
  endif()
  add_library(tarnwick_test_helpers INTERFACE)
  file(GLOB helpers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/lib/testing/*.hpp)
  tarnwick_publish_headers(tarnwick_test_helpers lib/testing ${helpers})
endfunction()

# Adds a test program to the target that builds its suite.
function(tarnwick_suite_member program suite)
  if(NOT TARGET tarnwick_${suite}_tests)
    add_custom_target(tarnwick_${suite}_tests)
  endif()
  add_dependencies(tarnwick_${suite}_tests ${program})
endfunction()

function(tarnwick_module)
  cmake_parse_arguments(M "" "NAME;DIR;SUITE" "EXTRA_DIRS;DEPS;TEST_DEPS" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT M_SUITE)
    set(M_SUITE host)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${M_DIR})
  set(sources)
  set(tests)
  foreach(dir ${M_DIR} ${M_EXTRA_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB dir_tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    if(dir_tests)
      list(REMOVE_ITEM dir_sources ${dir_tests})
    endif()
    list(APPEND sources ${dir_sources})
    list(APPEND tests ${dir_tests})
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS ${M_DIR}/*.hpp)
  add_library(${M_NAME} STATIC ${sources})
  tarnwick_publish_headers(${M_NAME} ${folder} ${headers})
  tarnwick_see_own_folder(${M_NAME} ${folder} ${M_DIR})
  tarnwick_warnings(${M_NAME})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  if(BUILD_TESTING AND tests)
    tarnwick_test_helpers()
    add_executable(${M_NAME}_test ${tests})
    tarnwick_see_own_folder(${M_NAME}_test ${folder} ${M_DIR})
    tarnwick_warnings(${M_NAME}_test)
    target_link_libraries(${M_NAME}_test PRIVATE ${M_NAME} ${M_TEST_DEPS} tarnwick_test_helpers
                          GTest::gtest_main GTest::gmock)
    tarnwick_suite_member(${M_NAME}_test ${M_SUITE})
    gtest_discover_tests(${M_NAME}_test DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${M_NAME}
                 ENVIRONMENT "TARNWICK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARNWICK_BUILD_DIR=${PROJECT_BINARY_DIR}")
  endif()
endfunction()
