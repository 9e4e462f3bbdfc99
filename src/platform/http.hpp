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

struct StreamHandler {
  // Called once, before any body byte, with the final status and the announced length.
  std::function<Status(long status, std::optional<uint64_t> content_length)> on_start;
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
