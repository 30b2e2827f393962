// The promotional picture: the download against a real HTTP server on 127.0.0.1, what each
// kind of answer leaves in the store for the next start, and the picture over the map with
// its link and its close button.
#include <arpa/inet.h>
#include <SDL.h>
#include <cairo.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "host/promo.hpp"
#include "platform/curl_http.hpp"
#include "platform/image_decoder.hpp"
#include "runtime/library.hpp"
#include "runtime/picture.hpp"
#include "tests/host/host_app.hpp"

namespace {

using hosttest::HostApp;
using hosttest::kJingle;
using hosttest::kMusic;
using Bytes = std::vector<uint8_t>;

// Follows the promotional picture from the request to the screen. A run probes the network and
// then posts once for an answer made of a length byte, a link and the picture; what arrives goes
// into a store that the next start reads from the same folder. PromoServer answers over real HTTP,
// while HeldHttp and HeldDecoder keep their callbacks so a test can choose when they finish. An
// app object must be destroyed before its store is checked, as new content reaches the disk only
// then. While the picture is up, the jingle and music wait for its close button.
constexpr const char* kAdStore = "SavedImg";

// A PNG of w x h pixels of one colour.
Bytes png(int w, int h, uint32_t argb = 0xFF3080C0) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // Cairo takes channels from 0 to 1: in 0xFF20A040 the red byte 0x20 is 32, which becomes 32 /
  // 255, about 0.125.
  cairo_set_source_rgb(cr, ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  Bytes out;
  // Cairo hands over the PNG in pieces, so the callback appends each one to out, passed through as
  // closure.
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* bytes, unsigned int n) {
        auto* v = static_cast<Bytes*>(closure);
        v->insert(v->end(), bytes, bytes + n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

// A server answer: the length byte as given, then `link`, then `picture`.
Bytes answer(uint8_t lengthByte, const std::string& link, const Bytes& picture) {
  Bytes b;
  b.reserve(1 + link.size() + picture.size());
  b.push_back(lengthByte);
  b.insert(b.end(), link.begin(), link.end());
  b.insert(b.end(), picture.begin(), picture.end());
  return b;
}
// Writes the true length, for kLink 36. Links passed here should stay within 127 characters, since
// the cases below read a first byte of 0x80 or more as no link.
Bytes answer(const std::string& link, const Bytes& picture) {
  return answer(static_cast<uint8_t>(link.size()), link, picture);
}

// Built from the iterator range, so the zero bytes of a PNG do not end the string.
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

void appendBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void appendChunk(Bytes& out, const char* type, const Bytes& data) {
  appendBe32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  appendBe32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG of one grey pixel whose image data goes on inflating, as zeros, to about a thousand
// times `bytes`: the rows need 2 bytes, the decoder inflates them all.
Bytes inflateBomb(size_t bytes) {
  const size_t piece = 1u << 20;
  Bytes zeros(piece, 0), first(2 * 1024), repeated(2 * 1024), tail(64);
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  auto deflatePiece = [&](Bytes& out, int flush, size_t in) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(in);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.erase(out.end() - static_cast<ptrdiff_t>(z.avail_out), out.end());
  };
  // After the first piece the history is all zeros, so the second piece's blocks, ending on
  // a byte boundary, can follow themselves any number of times.
  deflatePiece(first, Z_SYNC_FLUSH, piece);
  deflatePiece(repeated, Z_SYNC_FLUSH, piece);
  deflatePiece(tail, Z_FINISH, 0);
  deflateEnd(&z);
  size_t count = (bytes - first.size() - tail.size()) / repeated.size();
  Bytes idat = first;
  idat.reserve(bytes);
  for (size_t i = 0; i < count; ++i) idat.insert(idat.end(), repeated.begin(), repeated.end());
  idat.insert(idat.end(), tail.begin(), tail.end() - 4);
  uint64_t total = (count + 1) * uint64_t{piece};
  appendBe32(idat, static_cast<uint32_t>(((total % 65521) << 16) | 1));  // Adler-32 of zeros
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  appendChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});
  appendChunk(png, "IDAT", idat);
  appendChunk(png, "IEND", {});
  return png;
}

// A GIF with a 10 x 10 screen and a first frame of `w` x `h`, after the blocks in `before`.
Bytes gifFrame(int w, int h, const Bytes& before = {}) {
  Bytes g = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  g.insert(g.end(), before.begin(), before.end());
  Bytes frame = {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                 static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
  g.insert(g.end(), frame.begin(), frame.end());
  return g;
}

// The largest block SDL was asked for while it lives; asks over `refuseOver` get nothing.
class SdlAllocations {
 public:
  explicit SdlAllocations(size_t refuseOver) {
    SDL_GetOriginalMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    limit_ = refuseOver;
    largest_ = 0;
    SDL_SetMemoryFunctions(
        [](size_t n) { return note(n) ? malloc_(n) : nullptr; },
        [](size_t k, size_t n) { return note(k * n) ? calloc_(k, n) : nullptr; },
        [](void* p, size_t n) { return note(n) ? realloc_(p, n) : nullptr; }, [](void* p) { free_(p); });
  }
  ~SdlAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  size_t largest() const { return largest_; }

 private:
  static bool note(size_t n) {
    largest_ = std::max(largest_.load(), n);
    return n <= limit_;
  }
  static inline SDL_malloc_func malloc_;
  static inline SDL_calloc_func calloc_;
  static inline SDL_realloc_func realloc_;
  static inline SDL_free_func free_;
  static inline size_t limit_;
  static inline std::atomic<size_t> largest_;
};

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A port on 127.0.0.1 that refuses connections: bound but never listening, and held for
// the holder's life, so no other test running meanwhile can take it.
class ClosedPort {
 public:
  ClosedPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

// A server on a free port of 127.0.0.1 that reads each request's head, sends `reply` as it
// is (whatever HTTP makes of it) and closes the connection.
class RawServer {
 public:
  explicit RawServer(std::string reply) : reply_(std::move(reply)), fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string head;
      char buf[1024];
      while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) break;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      if (!reply_.empty()) (void)!::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  std::string reply_;
  int fd_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The maker's server, on a free port of 127.0.0.1: answers probes at "/" and the picture
// request at "/Adimg.php" with whatever the test sets.
class PromoServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // The order matters: routes and timeouts are set first, binding then yields the port that url()
  // needs, and only after that does the thread start listening. The loop waits until the server
  // runs, so a test can send a request as soon as the object exists.
  explicit PromoServer(Handler h) : handler_(std::move(h)) {
    server_.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server_.Post("/Adimg.php", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Requests are handled on the server's threads while the test reads the counters, hence
        // the lock. Its block ends before handler_ runs, so the answer is not produced under the
        // lock.
        std::lock_guard lock(mu_);
        ++posts_;
        lastCode_ = req.get_param_value("code");
        lastBody_ = req.body;
        lastTarget_ = req.target;
      }
      handler_(req, res);
    });
    server_.set_read_timeout(5, 0);
    server_.set_write_timeout(5, 0);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PromoServer() {
    // stop() makes listen_after_bind return; without it join would wait forever, and destroying a
    // thread that was not joined ends the program.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int posts() const {
    std::lock_guard lock(mu_);
    return posts_;
  }
  std::string lastCode() const {
    std::lock_guard lock(mu_);
    return lastCode_;
  }
  std::string lastBody() const {
    std::lock_guard lock(mu_);
    return lastBody_;
  }
  std::string lastTarget() const {
    std::lock_guard lock(mu_);
    return lastTarget_;
  }

  // Answers: a body with status 200 (or another), and one cut off in the middle.
  static Handler body(Bytes b, int status = 200) {
    return [b = std::move(b), status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(text(b), "application/octet-stream");
    };
  }
  static Handler cutOff(Bytes b) {
    return [b = std::move(b)](const httplib::Request&, httplib::Response& res) {
      // Announces twice the bytes it sends. Returning false drops the connection halfway, so the
      // client sees a failed transfer and not a short answer.
      res.set_content_provider(b.size() * 2, "application/octet-stream",
                               [b](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(reinterpret_cast<const char*>(b.data()), b.size());
                                 return false;  // the connection goes before the rest
                               });
    };
  }

 private:
  Handler handler_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Mutable because the const getters lock it too.
  mutable std::mutex mu_;
  int posts_ = 0;
  std::string lastCode_, lastBody_, lastTarget_;
};

// Requests and decodings that wait until the test lets them finish.
class HeldHttp : public rt::HttpClient {
 public:
  void send(rt::HttpRequest req, std::function<void(rt::HttpResponse)> done) override {
    sent.push_back({std::move(req), std::move(done)});
  }
  // Posts the callback to the runtime instead of calling it here, so it runs when the test next
  // advances the app. The entry stays in sent, which keeps later indexes valid: 0 for the probe, 1
  // for the picture request. at() throws if request i was never sent.
  void answer(size_t i, rt::HttpResponse r) {
    rt::Runtime::current().post([d = sent.at(i).done, r = std::move(r)] { d(r); });
  }
  struct Sent {
    rt::HttpRequest req;
    std::function<void(rt::HttpResponse)> done;
  };
  std::vector<Sent> sent;
};

class HeldDecoder : public rt::PictureDecoder {
 public:
  void decode(Bytes bytes, std::function<void(std::shared_ptr<const rt::BitmapData>)> done) override {
    held.push_back({std::move(bytes), std::move(done)});
  }
  // The decoding itself happens only now, with the image decoder that SetUp installed. Each posted
  // callback owns its copy of done and the bitmap, so held can be cleared at once, and a second
  // release delivers nothing again.
  void release() {
    for (auto& h : held) {
      std::shared_ptr<const rt::BitmapData> bmp = rt::decodeImage(h.bytes.data(), h.bytes.size());
      rt::Runtime::current().post([d = h.done, bmp] { d(bmp); });
    }
    held.clear();
  }
  struct Held {
    Bytes bytes;
    std::function<void(std::shared_ptr<const rt::BitmapData>)> done;
  };
  std::vector<Held> held;
};

class Promo : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::installImageDecoder();
    // The process id and the test's name keep runs and tests apart, so none finds another's stored
    // picture.
    dir_ = std::filesystem::temp_directory_path() /
           ("tamorelo-promo-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    // A parameterised test has a slash in its name, which makes a nested path; create_directories
    // makes the missing levels too.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The decoder is set globally, so it is taken out again after each test.
    rt::setImageDecoder(nullptr);
    std::error_code ec;
    // With an error code the call does not throw if the folder cannot be removed.
    std::filesystem::remove_all(dir_, ec);
  }

