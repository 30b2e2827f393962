#pragma once
// The network as the app sees it: an HTTP client (the platform's runs requests on a worker
// thread), a loader that turns one request into events on the loop, a network-availability
// monitor, and the one test for links the app may open.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/events.hpp"

namespace rt {

struct HttpRequest {
  enum class Method : uint8_t { Get, Head, Post } method = Method::Get;
  std::string url = {};            // http or https only
  std::vector<uint8_t> body = {};  // POST
  double connectTimeoutMs = 10000;
  double totalTimeoutMs = 30000;
  size_t maxBody = 4u << 20;   // a longer body is not kept (HttpResponse::tooLarge)
};

struct HttpResponse {
  int status = 0;         // the server's answer; 0 when none came
  bool ioError = false;   // the request failed: no connection, reset, timed out
  bool tooLarge = false;  // the body passed HttpRequest::maxBody; `body` is empty
  std::string error = {};  // what went wrong, for the log
  std::vector<uint8_t> body = {};
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Called on the loop thread; `done` runs on a later turn of the loop of the runtime
  // current now, never inside this call.
  virtual void send(HttpRequest req, std::function<void(HttpResponse)> done) = 0;
};

// http:// or https:// with a host, in printable ASCII (no spaces or controls that a browser
// or a shell could read differently). `javascript:`, `file:` and the like are not.
bool isWebLink(std::string_view url);

// One request at a time with the runtime's HTTP client, reported on later turns of the
// loop: Ev::Status (Event::status) when the server answered, then Ev::Complete (the body in
// data()) or Ev::Error (Event::text) when the request failed with an input/output error.
// A body over the size limit completes nothing (logged). Without a client: Ev::Error.
// Held by a shared_ptr, as every dispatcher is.
class UrlLoader : public EventDispatcher {
 public:
  ~UrlLoader() override;
  // A new load or close() forgets the request under way: it reports nothing more.
  void load(HttpRequest req);
  void close();
  bool loading() const { return loading_; }
  int status() const { return status_; }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  void finish(uint64_t ticket, HttpResponse r);
  std::vector<uint8_t> data_;
  int status_ = 0;
  bool loading_ = false;
  uint64_t ticket_ = 0;
};

// Whether an address answers over HTTP (any status counts: the network and the server are
// there). Ev::Status (Event::available) after the first probe, then on every change; probes
// again every `intervalMs` while running.
class NetworkMonitor : public EventDispatcher {
 public:
  explicit NetworkMonitor(std::string probeUrl, double intervalMs = 60000);
  ~NetworkMonitor() override;
  void start();
  void stop();
  bool running() const { return running_; }
  bool available() const { return available_; }
  const std::string& probeUrl() const { return url_; }

 private:
  void probe();
  void report(bool available);
  std::string url_;
  double interval_;
  std::shared_ptr<UrlLoader> loader_;
  uint64_t timer_ = 0;
  bool running_ = false;
  bool reported_ = false;
  bool available_ = false;
};

}  // namespace rt
