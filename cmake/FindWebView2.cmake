# The WebView2 SDK as scripts/bootstrap restores it from NuGet: the version pinned in
# scripts/nuget/webview2-sdk.csproj, under tools/nuget. Defines:
#   WebView2::Headers   (GLOBAL) include folder of WebView2.h; its WEBVIEW2_LOADER_DLL property
#                       is the x64 WebView2Loader.dll, which ships beside the executable
#   WebView2_VERSION, WebView2_FOUND
set(_wv2_project ${PROJECT_SOURCE_DIR}/scripts/nuget/webview2-sdk.csproj)
file(STRINGS ${_wv2_project} _wv2_reference REGEX "Include=\"Microsoft\\.Web\\.WebView2\"")
string(REGEX MATCH "Version=\"([^\"]+)\"" _wv2_match "${_wv2_reference}")
set(WebView2_VERSION ${CMAKE_MATCH_1})
set(_wv2_native ${PROJECT_SOURCE_DIR}/tools/nuget/microsoft.web.webview2/${WebView2_VERSION}/build/native)

# The SDK lives outside the mingw sysroot, so the cross-build's root path must not apply.
find_path(WebView2_INCLUDE_DIR WebView2.h PATHS ${_wv2_native}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(WebView2_LOADER_DLL WebView2Loader.dll PATHS ${_wv2_native}/x64 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(WebView2 REQUIRED_VARS WebView2_INCLUDE_DIR WebView2_LOADER_DLL
                                  VERSION_VAR WebView2_VERSION NAME_MISMATCHED)

if(WebView2_FOUND AND NOT TARGET WebView2::Headers)
  # WebView2.h includes "EventToken.h"; mingw-w64 spells that header eventtoken.h, and the
  # file system here tells the two apart.
  set(_wv2_shim ${CMAKE_BINARY_DIR}/webview2-mingw)
  file(WRITE ${_wv2_shim}/EventToken.h "#include <eventtoken.h>\n")
  add_library(WebView2::Headers INTERFACE IMPORTED GLOBAL)
  # SYSTEM: the SDK's own header is not ours to keep free of warnings.
  set_target_properties(WebView2::Headers PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${WebView2_INCLUDE_DIR};${_wv2_shim}"
    INTERFACE_INCLUDE_DIRECTORIES "${WebView2_INCLUDE_DIR};${_wv2_shim}"
    WEBVIEW2_LOADER_DLL ${WebView2_LOADER_DLL})
endif()