  // A start in this test's data folder, with the real HTTP client.
  hosttest::Boot boot(const std::string& server = "", const std::string& probe = "") {
    hosttest::Boot b;
    b.dataDir = dir_.string();
    b.adServer = server;
    b.adProbe = probe;
    b.http = std::make_shared<platform::CurlHttpClient>();
    return b;
  }

  // Writes the picture as an earlier run would have left it. Call it before creating the HostApp;
  // the flush puts the data on disk, where the app's own store finds it.
  void storePicture(const Bytes& picture, const std::string& url) {
    auto st = rt::Store::open(platform::posixFiles(), dir_.string(), kAdStore);
    st->setBytes("context", picture);
    st->setText("url", url);
    ASSERT_TRUE(st->flush());
  }
  // What the next start finds.
  std::shared_ptr<rt::Store> stored() const { return rt::Store::open(platform::posixFiles(), dir_.string(), kAdStore); }

  // The picture's container, on its background.
  static rt::DisplayPtr adPicture(HostApp& app) {
    auto holder = app.obj("ADMc.AdPicture");
    return holder ? holder : app.obj("AdPicture");
  }
  static void tapPicture(HostApp& app) {
    auto holder = adPicture(app);
    ASSERT_NE(holder, nullptr);
    app.h.tap(*holder);
  }
  static std::shared_ptr<rt::Bitmap> shownBitmap(HostApp& app) {
    auto holder = std::dynamic_pointer_cast<rt::Container>(adPicture(app));
    if (!holder || holder->numChildren() != 1) return nullptr;
    return std::dynamic_pointer_cast<rt::Bitmap>(holder->getChildAt(0));
  }
  static bool adUp(HostApp& app) { return app.obj("ADMc") != nullptr; }

