#pragma once
// The user's own folders as the shell knows them, whatever the environment variables say.

#include <optional>
#include <string>

namespace tarnwick::platform::win32 {

// The user's local (not roaming) application data folder, "C:\Users\<name>\AppData\Local";
// nothing when the shell has none for this session.
std::optional<std::string> local_app_data_folder();

}  // namespace tarnwick::platform::win32
