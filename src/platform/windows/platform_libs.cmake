# System libraries of the Win32 backend (included by the platform folder's CMakeLists).
set(backend_libs crypt32 shell32 ole32 oleaut32 uuid user32 gdi32 dwmapi advapi32 shlwapi winhttp)

# With the WebView2 SDK (restored by scripts/bootstrap where dotnet exists) the window is
# wv2_window.cpp; without it, win32_window_unavailable.cpp.
find_package(WebView2 QUIET)
if(WebView2_FOUND)
  list(APPEND backend_libs WebView2::Headers)
  # The window is written against the SDK's documentation only (no runtime runs here), so the
  # compiler's warnings are errors in it.
  set(window_sources ${CMAKE_CURRENT_LIST_DIR}/wv2_window.cpp ${CMAKE_CURRENT_LIST_DIR}/win32_notice_window.cpp)
  set_source_files_properties(${window_sources} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Werror")
  # Developer builds keep the web view's developer tools; the release presets (Release) do not.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    set_source_files_properties(${window_sources} PROPERTIES COMPILE_DEFINITIONS TARNWICK_WEBVIEW_DEVELOPER)
  endif()
else()
  message(NOTICE "Windows build without the WebView2 SDK (no dotnet to restore it): the launcher gets the stand-in window that says it has no web view")
endif()

# The settings store's own test of DPAPI sits with the backend it checks; the store's
# library is defined later in the tree, so the link is added once the folder is done.
function(tarnwick_windows_backend_tests)
  if(TARGET tarnwick_platform_test)
    target_link_libraries(tarnwick_platform_test PRIVATE tarnwick_settings)
  endif()
endfunction()
cmake_language(DEFER CALL tarnwick_windows_backend_tests)
