/*
 * Carries out HTTP requests with libcurl on a worker thread and hands each response back through
 * the inbox of the runtime that asked. send queues a job that calls perform, whose callbacks share
 * one Transfer to collect the body, follow the headers and notice a stop. Failures travel inside
 * the response, not as exceptions: ioError with a text, or tooLarge, and in both cases the body is
 * empty.
 */
#include "platform/curl_http.hpp"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

#include "runtime/runtime.hpp"

namespace platform {

namespace {

// Refers to the request and response of the perform call that made it, so it must not outlive that
// call. A null worker means the transfer cannot be cancelled.
struct Transfer {
  const rt::HttpRequest& req;
  const rt::Worker* worker;
  rt::HttpResponse& resp;
  bool headersEnded = false;  // the last answer's status line and headers came whole
};

// Each answer (a redirect's, an interim 1xx, the last) starts with a status line and ends its
// headers with an empty line; a connection that closes before that gave no answer at all.
size_t onHeader(char* data, size_t one, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = one * n;
  std::string_view line(data, len);
  if (line.substr(0, 5) == "HTTP/") {
    // Starts afresh for each answer, so that a redirect's complete headers cannot vouch for a
    // final answer that was cut short.
    t->headersEnded = false;
  } else if (line == "\r\n" || line == "\n") {
    t->headersEnded = true;
  }
  return len;
}

size_t onBody(char* data, size_t one, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = one * n;
  // Tested before appending, so the body never exceeds the cap: with maxBody 1000 and 900 bytes
  // held, a piece of 200 is refused whole.
  if (t->resp.body.size() + len > t->req.maxBody) {
    t->resp.tooLarge = true;
    return 0;  // ends the transfer
  }
  t->resp.body.insert(t->resp.body.end(), data, data + len);
  return len;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A nonzero result makes libcurl abort the transfer, which perform then reports as ioError.
  return t->worker && t->worker->stopping() ? 1 : 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient() = default;

CurlHttpClient::~CurlHttpClient() = default;

void CurlHttpClient::send(rt::HttpRequest req, std::function<void(rt::HttpResponse)> done) {
  // Looked up on the calling thread, before the job is queued, so the answer goes to the runtime
  // that sent the request.
  auto pending = rt::Runtime::current().inbox()->begin();
  worker_.run([this, req = std::move(req), done = std::move(done), pending]() mutable {
    auto resp = perform(req, &worker_);
    pending.deliver([done = std::move(done), resp = std::move(resp)]() mutable { done(std::move(resp)); });
  });
}

rt::HttpResponse CurlHttpClient::perform(const rt::HttpRequest& req, const rt::Worker* worker) {
  // At the first transfer, not at start: it loads the TLS library's tables (2.4 MB resident),
  // which an app with no promotional server never needs.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  rt::HttpResponse resp;
  if (!rt::isWebLink(req.url)) {
    resp.ioError = true;
    resp.error = "not an http(s) address";
    return resp;
  }
  CURL* c = curl_easy_init();
  if (!c) {
    resp.ioError = true;
    resp.error = "cannot start a transfer";
    return resp;
  }
  Transfer t{req, worker, resp};
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  // Keeps libcurl from using signals for its timeouts, which do not suit a worker thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Only the web, also after a redirect; a few redirects at most.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.connectTimeoutMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(req.totalTimeoutMs));
  // Refuses early when the declared length is over the cap; onBody covers answers that declare
  // none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.maxBody));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Tamorelo/1.0");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Progress reports are off by default, and without this line onProgress would not be called.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  switch (req.method) {
    case rt::HttpRequest::Method::Get:
      break;
    case rt::HttpRequest::Method::Head:
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
      break;
    case rt::HttpRequest::Method::Post:
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      // libcurl keeps this pointer without copying, so req must outlive the transfer. An empty
      // body passes "" because a null pointer would make libcurl ask a read callback for the data.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.empty() ? "" : reinterpret_cast<const char*>(req.body.data()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
      break;
  }
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  resp.status = static_cast<int>(status);
  if (rc == CURLE_FILESIZE_EXCEEDED) resp.tooLarge = true;
  if (rc == CURLE_OK && !t.headersEnded) {
    resp.status = 0;
    resp.ioError = true;
    resp.error = "the connection closed before the answer's headers ended";
    resp.body.clear();
  } else if (resp.tooLarge) {
    resp.body.clear();
  } else if (rc != CURLE_OK) {
    resp.ioError = true;
    resp.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    resp.body.clear();
  }
  curl_easy_cleanup(c);
  return resp;
}

}  // namespace platform
