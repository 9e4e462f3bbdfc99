#pragma once
// The set of host operations the interface may call. Everything not listed is refused
// before it runs, whether or not a command of that name exists. The launcher's set is
// generated from the permissions commands.json grants.

#include <set>
#include <string>
#include <string_view>

namespace tarnwick {

struct PermissionSet {
  std::string id;
  std::string window;  // the window it applies to
  std::set<std::string, std::less<>> allowed;

  bool allows(std::string_view command) const { return allowed.find(command) != allowed.end(); }
};

// "tarnwick-launcher", for the window "main": every command whose permission it grants.
const PermissionSet& launcher_permissions();

}  // namespace tarnwick
