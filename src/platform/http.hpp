#pragma once
// HTTP as the updater uses it: a small GET for the feed and a streamed GET for packages.
// libcurl backs it on Linux (linux/curl_http.cpp), WinHTTP on Windows (windows/winhttp_http.cpp).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace tarnwick::platform {

struct HttpPolicy {
  // Plain http is accepted only towards loopback, and only in development builds.
  bool allow_loopback_http = false;
  std::chrono::seconds connect_timeout{30};
  // A transfer that receives nothing for this long is ended.
  std::chrono::seconds stall_timeout{30};
  std::string user_agent = "Tarnwick";
  // Once stopped (the window closed), a transfer in progress ends at once and fails, and
  // none starts.
  std::stop_token stop;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// What a streamed answer says about its body before the first byte of it.
struct ResponseHead {
  long status = 0;
  std::optional<uint64_t> content_length;
  // Empty when the answer has none. The validators let a later request resume the same file.
  std::string etag, last_modified, content_range;
};

struct StreamHandler {
  // Sent with the request, each a whole "Name: value" line (a resumed download's Range).
  std::vector<std::string> request_headers;
  // Called once, before any body byte, with the final answer's head.
  std::function<Status(const ResponseHead& head)> on_start;
  // A failed Status ends the transfer; its message becomes the transfer's outcome.
  std::function<Status(std::string_view chunk)> on_data;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual Result<HttpResponse> get(const std::string& url, size_t max_body) = 0;
  virtual Status stream(const std::string& url, const StreamHandler& handler) = 0;
};

std::unique_ptr<HttpClient> make_http_client(const HttpPolicy& policy);

// https anywhere; http only to 127.0.0.0/8, localhost or [::1] when allowed. Nothing else.
Status check_url_allowed(std::string_view url, bool allow_loopback_http);

}  // namespace tarnwick::platform
