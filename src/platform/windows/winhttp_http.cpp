// WinHTTP transport (Windows). Certificate checks are WinHTTP's defaults and are never relaxed;
// a redirect from https to http is refused, as WinHTTP does by default.
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdlib>
#include <stop_token>
#include <vector>

#include "platform/http.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

constexpr const char* kStopped = "the update transfer was stopped: the launcher is closing";

// Closing may come from another thread (a stop request): a call blocked on the handle then
// fails at once, and later ones find no handle.
class Handle {
 public:
  explicit Handle(HINTERNET h = nullptr) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return h_.load(); }
  explicit operator bool() const { return h_.load() != nullptr; }
  void close() {
    // The exchange hands the handle to one caller only, so a stop request and the destructor
    // cannot both close it.
    if (HINTERNET h = h_.exchange(nullptr)) WinHttpCloseHandle(h);
  }

 private:
  std::atomic<HINTERNET> h_;
};

class WinHttpClient final : public HttpClient {
 public:
  explicit WinHttpClient(HttpPolicy policy) : policy_(std::move(policy)) {}

  // Collects a whole answer in memory by running transfer with handlers of its own. The HTTP
  // status is passed on, not judged: a 404 with a readable body is still an ok result.
  Result<HttpResponse> get(const std::string& url, size_t max_body) override {
    HttpResponse response;
    StreamHandler handler;
    handler.on_start = [&](const ResponseHead& head) {
      response.status = head.status;
      return ok_status();
    };
    handler.on_data = [&](std::string_view chunk) {
      // Checked before appending, so the body never exceeds the limit: with max_body 100 and 60
      // bytes held, a chunk of 40 is taken and one of 41 ends the transfer.
      if (response.body.size() + chunk.size() > max_body)
        return Status::fail("the update feed answer is larger than " + std::to_string(max_body) +
                            " bytes");
      response.body.append(chunk);
      return ok_status();
    };
    if (auto done = transfer(url, handler, L"Accept: application/json"); !done)
      return Result<HttpResponse>::fail(done.error());
    return Result<HttpResponse>::ok(std::move(response));
  }

  Status stream(const std::string& url, const StreamHandler& handler) override {
    std::wstring lines;
    for (const auto& line : handler.request_headers) {
      auto wide = win32::widen(line);
      if (!wide) return Status::fail("an update request header is not valid UTF-8");
      // WinHTTP takes the extra headers as one block with CRLF between lines. The block is a local
      // that outlives the transfer call, which only gets a pointer to it.
      lines += *wide + L"\r\n";
    }
    return transfer(url, handler, lines.empty() ? nullptr : lines.c_str());
  }

 private:
  Status transfer(const std::string& url, const StreamHandler& handler, const wchar_t* headers) {
    if (policy_.stop.stop_requested()) return Status::fail(kStopped);
    Status done = transfer_once(url, handler, headers);
    // A stop closes the handles, and the blocked call then fails with some handle error. Checking
    // again here replaces that with the stop message, even if the transfer had just finished.
    return policy_.stop.stop_requested() ? Status::fail(kStopped) : done;
  }

