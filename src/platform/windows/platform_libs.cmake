# System libraries of the Win32 backend (included by the platform folder's CMakeLists).
set(backend_libs crypt32 shell32 ole32 oleaut32 uuid user32 gdi32 dwmapi advapi32 shlwapi)