  std::filesystem::path dir_;
};

// ------------------------------------------------------------------ what each answer stores

enum class Left { NewPicture, OldPicture, Nothing };

struct AnswerCase {
  const char* name;
  std::function<PromoServer::Handler()> serve;
  Left left;
  std::string link = "";  // NewPicture: the stored link
  Bytes picture = {};     // NewPicture: the stored picture
  bool serverDown = false;  // the picture request goes to a closed port (the probe still answers)
  bool probeDown = false;   // the network check fails: nothing is asked
  std::optional<std::string> rawReply = std::nullopt;  // the picture request gets these bytes, then the connection closes
};

// kNew and kOld differ in size and colour, so comparing bytes tells which of them is stored.
const Bytes kNew = png(40, 30, 0xFF20A040);
const Bytes kOld = png(20, 20, 0xFFA02020);
const std::string kLink = "https://tamorelo.example/new-stories";

std::vector<AnswerCase> answerCases() {
  Bytes junk = {'<', 's', 'v', 'g', '/', '>'};
  Bytes huge(5u << 20, 0x41);
  huge[0] = 0;
  using H = PromoServer;
  return {
      {.name = "picture_with_link", .serve = [] { return H::body(answer(kLink, kNew)); },
       .left = Left::NewPicture, .link = kLink, .picture = kNew},
      {.name = "first_byte_zero", .serve = [] { return H::body(answer(0, "", kNew)); },
       .left = Left::NewPicture, .picture = kNew},
      {.name = "first_byte_0x80", .serve = [] { return H::body(answer(0x80, "", kNew)); },
       .left = Left::NewPicture, .picture = kNew},
      {.name = "first_byte_0xff", .serve = [] { return H::body(answer(0xFF, "", kNew)); },
       .left = Left::NewPicture, .picture = kNew},
      {.name = "link_of_127", .serve = [] { return H::body(answer(std::string(127, 'h'), kNew)); },
       .left = Left::NewPicture, .link = std::string(127, 'h'), .picture = kNew},
      {.name = "not_a_picture", .serve = [junk] { return H::body(answer(0, "", junk)); },
       .left = Left::NewPicture, .picture = junk},
      // Only 404 means "no picture"; any other status is read as an answer.
      {.name = "status_500_with_answer", .serve = [] { return H::body(answer(kLink, kNew), 500); },
       .left = Left::NewPicture, .link = kLink, .picture = kNew},
      {.name = "status_404", .serve = [] { return H::body(answer(kLink, kNew), 404); },
       .left = Left::OldPicture},
      {.name = "empty_body", .serve = [] { return H::body({}); }, .left = Left::OldPicture},
      {.name = "link_longer_than_body", .serve = [] { return H::body(answer(50, "short", {})); },
       .left = Left::OldPicture},
      {.name = "oversized_body", .serve = [huge] { return H::body(huge); }, .left = Left::OldPicture},
      {.name = "reset_mid_body", .serve = [] { return H::cutOff(answer(kLink, kNew)); },
       .left = Left::Nothing},
      {.name = "connection_refused", .serve = [] { return H::body(answer(kLink, kNew)); },
       .left = Left::Nothing, .serverDown = true},
      {.name = "probe_unreachable", .serve = [] { return H::body(answer(kLink, kNew)); },
       .left = Left::OldPicture, .probeDown = true},
      // A connection that closes before the headers end gave no answer: an input/output error.
      {.name = "closed_after_status_line", .serve = [] { return H::body({}); }, .left = Left::Nothing,
       .rawReply = "HTTP/1.1 200 OK\r\n"},
      {.name = "closed_mid_header", .serve = [] { return H::body({}); }, .left = Left::Nothing,
       .rawReply = "HTTP/1.1 200 OK\r\nContent-Type: application/oct"},
      {.name = "closed_mid_status_line", .serve = [] { return H::body({}); }, .left = Left::Nothing,
       .rawReply = "HTTP/1.1 20"},
      {.name = "closed_before_answering", .serve = [] { return H::body({}); }, .left = Left::Nothing,
       .rawReply = ""},
  };
}

