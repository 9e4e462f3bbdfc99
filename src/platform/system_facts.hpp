#pragma once
// The machine as a support request needs to know it: the system and the web view's engine,
// each as one line of text.

#include <string>

namespace tarnwick::platform {

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64"; "Windows 10.0.22631 x64".
std::string operating_system_description();

// "WebKitGTK 2.50.6"; "WebView2 131.0.2903.70".
std::string web_engine_description();

}  // namespace tarnwick::platform
