# System libraries of the Win32 backend (included by the platform folder's CMakeLists).
set(backend_libs crypt32 shell32 ole32 oleaut32 uuid user32 gdi32 dwmapi advapi32 shlwapi winhttp)

# With the WebView2 SDK (restored by scripts/bootstrap where dotnet exists) the window is
# wv2_window.cpp; without it, win32_window_unavailable.cpp.
find_package(WebView2 QUIET)
if(WebView2_FOUND)
  list(APPEND backend_libs WebView2::Headers)
  set(window_sources ${CMAKE_CURRENT_LIST_DIR}/wv2_window.cpp ${CMAKE_CURRENT_LIST_DIR}/win32_notice_window.cpp)
  # Developer builds keep the web view's developer tools; the release presets (Release) do not.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    set_source_files_properties(${window_sources} PROPERTIES COMPILE_DEFINITIONS TARNWICK_WEBVIEW_DEVELOPER)
  endif()
else()
  message(NOTICE "Windows build without the WebView2 SDK (no dotnet to restore it): the launcher gets the stand-in window that says it has no web view")
endif()

# Defined once the platform library exists (this file is read before the folder defines it).
function(tarnwick_windows_backend_tests)
  # The WebView2 window driven under wine against the fake runtime of testing/ (no WebView2
  # runtime runs there). The fake's COM bases are generated from the SDK's own header.
  if(BUILD_TESTING AND WebView2_FOUND)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(fake_dir ${PROJECT_SOURCE_DIR}/src/platform/windows/testing)
    set(stubs ${CMAKE_BINARY_DIR}/webview2-fake/webview2_stubs.hpp)
    set(stubbed ICoreWebView2Environment ICoreWebView2Controller2 ICoreWebView2_19
        ICoreWebView2Settings9 ICoreWebView2WebResourceRequestedEventArgs
        ICoreWebView2WebResourceRequest ICoreWebView2WebResourceResponse
        ICoreWebView2WebMessageReceivedEventArgs ICoreWebView2NewWindowRequestedEventArgs
        ICoreWebView2NavigationStartingEventArgs ICoreWebView2NavigationCompletedEventArgs
        ICoreWebView2ProcessFailedEventArgs ICoreWebView2DOMContentLoadedEventArgs)
    add_custom_command(OUTPUT ${stubs}
      COMMAND Python3::Interpreter ${fake_dir}/generate_stubs.py ${WebView2_INCLUDE_DIR}/WebView2.h ${stubs} ${stubbed}
      DEPENDS ${fake_dir}/generate_stubs.py ${WebView2_INCLUDE_DIR}/WebView2.h
      COMMENT "The fake WebView2 runtime's E_NOTIMPL bases")
    file(GLOB fake_sources CONFIGURE_DEPENDS ${fake_dir}/*.cpp)
    add_executable(tarnwick_webview2_test ${fake_sources} ${stubs})
    target_include_directories(tarnwick_webview2_test SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/webview2-fake)
    tarnwick_see_own_folder(tarnwick_webview2_test platform ${PROJECT_SOURCE_DIR}/src/platform)
    tarnwick_warnings(tarnwick_webview2_test)
    target_link_libraries(tarnwick_webview2_test PRIVATE tarnwick_platform GTest::gtest_main)
  endif()
endfunction()
cmake_language(DEFER CALL tarnwick_windows_backend_tests)
