// libcurl transport (Linux). TLS peer and host verification stay on; the protocols curl may
// speak, including on redirects, are limited to what the address policy allows.
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/http.hpp"

namespace tarnwick::platform {
namespace {

// curl_global_init has to run before any handle is made. call_once makes clients built on several
// threads at once wait until the first has finished it.
void init_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr const char* kStopped = "the update transfer was stopped: the launcher is closing";

// One transfer. A stop request ends it at once from the stopping thread: the progress
// callback refuses to go on, and the sockets are shut down so that a transfer waiting on a
// slow server wakes up now rather than at its next progress tick.
struct Easy {
  // Null when curl cannot make a handle; the constructor then sets nothing up and prepare reports
  // the failure.
  CURL* h = curl_easy_init();
  // curl writes its message here during the transfer, so the buffer has to live as long as the
  // handle. An empty first byte tells failure() that curl left no message.
  char error[CURL_ERROR_SIZE] = {};
  std::stop_token stop;
  // Guards sockets, which the transferring thread changes and the stopping thread walks.
  std::mutex mutex;
  std::vector<curl_socket_t> sockets;
  // Optional so that it can be registered after curl's options are set and taken away first in the
  // destructor.
  std::optional<std::stop_callback<std::function<void()>>> on_stop;

  explicit Easy(std::stop_token token) : stop(std::move(token)) {
    if (!h) return;
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Easy::open_socket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &Easy::close_socket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Easy::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // If the stop was requested before this point, emplace runs the callback right here, while the
    // list is still empty; prepare then refuses the transfer.
    on_stop.emplace(stop, std::function<void()>([this] {
                      std::lock_guard lock(mutex);
                      // Shut down, not closed: the descriptor stays curl's until close_socket, so
                      // its number cannot be reused while curl still works with it.
                      for (curl_socket_t s : sockets) ::shutdown(s, SHUT_RDWR);
                    }));
  }
  ~Easy() {
    // reset() waits for a callback already running on another thread. The cleanup comes second
    // because closing the remaining connections calls close_socket, which still needs the mutex
    // and the list.
    on_stop.reset();
    curl_easy_cleanup(h);
  }

  static curl_socket_t open_socket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* self = static_cast<Easy*>(user);
    std::lock_guard lock(self->mutex);
    // Checked under the lock the stop callback takes. A socket is either listed before the
    // callback walks the list, and so shut down, or the stop request is already visible here and
    // none is opened.
    if (self->stop.stop_requested()) return CURL_SOCKET_BAD;
    curl_socket_t s =
        ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s != CURL_SOCKET_BAD) self->sockets.push_back(s);
    return s;
  }
  static int close_socket(void* user, curl_socket_t s) {
    auto* self = static_cast<Easy*>(user);
    std::lock_guard lock(self->mutex);
    // Forgetting and closing happen under one lock; otherwise a stop in between could shut down an
    // unrelated file that had been given the same number.
    std::erase(self->sockets, s);
    return ::close(s);
  }
  static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Any value but 0 makes curl abort the transfer.
    return static_cast<Easy*>(user)->stop.stop_requested() ? 1 : 0;
  }
};

