#pragma once
// The runtime's HTTP client on libcurl: requests run one after another on a worker thread;
// answers come back to the loop through the runtime's inbox.
#include <memory>

#include "runtime/net.hpp"
#include "runtime/worker.hpp"

namespace platform {

class CurlHttpClient : public rt::HttpClient {
 public:
  CurlHttpClient();
  // Ends a transfer under way at once and drops the ones still waiting.
  ~CurlHttpClient() override;
  void send(rt::HttpRequest req, std::function<void(rt::HttpResponse)> done) override;

  // The transfer itself, on the calling thread (the worker's); `cancelled` is polled.
  static rt::HttpResponse perform(const rt::HttpRequest& req, const rt::Worker* cancelled = nullptr);

 private:
  rt::Worker worker_;
};

}  // namespace platform
