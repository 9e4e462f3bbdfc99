/*
 * Builds two short texts that describe the machine: the distribution with its kernel, and the web
 * engine's version. Nothing is cached, so each call asks the system again.
 */
#include <sys/utsname.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <string>

#include "platform/system_facts.hpp"

namespace tarnwick::platform {

namespace {

// PRETTY_NAME of os-release, without its quotes.
std::string distribution_name() {
  // The second file is also tried when the first exists but has no PRETTY_NAME line.
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      // "PRETTY_NAME=" is 12 characters long, so the value starts at index 12.
      std::string value = line.substr(12);
      // The length check comes first: a lone quote has size 1, and size() - 2 would wrap around.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return "Linux";
}

}  // namespace

std::string operating_system_description() {
  std::string text = distribution_name();
  utsname system{};
  // If uname fails, the distribution name stands alone.
  if (uname(&system) == 0)
    text += std::string(", ") + system.sysname + " " + system.release + " " + system.machine;
  return text;
}

std::string web_engine_description() {
  // These functions report the library loaded at run time, not the headers compiled against.
  return "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace tarnwick::platform
