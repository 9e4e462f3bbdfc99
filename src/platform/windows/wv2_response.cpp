/*
 * Pure text helpers that turn a request address into a path, and an answer into its reason phrase
 * and header block.
 */
#include "platform/windows/wv2_response.hpp"

namespace tarnwick::platform {

std::optional<std::string> path_on_origin(const std::string& url, const std::string& origin) {
  // The slash belongs to the prefix, so a host that merely begins with the origin's text does not
  // match, nor does the bare origin.
  const std::string prefix = origin + "/";
  if (!url.starts_with(prefix)) return std::nullopt;
  return url.substr(prefix.size());
}

std::string reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "Error";
  }
}

std::string response_headers(const SchemeResponse& answer) {
  std::string headers = "Content-Type: " + answer.mime_type;
  for (const auto& [name, value] : answer.headers) headers += "\r\n" + name + ": " + value;
  return headers;
}

}  // namespace tarnwick::platform
