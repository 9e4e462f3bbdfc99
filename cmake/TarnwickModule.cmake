# One static library per source folder, built from its *.cpp files, with the folder's
# *_test.cpp files linked into one GoogleTest executable run by CTest.
#
#   tarnwick_module(NAME <target> [DIR <folder>] [EXTRA_DIRS <folders...>]
#                   [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# EXTRA_DIRS adds the sources and tests of further folders (a platform backend) to the
# same library and test executable.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tarnwick_module)
  cmake_parse_arguments(M "" "NAME;DIR" "EXTRA_DIRS;DEPS;TEST_DEPS" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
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
  add_library(${M_NAME} STATIC ${sources})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  if(BUILD_TESTING AND tests)
    add_executable(${M_NAME}_test ${tests})
    target_link_libraries(${M_NAME}_test PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gtest_main GTest::gmock)
    if(TARGET tarnwick_testing)
      target_link_libraries(${M_NAME}_test PRIVATE tarnwick_testing)
    endif()
    gtest_discover_tests(${M_NAME}_test DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${M_NAME}
                 ENVIRONMENT "TARNWICK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARNWICK_BUILD_DIR=${PROJECT_BINARY_DIR}")
  endif()
endfunction()