  // Runs one GET from start to end on the calling thread: check the address, split it, open
  // session, connection and request, send, then pass the head and the chunks to the handler. Each
  // request opens its own session, so nothing carries over between transfers.
  Status transfer_once(const std::string& url, const StreamHandler& handler,
                       const wchar_t* headers) {
    if (auto allowed = check_url_allowed(url, policy_.allow_loopback_http); !allowed)
      return allowed;
    auto fail = [&](const char* step) {
      // WinHTTP's own codes, such as 12002 for a time-out, have their texts in winhttp.dll and not
      // in the system table, hence the module.
      return Status::fail("the update request to " + url + " failed (" + step + "): " +
                          win32::describe_error(GetLastError(), GetModuleHandleW(L"winhttp.dll")));
    };
    auto wide_url = win32::widen(url);
    if (!wide_url) return Status::fail("the update address is not valid UTF-8");

    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point into the given text instead
    // of copying. The parts are not null-terminated, so they are copied below by length while
    // wide_url is alive.
    parts.dwHostNameLength = DWORD(-1);
    parts.dwUrlPathLength = DWORD(-1);
    parts.dwExtraInfoLength = DWORD(-1);
    parts.dwSchemeLength = DWORD(-1);
    if (!WinHttpCrackUrl(wide_url->c_str(), 0, 0, &parts)) return fail("address");
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query comes apart from the path: "/feed" and "?v=2" are joined again as "/feed?v=2".
    if (parts.lpszExtraInfo) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    auto agent = win32::widen(policy_.user_agent).value_or(L"Tarnwick");
    // The automatic proxy setting needs Windows 8.1; older systems (and wine) use the default.
    HINTERNET opened = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!opened)
      opened = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
    Handle session(opened);
    if (!session) return fail("session");
    const int connect_ms = int(policy_.connect_timeout.count() * 1000);
    // A receive that waits longer than the stall time-out ends the transfer.
    const int stall_ms = int(policy_.stall_timeout.count() * 1000);
    // The order is resolve, connect, send, receive. The limits apply to single steps, not to the
    // whole transfer, so a long download may run on as long as data keeps coming.
    WinHttpSetTimeouts(session.get(), connect_ms, connect_ms, stall_ms, stall_ms);
    Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) return fail("connect");
    Handle request(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return fail("request");
    // Closing the request ends the call waiting on it (sending, receiving, reading).
    std::stop_callback on_stop(policy_.stop, [&] {
      // Child handles go before their parents. The callback is declared after the three handles,
      // so it is destroyed first, and its destructor waits for a callback running on another
      // thread; the handles therefore outlive it.
      request.close();
      connection.close();
      session.close();
    });
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    // Must be set before sending, because WinHTTP follows redirects itself while it waits for the
    // response.
    WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects);
    if (!WinHttpSendRequest(request.get(), headers ? headers : WINHTTP_NO_ADDITIONAL_HEADERS,
                            headers ? DWORD(-1L) : 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
      return fail("send");
    if (!WinHttpReceiveResponse(request.get(), nullptr)) return fail("response");

    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
      return fail("status");
    ResponseHead head;
    head.status = long(status);
    // Without this header the length stays unset and the check for a short body is skipped.
    if (auto text = header(request, WINHTTP_QUERY_CONTENT_LENGTH); !text.empty())
      head.content_length = std::strtoull(text.c_str(), nullptr, 10);
    head.etag = header(request, WINHTTP_QUERY_ETAG);
    head.last_modified = header(request, WINHTTP_QUERY_LAST_MODIFIED);
    head.content_range = header(request, WINHTTP_QUERY_CONTENT_RANGE);
    const std::optional<uint64_t> length = head.content_length;
    // The handler sees the head before any body byte, and its refusal is returned unchanged with
    // nothing read.
    if (auto started = handler.on_start(head); !started) return started;

    uint64_t received = 0;
    std::vector<char> buffer(65536);
    while (true) {
      DWORD read = 0;
      if (!WinHttpReadData(request.get(), buffer.data(), DWORD(buffer.size()), &read))
        return fail("read");
      if (read == 0) break;
      received += read;
      // The view points into the reused buffer, so the handler must copy what it keeps before it
      // returns.
      if (auto taken = handler.on_data(std::string_view(buffer.data(), read)); !taken) return taken;
    }
    // WinHTTP ends a short body quietly; a body shorter than announced is a truncated transfer.
    if (length && received < *length)
      return Status::fail("the update request to " + url + " failed: the transfer ended after " +
                          std::to_string(received) + " of " + std::to_string(*length) + " bytes");
    // Reached when the body ended and was not shorter than announced: 400 bytes of an announced
    // 1000 fail above.
    return ok_status();
  }

  // The answer's header as UTF-8, or empty when it has none.
  static std::string header(const Handle& request, DWORD which) {
    wchar_t text[512] = {};
    DWORD size = sizeof text;
    // A value too long for the 512-character buffer fails the query just as an absent header does,
    // and both give an empty string.
    if (!WinHttpQueryHeaders(request.get(), which, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX))
      return {};
    // On success size is in bytes without the terminator: a five-character value gives 10, and 10
    // / 2 is 5.
    return win32::narrow_strict(std::wstring_view(text, size / sizeof(wchar_t))).value_or("");
  }

  HttpPolicy policy_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpPolicy& policy) {
  return std::make_unique<WinHttpClient>(policy);
}

}  // namespace tarnwick::platform
