// Work off the loop thread and the network as the runtime sees it: results come back on the
// loop, in a fixed order on the virtual clock; loaders and the monitor report by events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/runtime.hpp"
#include "tests/support/harness.hpp"

using namespace rt;
using rt::test::Harness;

namespace {

// Answers each request at once from a list of canned responses (on a later turn).
class CannedHttp : public HttpClient {
 public:
  std::vector<HttpResponse> answers;
  std::vector<HttpRequest> sent;
  void send(HttpRequest req, std::function<void(HttpResponse)> done) override {
    sent.push_back(req);
    HttpResponse r = sent.size() <= answers.size() ? answers[sent.size() - 1] : HttpResponse{};
    if (r.status == 0) r.ioError = true;
    Runtime::current().post([done, r] { done(r); });
  }
};

HttpResponse answered(int status, std::string body = "") {
  HttpResponse r;
  r.status = status;
  r.body.assign(body.begin(), body.end());
  return r;
}

}  // namespace

TEST(Inbox, ResultsComeInTheOrderTheirWorkBeganBeforeTheNextTimer) {
  Harness h;
  auto& inbox = h.runtime().inbox();
  std::vector<std::string> order;
  setTimeout([&] { order.push_back("timer"); }, 0);
  auto first = inbox->begin();
  auto second = inbox->begin();
  auto dropped = inbox->begin();
  std::thread slow([&, first] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.deliver([&] { order.push_back("first"); });
  });
  std::thread fast([&, second] { second.deliver([&] { order.push_back("second"); }); });
  // Work that ends without a result holds nothing up.
  std::thread quiet([d = std::move(dropped)] {});
  fast.join();
  quiet.join();
  h.advance(0);
  slow.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "timer"}));
  EXPECT_TRUE(inbox->idle());
}

TEST(Inbox, AResultAfterTheRuntimeIsGoneIsDropped) {
  Inbox::Pending late;
  int ran = 0;
  {
    Harness h;
    late = h.runtime().inbox()->begin();
  }
  late.deliver([&] { ++ran; });
  EXPECT_EQ(ran, 0);
}

TEST(UrlLoader, ReportsStatusThenBodyOrErrorOnALaterTurn) {
  auto http = std::make_shared<CannedHttp>();
  http->answers = {answered(200, "hi"), answered(404, "no"), {}};
  Harness::Options o;
  o.http = http;
  Harness h(o);
  auto loader = std::make_shared<UrlLoader>();
  std::vector<std::string> heard;
  loader->on(Ev::Status, "t", [&](Event& e) { heard.push_back("status " + std::to_string(e.status)); });
  loader->on(Ev::Complete, "t", [&](Event&) {
    heard.push_back("body " + std::string(loader->data().begin(), loader->data().end()));
  });
  loader->on(Ev::Error, "t", [&](Event&) { heard.push_back("error"); });
  for (int i = 0; i < 3; ++i) {
    loader->load({.url = "http://127.0.0.1/x"});
    EXPECT_TRUE(loader->loading());
    h.advance(0);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"status 200", "body hi", "status 404", "body no", "error"}));

  // No address the client may take, and no client at all: an error, never inside the call.
  heard.clear();
  loader->load({.url = "file:///etc/passwd"});
  EXPECT_TRUE(heard.empty());
  h.advance(0);
  EXPECT_EQ(heard, std::vector<std::string>{"error"});
  EXPECT_EQ(http->sent.size(), 3u);
  Harness offline;
  auto l2 = std::make_shared<UrlLoader>();
  int errors = 0;
  l2->on(Ev::Error, "t", [&](Event&) { ++errors; });
  l2->load({.url = "http://127.0.0.1/x"});
  offline.advance(0);
  EXPECT_EQ(errors, 1);
}

TEST(NetworkMonitor, ReportsTheFirstProbeThenOnlyChanges) {
  auto http = std::make_shared<CannedHttp>();
  // up, up, down, down, up (a 500 is an answer too)
  http->answers = {answered(200), answered(200), {}, {}, answered(500)};
  Harness::Options o;
  o.http = http;
  Harness h(o);
  auto monitor = std::make_shared<NetworkMonitor>("http://probe.example/", 1000);
  std::vector<bool> reports;
  monitor->on(Ev::Status, "t", [&](Event& e) { reports.push_back(e.available); });
  monitor->start();
  h.advance(4500);
  EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
  ASSERT_EQ(http->sent.size(), 5u);
  EXPECT_EQ(http->sent[0].method, HttpRequest::Method::Head);
  monitor->stop();
  h.advance(10000);
  EXPECT_EQ(http->sent.size(), 5u);
}