// GoogleTest prints a parameter through PrintTo; without it a failure would show raw bytes instead
// of the case's name.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class PromoAnswer : public Promo, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PromoAnswer, LeavesTheStoreForTheNextStart) {
  const AnswerCase& c = GetParam();
  storePicture(kOld, "https://old.example/");
  PromoServer server(c.serve());
  ClosedPort closed;
  bool raw = c.rawReply.has_value();
  std::optional<RawServer> rawServer;
  if (raw) rawServer.emplace(*c.rawReply);
  std::string adServer = c.serverDown ? closed.url() : raw ? rawServer->url() : server.url();
  std::string probe = c.probeDown ? closed.url() : adServer != server.url() ? server.url() : "";
  {
    HostApp app(boot(adServer, probe));
    app.toMap();
    app.h.advance(2000);
    // Nothing is forced to the device while the app runs.
    EXPECT_EQ(stored()->getBytes("context"), kOld);
  }
  EXPECT_EQ(server.posts(), c.serverDown || c.probeDown || raw ? 0 : 1);
  auto st = stored();
  switch (c.left) {
    case Left::NewPicture:
      EXPECT_EQ(st->getBytes("context"), c.picture);
      EXPECT_EQ(st->getText("url"), c.link);
      break;
    case Left::OldPicture:
      EXPECT_EQ(st->getBytes("context"), kOld);
      EXPECT_EQ(st->getText("url"), "https://old.example/");
      break;
    case Left::Nothing:
      EXPECT_TRUE(st->items().empty());
      break;
  }
}