// Each request builds its own Easy, so requests share only policy_, which they read. A callback
// that refuses data reaches curl as a mere write error, so both methods look at the stop request
// first, then at the reason kept in their Sink, and at curl's code last.
class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpPolicy policy) : policy_(std::move(policy)) { init_curl(); }

  Result<HttpResponse> get(const std::string& url, size_t max_body) override {
    struct Sink {
      std::string body;
      size_t max;
      bool too_big = false;
    } sink{{}, max_body};
    Easy easy(policy_.stop);
    if (auto allowed = prepare(easy, url); !allowed)
      return Result<HttpResponse>::fail(allowed.error());
    // The unary plus turns the lambda into a plain function pointer; curl_easy_setopt is variadic
    // and would otherwise be handed the closure object. curl passes the piece's length in n, its
    // item size being 1.
    curl_easy_setopt(
        easy.h, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* user) -> size_t {
          auto* s = static_cast<Sink*>(user);
          // Counts the bytes that arrive, whatever length the server announced. With a limit of 10
          // and 8 bytes held, a piece of 2 still fits and a piece of 3 ends the transfer without
          // being stored.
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
    // A stop wins even over a transfer that completed, so a closing launcher does not act on the
    // answer.
    if (easy.stop.stop_requested()) return Result<HttpResponse>::fail(kStopped);
    if (sink.too_big)
      return Result<HttpResponse>::fail("the update feed answer is larger than " +
                                        std::to_string(max_body) + " bytes");
    if (rc != CURLE_OK) return Result<HttpResponse>::fail(failure(url, rc, easy));
    HttpResponse response;
    // An HTTP error such as 404 is not a curl failure here, so it is returned as a response and
    // the caller has to look at the status.
    curl_easy_getinfo(easy.h, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
    return Result<HttpResponse>::ok(std::move(response));
  }

  // Hands the body to the handler piece by piece without keeping it. on_start runs once, before
  // the first on_data, or after the transfer when the body was empty; a failure from either ends
  // the transfer and is returned as it stands.
  Status stream(const std::string& url, const StreamHandler& handler) override {
    struct Sink {
      CURL* h;
      const StreamHandler* handler;
      bool started = false;
      std::optional<Status> stopped{};
      Status start() {
        started = true;
        ResponseHead head;
        // curl reports -1 when the length is unknown, and content_length is then left untouched. A
        // known length of 0 is passed on.
        curl_off_t length = -1;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &head.status);
        curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) head.content_length = uint64_t(length);
        head.etag = header("ETag");
        head.last_modified = header("Last-Modified");
        head.content_range = header("Content-Range");
        return handler->on_start(head);
      }
      // Of the last answer only: a redirect's own headers are not the file's.
      std::string header(const char* name) const {
        // A missing header gives an empty string, just as one sent without a value does.
        curl_header* found = nullptr;
        if (curl_easy_header(h, name, 0, CURLH_HEADER, -1, &found) != CURLHE_OK) return {};
        return found->value;
      }
    };
    Easy easy(policy_.stop);
    if (auto allowed = prepare(easy, url); !allowed) return allowed;
    curl_slist* extra = nullptr;
    for (const auto& line : handler.request_headers) extra = curl_slist_append(extra, line.c_str());
    // curl keeps only the pointer to the list, so it has to outlive curl_easy_perform; this frees
    // it on every way out of the method.
    struct Headers {
      curl_slist* list;
      ~Headers() { curl_slist_free_all(list); }
    } headers{extra};
    if (extra) curl_easy_setopt(easy.h, CURLOPT_HTTPHEADER, extra);
    Sink sink{.h = easy.h, .handler = &handler};
    curl_easy_setopt(
        easy.h, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* user) -> size_t {
          auto* s = static_cast<Sink*>(user);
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
    if (easy.stop.stop_requested()) return Status::fail(kStopped);
    if (sink.stopped) return *sink.stopped;
    if (rc != CURLE_OK) return Status::fail(failure(url, rc, easy));
    if (!sink.started) return sink.start();  // an empty body still has a status to judge
    return ok_status();
  }

 private:
  // One list for the whole process, built at the first call and never freed; transfers on several
  // threads can share it because curl only reads it.
  static curl_slist* accept_json() {
    static curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    return headers;
  }

  // Everything both kinds of request have in common. The address is checked before curl is given
  // it, and nothing touches the network until the caller runs curl_easy_perform.
  Status prepare(Easy& easy, const std::string& url) {
    if (!easy.h) return Status::fail("the update request could not be prepared");
    if (easy.stop.stop_requested()) return Status::fail(kStopped);
    if (auto allowed = check_url_allowed(url, policy_.allow_loopback_http); !allowed)
      return allowed;
    const char* protocols = policy_.allow_loopback_http ? "http,https" : "https";
    curl_easy_setopt(easy.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.h, CURLOPT_ERRORBUFFER, easy.error);
    curl_easy_setopt(easy.h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy.h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy.h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy.h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host that was asked for; the peer check alone covers
    // only the chain of issuers.
    curl_easy_setopt(easy.h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.h, CURLOPT_USERAGENT, policy_.user_agent.c_str());
    curl_easy_setopt(easy.h, CURLOPT_CONNECTTIMEOUT, long(policy_.connect_timeout.count()));
    // A stall is less than one byte per second for the whole stall period.
    curl_easy_setopt(easy.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // No option limits the whole duration, so a slow download that keeps moving may take as long
    // as it needs.
    curl_easy_setopt(easy.h, CURLOPT_LOW_SPEED_TIME, long(policy_.stall_timeout.count()));
    // Loopback never goes through a proxy from the environment.
    curl_easy_setopt(easy.h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    return ok_status();
  }

  static std::string failure(const std::string& url, CURLcode rc, const Easy& easy) {
    // The buffer's text is about this very transfer; curl_easy_strerror only describes the code in
    // general.
    std::string detail = easy.error[0] ? easy.error : curl_easy_strerror(rc);
    return "the update request to " + url + " failed: " + detail;
  }

  HttpPolicy policy_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpPolicy& policy) {
  return std::make_unique<CurlHttpClient>(policy);
}

}  // namespace tarnwick::platform
