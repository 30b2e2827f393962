/*
 * Checks web addresses and turns HTTP responses into events, for a single request or repeatedly to
 * watch whether a server answers. Each load() captures a fresh ticket, and finish() drops a
 * response whose ticket is no longer current. The monitor reuses one UrlLoader: probe() sends a
 * HEAD request, the loader's events lead to report(), and report() sets the timer for the next
 * probe.
 */
#include "runtime/net.hpp"

#include <algorithm>
#include <cctype>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {

bool isWebLink(std::string_view url) {
  auto startsWith = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  size_t skip = startsWith("https://") ? 8 : startsWith("http://") ? 7 : 0;
  if (skip == 0 || url.size() <= skip || url[skip] == '/' || url[skip] == '?' || url[skip] == '#')
    return false;
  return std::all_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
  });
}

// ---------------------------------------------------------------- UrlLoader

UrlLoader::~UrlLoader() = default;

void UrlLoader::load(HttpRequest req) {
  uint64_t ticket = ++ticket_;
  loading_ = true;
  status_ = 0;
  data_.clear();
  auto& runtime = Runtime::current();
  std::weak_ptr<EventDispatcher> weak = weak_from_this();
  auto done = [weak, ticket](HttpResponse r) {
    if (auto s = weak.lock()) static_cast<UrlLoader*>(s.get())->finish(ticket, std::move(r));
  };
  // Early failures are posted through done, so they arrive on a later turn and pass the same
  // ticket check as a real response.
  auto fail = [&](std::string why) {
    HttpResponse r;
    r.ioError = true;
    r.error = std::move(why);
    runtime.post([done, r = std::move(r)]() mutable { done(std::move(r)); });
  };
  if (!isWebLink(req.url)) return fail("not an http(s) address");
  auto client = runtime.options().http;
  if (!client) return fail("no network here");
  client->send(std::move(req), std::move(done));
}

void UrlLoader::close() {
  // The request itself is not recalled; its response just no longer matches in finish().
  ++ticket_;
  loading_ = false;
}

void UrlLoader::finish(uint64_t ticket, HttpResponse r) {
  if (ticket != ticket_) return;
  auto hold = shared_from_this();  // a listener may drop the last reference
  loading_ = false;
  status_ = r.status;
  if (r.status > 0) {
    Event e;
    e.type = Ev::Status;
    e.status = r.status;
    emit(e);
    if (ticket != ticket_) return;  // a listener closed or reloaded
  }
  if (r.ioError) {
    Event e;
    e.type = Ev::Error;
    e.text = r.error.empty() ? "input/output error" : r.error;
    emit(e);
    return;
  }
  if (r.tooLarge) {
    logWarn("http: the answer's body is over the size limit; ignored");
    return;
  }
  data_ = std::move(r.body);
  emit(Ev::Complete);
}

// ---------------------------------------------------------------- NetworkMonitor

NetworkMonitor::NetworkMonitor(std::string probeUrl, double intervalMs)
    : url_(std::move(probeUrl)), interval_(intervalMs) {}

NetworkMonitor::~NetworkMonitor() { clearTimeout(timer_); }

void NetworkMonitor::start() {
  if (running_) return;
  running_ = true;
  probe();
}

void NetworkMonitor::stop() {
  running_ = false;
  clearTimeout(timer_);
  if (loader_) loader_->close();
}

void NetworkMonitor::probe() {
  if (!running_) return;
  if (!loader_) {
    loader_ = std::make_shared<UrlLoader>();
    // Weak, because this object owns the loader that stores these listeners; a strong pointer
    // would keep both alive for good.
    std::weak_ptr<EventDispatcher> weak = weak_from_this();
    auto self = [weak] {
      auto s = weak.lock();
      return std::static_pointer_cast<NetworkMonitor>(s);
    };
    // Any answer means the network and the server are there; a failure before an answer
    // means they are not.
    loader_->on(Ev::Status, "probe", [self](Event&) {
      if (auto s = self()) s->report(true);
    });
    loader_->on(Ev::Error, "probe", [self](Event&) {
      auto s = self();
      // An error can follow a status, as when the connection breaks after a 200; the Ev::Status
      // listener has then already reported true, so only status 0 counts as unavailable.
      if (s && s->loader_->status() == 0) s->report(false);
    });
  }
  HttpRequest req;
  req.method = HttpRequest::Method::Head;
  req.url = url_;
  req.connectTimeoutMs = 5000;
  req.totalTimeoutMs = 10000;
  req.maxBody = 0;
  loader_->load(std::move(req));
}

void NetworkMonitor::report(bool available) {
  // reported_ makes the first result count as a change, even false, which equals the initial
  // available_.
  bool changed = !reported_ || available != available_;
  reported_ = true;
  available_ = available;
  // Scheduled before the event goes out, so a listener that calls stop() also cancels this timer.
  if (running_ && interval_ > 0) {
    clearTimeout(timer_);
    std::weak_ptr<EventDispatcher> weak = weak_from_this();
    timer_ = setTimeout([weak] {
      if (auto s = weak.lock()) static_cast<NetworkMonitor*>(s.get())->probe();
    }, interval_);
  }
  if (!changed) return;
  auto hold = shared_from_this();
  Event e;
  e.type = Ev::Status;
  e.available = available;
  emit(e);
}

}  // namespace rt