// Test names may not contain spaces or dashes, which is why the case names are joined with
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, PromoAnswer, ::testing::ValuesIn(answerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Promo, AsksOncePerRunWithAnEmptyPostCarryingTheAppId) {
  PromoServer server(PromoServer::body(answer(kLink, kNew)));
  HostApp app(boot(server.url()));
  app.toMap();
  // Two minutes on the simulated clock leave room for many probes, so a repeated request would
  // show up in the count.
  app.h.advance(120000);  // the monitor goes on probing, but the request is never repeated
  EXPECT_EQ(server.posts(), 1);
  // The full target shows that the id travels in the query, while the body stays empty.
  EXPECT_EQ(server.lastTarget(), "/Adimg.php?code=com.tamorelo.kids826");
  EXPECT_EQ(server.lastCode(), "com.tamorelo.kids826");
  EXPECT_EQ(server.lastBody(), "");
}

TEST_F(Promo, WithNoServerSetNothingIsAsked) {
  auto http = std::make_shared<HeldHttp>();
  auto b = boot();
  b.http = http;
  HostApp app(b);
  app.toMap();
  app.h.advance(5000);
  // The held client records probes as well, so an empty list rules out the network check too.
  EXPECT_TRUE(http->sent.empty());
  EXPECT_EQ(app.text("AdSwitch"), "OFF");
  EXPECT_NE(app.lastSound(kJingle), nullptr);
}

// ------------------------------------------------------------------ showing the picture

