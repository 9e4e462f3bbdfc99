// libcurl transport (Linux). TLS peer and host verification stay on; the protocols curl may
// speak, including on redirects, are limited to what the address policy allows.
#ifndef _WIN32

#include <curl/curl.h>

#include <mutex>

#include "update/http.hpp"

namespace tarnwick::update {
namespace {

// curl's global setup must come before any handle is made and is not repeated for further clients;
// call_once also covers clients created on several threads at once.
void init_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Ties the handle and its error buffer together, because curl writes into the buffer for as long
// as the handle uses it. Pass it by reference: a copy would free the same handle twice.
struct Easy {
  CURL* h = curl_easy_init();
  char error[CURL_ERROR_SIZE] = {};
  ~Easy() { curl_easy_cleanup(h); }
};

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpPolicy policy) : policy_(std::move(policy)) { init_curl(); }

  // Collects the whole answer in memory, up to max_body bytes. The HTTP status is handed back
  // unjudged, so a 404 is a successful result here.
  Result<HttpResponse> get(const std::string& url, size_t max_body) override {
    struct Sink {
      std::string body;
      size_t max;
      bool too_big = false;
    } sink{{}, max_body};
    Easy easy;
    if (auto allowed = prepare(easy, url); !allowed) return Result<HttpResponse>::fail(allowed.error());
    curl_easy_setopt(easy.h, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* user) -> size_t {
      auto* s = static_cast<Sink*>(user);
      // Tested before appending, so the body never exceeds the limit. With a limit of 10 and 8
      // bytes held, a chunk of 2 is accepted and a chunk of 3 ends the transfer.
      if (s->body.size() + n > s->max) {
        s->too_big = true;
        return CURL_WRITEFUNC_ERROR;
      }
      s->body.append(data, n);
      return n;
    });
    curl_easy_setopt(easy.h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy.h, CURLOPT_HTTPHEADER, accept_json());
    CURLcode rc = curl_easy_perform(easy.h);
    // Comes before the test of rc, because stopping from the callback also makes curl report a
    // write error, which would hide the real reason.
    if (sink.too_big) return Result<HttpResponse>::fail("the update feed answer is larger than " + std::to_string(max_body) + " bytes");
    if (rc != CURLE_OK) return Result<HttpResponse>::fail(failure(url, rc, easy));
    HttpResponse response;
    curl_easy_getinfo(easy.h, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
    return Result<HttpResponse>::ok(std::move(response));
  }

  // Passes the body on piece by piece without keeping it. on_start runs once before the first
  // piece, and a failure from either handler ends the transfer and is returned as it is.
  Status stream(const std::string& url, const StreamHandler& handler) override {
    struct Sink {
      CURL* h;
      const StreamHandler* handler;
      bool started = false;
      // Holds the handler's own error, since the callback can only tell curl to stop.
      std::optional<Status> stopped;
      Status start() {
        started = true;
        long status = 0;
        // curl gives -1 when the server names no length, which becomes an empty optional; a length
        // of 0 is passed on as 0.
        curl_off_t length = -1;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return handler->on_start(status, length >= 0 ? std::optional<uint64_t>(uint64_t(length)) : std::nullopt);
      }
    };
    Easy easy;
    if (auto allowed = prepare(easy, url); !allowed) return allowed;
    Sink sink{easy.h, &handler};
    curl_easy_setopt(easy.h, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* user) -> size_t {
      auto* s = static_cast<Sink*>(user);
      // By the first body byte the headers have been read, so status and length are available and
      // a bad status is refused before any data is handed over.
      if (!s->started) {
        if (auto st = s->start(); !st) {
          s->stopped = st;
          return CURL_WRITEFUNC_ERROR;
        }
      }
      if (auto st = s->handler->on_data(std::string_view(data, n)); !st) {
        s->stopped = st;
        return CURL_WRITEFUNC_ERROR;
      }
      return n;
    });
    curl_easy_setopt(easy.h, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = curl_easy_perform(easy.h);
    // The handler's reason takes precedence over curl's general write error.
    if (sink.stopped) return *sink.stopped;
    if (rc != CURLE_OK) return Status::fail(failure(url, rc, easy));
    if (!sink.started) return sink.start();  // an empty body still has a status to judge
    return ok_status();
  }

 private:
  // One list is built on first use and kept for the life of the process, because curl does not
  // copy it and reads it during the transfer.
  static curl_slist* accept_json() {
    static curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    return headers;
  }

  // Sets the options both kinds of request share; nothing may be sent if it fails. It also catches
  // a handle that could not be created.
  Status prepare(Easy& easy, const std::string& url) {
    if (!easy.h) return Status::fail("the update request could not be prepared");
    if (auto allowed = check_url_allowed(url, policy_.allow_loopback_http); !allowed) return allowed;
    // The address check sees only the first URL. Giving curl the same protocols for redirects
    // means an https-only policy also holds for the addresses it is sent on to.
    const char* protocols = policy_.allow_loopback_http ? "http,https" : "https";
    curl_easy_setopt(easy.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.h, CURLOPT_ERRORBUFFER, easy.error);
    curl_easy_setopt(easy.h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy.h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy.h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy.h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(easy.h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(easy.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.h, CURLOPT_USERAGENT, policy_.user_agent.c_str());
    // Passed on as a plain number, which curl reads as seconds. It limits connecting only, so a
    // long download is ended by the stall rule and not by its total time.
    curl_easy_setopt(easy.h, CURLOPT_CONNECTTIMEOUT, long(policy_.connect_timeout.count()));
    // A stall is less than one byte per second for the whole stall period.
    curl_easy_setopt(easy.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy.h, CURLOPT_LOW_SPEED_TIME, long(policy_.stall_timeout.count()));
    // Loopback never goes through a proxy from the environment.
    curl_easy_setopt(easy.h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    return ok_status();
  }

  // Prefers the detailed text curl left in the buffer; when that is empty, the general text for
  // the code is used.
  static std::string failure(const std::string& url, CURLcode rc, const Easy& easy) {
    std::string detail = easy.error[0] ? easy.error : curl_easy_strerror(rc);
    return "the update request to " + url + " failed: " + detail;
  }

  HttpPolicy policy_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpPolicy& policy) {
  return std::make_unique<CurlHttpClient>(policy);
}

}  // namespace tarnwick::update

#endif
