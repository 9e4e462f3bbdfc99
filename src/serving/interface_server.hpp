#pragma once
// Serves the packed interface on the internal scheme: the right MIME type for every file
// and the content security policy on the entry page.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "serving/packed_files.hpp"
#include "platform/window.hpp"

namespace tarnwick {

std::string mime_type_for(std::string_view path);

class InterfaceServer {
 public:
  InterfaceServer(std::span<const PackedFile> files, std::string entry_page, std::string csp);
  // `path` as the window passes it: percent-encoded, without the leading slash; empty
  // means the entry page.
  platform::SchemeResponse serve(const std::string& path) const;
  std::size_t file_count() const { return files_.size(); }

 private:
  std::map<std::string, const PackedFile*, std::less<>> files_;
  std::string entry_page_;
  std::string csp_;
};

}  // namespace tarnwick