TEST_F(Promo, ANewUserSeesThePictureAfterTheOpeningAndItsCloseStartsTheMusic) {
  PromoServer server(PromoServer::body(answer(kLink, png(900, 600))));
  {
    HostApp app(boot(server.url()));
    app.h.advance(hosttest::kOpeningMs - 100);
    EXPECT_FALSE(adUp(app));  // not during the opening
    app.toMap();
    EXPECT_EQ(app.text("AdSwitch"), "ON");
    ASSERT_TRUE(adUp(app));
    auto bmp = shownBitmap(app);
    ASSERT_NE(bmp, nullptr);
    // On its background, right under the close button, all over the map.
    auto background = std::dynamic_pointer_cast<rt::Container>(app.obj("ADMc"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getChildIndex(app.obj("ADMc.AdPicture").get()) + 1,
              background->getChildIndex(app.obj("ADMc.CloseAd_mc").get()));
    EXPECT_LT(app.fromTop("ADMc"), app.fromTop("MainUI_mc"));

    app.h.advance(5000);
    EXPECT_EQ(app.lastSound(kJingle), nullptr);
    EXPECT_EQ(app.lastSound(kMusic), nullptr);
    app.tapLevel(1);  // the map under the picture takes no taps
    EXPECT_EQ(app.num("GameNum"), 0);

    tapPicture(app);
    EXPECT_EQ(app.h.services().links, std::vector<std::string>{kLink});

    app.tap("ADMc.CloseAd_mc");
    EXPECT_FALSE(adUp(app));
    EXPECT_EQ(adPicture(app), nullptr);
    EXPECT_NE(app.lastSound(kJingle), nullptr);
    EXPECT_EQ(app.lastSound(kMusic), nullptr);
    app.h.advance(1600);
    EXPECT_NE(app.lastSound(kMusic), nullptr);
    EXPECT_EQ(app.timesPlayed(kJingle), 1);
  }
  // The next start shows the stored picture, with no server to ask.
  HostApp again(boot());
  again.toMap();
  EXPECT_EQ(again.text("AdSwitch"), "ON");
  EXPECT_NE(shownBitmap(again), nullptr);
  EXPECT_EQ(again.lastSound(kJingle), nullptr);
}

TEST_F(Promo, WithTheServerStoppedTheMapComesUpAsWithout) {
  ClosedPort down;
  HostApp app(boot(down.url()));
  app.toMap();
  EXPECT_EQ(app.text("AdSwitch"), "OFF");
  EXPECT_FALSE(adUp(app));
  EXPECT_NE(app.lastSound(kJingle), nullptr);
}

TEST_F(Promo, ADownloadEndingAfterTheOpeningIsKeptForTheNextStart) {
  auto http = std::make_shared<HeldHttp>();
  {
    auto b = boot("http://promo.example");
    // With the held client no request leaves the process, so the address need not exist.
    b.http = http;
    HostApp app(b);
    app.h.advance(100);
    ASSERT_EQ(http->sent.size(), 1u);  // the probe
    EXPECT_EQ(http->sent[0].req.url, "http://promo.example/");
    rt::HttpResponse probe;
    probe.status = 200;
    // The picture request is sent only after the probe has been answered, so sent grows from one
    // entry to two.
    http->answer(0, probe);
    app.h.advance(100);
    ASSERT_EQ(http->sent.size(), 2u);
    EXPECT_EQ(http->sent[1].req.method, rt::HttpRequest::Method::Post);
    app.toMap();
    // The opening ended with the download still pending: the app does not wait for it and starts
    // the jingle as if there were no picture.
    EXPECT_EQ(app.text("AdSwitch"), "OFF");
    EXPECT_NE(app.lastSound(kJingle), nullptr);

    rt::HttpResponse r;
    r.status = 200;
    r.body = answer(kLink, kNew);
    http->answer(1, r);
    app.h.advance(100);
    EXPECT_FALSE(adUp(app));  // nothing pops up over the map
  }
  // Read after the app's block has ended, since the store is written then.
  EXPECT_EQ(stored()->getBytes("context"), kNew);
}

struct ScaleCase {
  int w, h;
  double factor;  // the picture is shown divided by it
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class PromoScale : public Promo, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(PromoScale, IsScaledAndCentredOnTheStage) {
  auto c = GetParam();
  storePicture(png(c.w, c.h), "");
  HostApp app(boot());
  app.toMap();
  auto bmp = shownBitmap(app);
  ASSERT_NE(bmp, nullptr);
  EXPECT_NEAR(bmp->width(), c.w / c.factor, 1e-6);
  EXPECT_NEAR(bmp->height(), c.h / c.factor, 1e-6);
  // The stage is 1024 x 768 with its centre at 512, 384. A picture of 1024 x 700 divided by 1.3 is
  // about 787.7 wide, so its left edge is at 512 - 393.85, about 118.15.
  EXPECT_NEAR(bmp->x(), 512 - c.w / c.factor / 2, 1e-6);
  EXPECT_NEAR(bmp->y(), 384 - c.h / c.factor / 2, 1e-6);
  EXPECT_TRUE(bmp->smoothing());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PromoScale,
                         ::testing::Values(ScaleCase{1024, 700, 1.3}, ScaleCase{1025, 700, 1.5},
                                           ScaleCase{800, 500, 1}, ScaleCase{800, 650, 1.3},
                                           ScaleCase{859, 599, 1}, ScaleCase{860, 300, 1.3},
                                           ScaleCase{300, 600, 1.3},
                                           // Larger than the stage after the division: to fit.
                                           ScaleCase{2048, 1536, 2}, ScaleCase{1600, 1300, 1300 / 768.0},
                                           ScaleCase{600, 2000, 2000 / 768.0}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(Promo, TheCloseButtonDoesNothingBeforeThePictureIsDecoded) {
  storePicture(kNew, kLink);
  auto decoder = std::make_shared<HeldDecoder>();
  auto b = boot();
  b.pictures = decoder;
  HostApp app(b);
  app.toMap();
  // The background and its close button are already up while the picture is still being decoded.
  ASSERT_TRUE(adUp(app));
  ASSERT_EQ(decoder->held.size(), 1u);
  app.tap("ADMc.CloseAd_mc");
  app.h.advance(2000);
  EXPECT_TRUE(adUp(app));
  EXPECT_EQ(app.lastSound(kJingle), nullptr);

  // The result is posted, so one frame has to pass before the bitmap is on the stage and the
  // button works.
  decoder->release();
  app.h.frames(1);
  ASSERT_NE(shownBitmap(app), nullptr);
  app.tap("ADMc.CloseAd_mc");
  EXPECT_FALSE(adUp(app));
  EXPECT_NE(app.lastSound(kJingle), nullptr);
}

// Whether the decoder gives up before the map's first frame or after it.
class PromoUndecodable : public Promo, public ::testing::WithParamInterface<bool> {};

TEST_P(PromoUndecodable, LeavesNoBackgroundUpAndTheMusicStarts) {
  bool late = GetParam();
  storePicture({'<', 's', 'v', 'g', '/', '>'}, kLink);
  auto decoder = std::make_shared<HeldDecoder>();
  auto b = boot();
  if (late) b.pictures = decoder;
  HostApp app(b);
  app.toMap();
  if (late) {
    app.h.advance(1000);
    EXPECT_EQ(app.lastSound(kJingle), nullptr);
    decoder->release();
    app.h.frames(1);
  }
  EXPECT_FALSE(adUp(app));
  EXPECT_EQ(adPicture(app), nullptr);
  EXPECT_EQ(app.text("AdSwitch"), "OFF");
  EXPECT_EQ(app.timesPlayed(kJingle), 1);
  app.h.advance(1600);
  EXPECT_NE(app.lastSound(kMusic), nullptr);
  EXPECT_EQ(app.timesPlayed(kJingle), 1);
}

INSTANTIATE_TEST_SUITE_P(Timing, PromoUndecodable, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "after_the_map" : "before_the_map"; });

struct LinkCase {
  const char* name;
  std::string url;
  bool opened;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PromoLink : public Promo, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PromoLink, OnlyWebLinksAreOpened) {
  auto c = GetParam();
  storePicture(kNew, c.url);
  HostApp app(boot());
  app.toMap();
  ASSERT_NE(shownBitmap(app), nullptr);
  // A child's taps in a row open it once; a second later it opens again.
  for (int i = 0; i < 4; ++i) {
    tapPicture(app);
    app.h.advance(200);
  }
  app.h.advance(200);
  tapPicture(app);
  const auto& links = app.h.services().links;
  ASSERT_EQ(links.size(), c.opened ? 2u : 0u);
  for (const auto& link : links) EXPECT_TRUE(link == c.url);
  EXPECT_TRUE(adUp(app));  // a tap on the picture does not close it
  for (const auto& line : app.h.logLines()) EXPECT_LT(line.size(), 1000u) << "a link logged in full";
}

INSTANTIATE_TEST_SUITE_P(Links, PromoLink,
                         ::testing::Values(LinkCase{"https", "https://tamorelo.example/a?b=1", true},
                                           LinkCase{"http_upper", "HTTP://tamorelo.example/", true},
                                           LinkCase{"none", "", false},
                                           LinkCase{"javascript", "javascript:alert(1)", false},
                                           LinkCase{"file", "file:///etc/passwd", false},
                                           LinkCase{"no_host", "https:///x", false},
                                           LinkCase{"space", "https://a.example/ --x", false},
                                           LinkCase{"of_2048", "https://a.example/" + std::string(2030, 'a'), true},
                                           LinkCase{"over_2048", "https://a.example/" + std::string(2031, 'a'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture of any size leaves its close button on top and reachable.
class PromoLarge : public Promo, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(PromoLarge, StaysClosable) {
  auto c = GetParam();
  storePicture(png(c.w, c.h), kLink);
  HostApp app(boot());
  app.toMap();
  ASSERT_NE(shownBitmap(app), nullptr);
  app.tap("ADMc.CloseAd_mc");  // at the button's place on the stage, whatever lies there
  EXPECT_FALSE(adUp(app));
  EXPECT_TRUE(app.h.services().links.empty());
  EXPECT_NE(app.lastSound(kJingle), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PromoLarge,
                         ::testing::Values(ScaleCase{1400, 1000, 1.5}, ScaleCase{2048, 1536, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Answers under the size limit that would make the decoder take gigabytes of memory or
// seconds of work: refused before any pixel memory is taken, at once.
TEST(PromoPictureBomb, IsRefusedBeforeItCosts) {
  struct Case {
    const char* name;
    Bytes picture;
  };
  const Case cases[] = {
      {"gif_frame_larger_than_its_screen", gifFrame(65535, 65535)},
      {"gif_frame_after_an_extension", gifFrame(20000, 20000, {0x21, 0xF9, 4, 0, 0, 0, 0, 0})},
      {"gif_frame_after_stray_bytes", gifFrame(65535, 4000, {0x00, 0x7f})},
      {"png_data_inflating_to_gigabytes", inflateBomb((4u << 20) - 1024)},
  };
  platform::installImageDecoder();
  for (const auto& c : cases) {
    ASSERT_LT(c.picture.size(), 4u << 20) << c.name;
    SdlAllocations sdl(200u << 20);
    auto start = std::chrono::steady_clock::now();
    auto bmp = platform::decodeImage(c.picture.data(), c.picture.size());
    EXPECT_EQ(bmp, nullptr) << c.name;
    EXPECT_LT(sdl.largest(), 200u << 20) << c.name;
    EXPECT_LT(secondsSince(start), 2.0) << c.name;
  }
  // The same frames within bounds still decode.
  auto small = gifFrame(1, 1, {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
  auto bmp = platform::decodeImage(small.data(), small.size());
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->width, 1);
  rt::setImageDecoder(nullptr);
}

// With that picture stored, the app comes up and quits as quickly as without one.
TEST_F(Promo, AStoredPictureBombNeitherHoldsTheMapNorTheQuitUp) {
  storePicture(inflateBomb((4u << 20) - 1024), kLink);
  std::chrono::steady_clock::time_point start;
  {
    HostApp app(boot());
    app.h.advance(hosttest::kOpeningMs - 200);
    start = std::chrono::steady_clock::now();
    app.toMap();
    EXPECT_FALSE(adUp(app));
    EXPECT_NE(app.lastSound(kJingle), nullptr);
  }
  EXPECT_LT(secondsSince(start), 1.0);
}

// A PNG whose one transparent colour (tRNS) SDL reports as a colour key, not as alpha: that
// pixel comes out transparent, the other as it is.
TEST(PromoDecode, KeepsATransparentColour) {
  Bytes rows = {0, 255, 0, 0, 0, 0, 255};  // filter byte, red, blue
  Bytes packed(compressBound(static_cast<uLong>(rows.size())));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  ASSERT_EQ(compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size())), Z_OK);
  packed.erase(packed.begin() + static_cast<ptrdiff_t>(packedSize), packed.end());
  Bytes picture = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  appendChunk(picture, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 0, 0});
  appendChunk(picture, "tRNS", {0, 255, 0, 0, 0, 0});
  appendChunk(picture, "IDAT", packed);
  appendChunk(picture, "IEND", {});
  platform::installImageDecoder();
  auto bmp = platform::decodeImage(picture.data(), picture.size());
  rt::setImageDecoder(nullptr);
  ASSERT_NE(bmp, nullptr);
  ASSERT_EQ(bmp->pixels.size(), 2u);
  EXPECT_EQ(bmp->pixels[0] >> 24, 0u);
  EXPECT_EQ(bmp->pixels[1], 0xFF0000FFu);
}

// A decode under way when its worker stops (the app quits) gives up at its next read, so the
// worker's end never waits for the rest of it.
TEST(PromoDecode, IsGivenUpWhenItsWorkerStops) {
  platform::installImageDecoder();
  for (const Bytes& picture : {png(64, 64), gifFrame(1, 1)}) {
    std::shared_ptr<rt::BitmapData> running, stopping;
    std::atomic<bool> decoded{false};
    {
      rt::Worker worker;
      worker.run([&] {
        rt::AbandonDecodesWith abandon(worker);
        running = platform::decodeImage(picture.data(), picture.size());
        decoded = true;
        while (!worker.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopping = platform::decodeImage(picture.data(), picture.size());
      });
      while (!decoded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(running, nullptr);
    EXPECT_EQ(stopping, nullptr);
  }
  rt::setImageDecoder(nullptr);
}

// ------------------------------------------------------------------ addresses

TEST(PromoAddress, ServerSettingsBecomeRequestBases) {
  // An empty base means that the setting is refused; root is the address expected from siteRoot
  // for an accepted one.
  struct Case {
    const char* setting;
    const char* base;
    const char* root;
  };
  // Outer spaces and a trailing slash are dropped, a missing scheme becomes http, and the scheme
  // is put in small letters while the host keeps its case. A query, an inner space, a missing host
  // or another scheme gives an empty base.
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"  https://promo.example/app/ ", "https://promo.example/app", "https://promo.example/"},
      {"promo.example", "http://promo.example", "http://promo.example/"},
      {"HTTPS://Promo.example", "https://Promo.example", "https://Promo.example/"},
      {"", "", ""},
      {"ftp://promo.example", "", ""},
      {"file:///etc", "", ""},
      {"http://", "", ""},
      {"http://promo.example/?x=1", "", ""},
      {"http://pro mo.example", "", ""},
  };
  for (const auto& c : cases) {
    std::string base = host::promo::serverBase(c.setting);
    EXPECT_EQ(base, c.base) << c.setting;
    if (!base.empty()) {
      EXPECT_EQ(host::promo::siteRoot(base), c.root) << c.setting;
    }
  }
  EXPECT_EQ(host::promo::queryValue("com.tamorelo.kids826"), "com.tamorelo.kids826");
  // Characters with a meaning in a query are percent-encoded, so & becomes %26 and a space %20,
  // while the dots of the app id above stay as they are.
  EXPECT_EQ(host::promo::queryValue("a&b=c d/#"), "a%26b%3Dc%20d%2F%23");
}

}  // namespace
