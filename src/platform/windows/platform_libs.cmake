# System libraries of the Win32 backend (included by the platform folder's CMakeLists).
set(backend_libs crypt32 shell32 ole32 oleaut32 uuid user32 gdi32 dwmapi advapi32 shlwapi)

# The settings store's own test of DPAPI sits with the backend it checks; the store's
# library is defined later in the tree, so the link is added once the folder is done.
function(tarnwick_windows_backend_tests)
  if(TARGET tarnwick_platform_test)
    target_link_libraries(tarnwick_platform_test PRIVATE tarnwick_settings)
  endif()
endfunction()
cmake_language(DEFER CALL tarnwick_windows_backend_tests)
