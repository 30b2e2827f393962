// Stores: the file format, broken files, refused names, and writes that survive a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/store.hpp"

namespace rt {
namespace {

namespace fs = std::filesystem;
using Items = std::map<std::string, Store::Item, std::less<>>;

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tamorelo-store-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

struct LogCapture {
  std::vector<std::string> lines;
  LogSink previous;
  LogCapture() {
    previous = setLogSink([this](LogLevel l, std::string_view m) {
      if (l >= LogLevel::Info) lines.emplace_back(m);
    });
  }
  ~LogCapture() { setLogSink(std::move(previous)); }
};

Store::Bytes readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Store::Bytes(std::istreambuf_iterator<char>(f), {});
}

void writeAll(const std::string& path, const Store::Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Items sample() {
  Items it;
  it["TextPass"] = int64_t{4};
  it["min"] = std::numeric_limits<int64_t>::min();
  it["max"] = std::numeric_limits<int64_t>::max();
  it["url"] = std::string("http://example.invalid/a?b=c");
  it["名前"] = std::string("かな\n\ttext");
  it["empty"] = std::string();
  it["context"] = Store::Bytes{0, 1, 0, 0, 255, 0, 'x', 0};
  it[""] = Store::Bytes{};
  return it;
}

// A checksummed file around a hand-made body, to reach the checks behind the checksum.
Store::Bytes withCrc(Store::Bytes body) {
  // CRC-32 (IEEE), computed bit by bit: independent of the table-driven one under test.
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t byte : body) {
    c ^= byte;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(c >> (8 * i)));
  return body;
}

TEST(StoreFormat, RoundTripsEveryKindOfItem) {
  TempDir dir;
  {
    auto s = Store::open(dir.path, "tamoreloT826SC");
    EXPECT_TRUE(s->items().empty());
    for (const auto& [k, v] : sample()) {
      if (auto* i = std::get_if<int64_t>(&v)) s->setInt(k, *i);
      if (auto* t = std::get_if<std::string>(&v)) s->setText(k, *t);
      if (auto* b = std::get_if<Store::Bytes>(&v)) s->setBytes(k, *b);
    }
    EXPECT_TRUE(s->dirty());
    EXPECT_TRUE(s->flush());
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(s->path(), dir.path + "/tamoreloT826SC.store");
  }
  auto back = Store::open(dir.path, "tamoreloT826SC");
  EXPECT_EQ(back->items(), sample());
  EXPECT_EQ(back->getBytes("context"), (Store::Bytes{0, 1, 0, 0, 255, 0, 'x', 0}));
  EXPECT_EQ(back->getInt("min"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(back->getText("名前"), "かな\n\ttext");
  // Only the store file is left behind: no temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(StoreFormat, ReadsTypedAndNumericText) {
  Store s;
  s.setText("n", "4");
  s.setText("spaced", " 7 ");
  s.setText("neg", "-3");
  s.setText("plus", "+5");
  s.setText("frac", "4.5");
  s.setText("word", "abc");
  s.setText("blank", "");
  s.setText("huge", "99999999999999999999");
  s.setInt("i", 12);
  s.setBytes("b", {'4'});
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"n", 4},     {"spaced", 7},         {"neg", -3},           {"plus", 5},
      {"frac", {}}, {"word", {}},          {"blank", {}},         {"huge", {}},
      {"i", 12},    {"b", {}},             {"absent", {}},
  };
  for (const auto& [key, want] : cases) EXPECT_EQ(s.getInt(key), want) << key;
  EXPECT_EQ(s.getText("i"), std::nullopt);
  EXPECT_EQ(s.getBytes("n"), std::nullopt);
  EXPECT_TRUE(s.has("blank"));
  s.remove("blank");
  EXPECT_FALSE(s.has("blank"));
  s.clear();
  EXPECT_TRUE(s.items().empty());
}

TEST(StoreFormat, DecodeRefusesEveryTruncationAndEveryFlippedByte) {
  Store::Bytes good = Store::encode(sample());
  Items out;
  ASSERT_TRUE(Store::decode(good, out));
  for (size_t n = 0; n < good.size(); ++n) {
    Store::Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(Store::decode(cut, out)) << "cut at " << n;
    EXPECT_TRUE(out.empty());
  }
  for (size_t i = 0; i < good.size(); ++i) {
    Store::Bytes bad = good;
    bad[i] ^= 0x10;
    EXPECT_FALSE(Store::decode(bad, out)) << "flipped at " << i;
  }
}

TEST(StoreFormat, DecodeChecksWhatTheChecksumCannot) {
  auto header = [](uint32_t version, uint32_t count) {
    Store::Bytes b = {'T', 'M', 'S', 'T'};
    for (uint32_t v : {version, count})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
  };
  auto entry = [](Store::Bytes& b, const std::string& key, uint8_t type, Store::Bytes payload) {
    uint32_t n = static_cast<uint32_t>(key.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
    b.insert(b.end(), key.begin(), key.end());
    b.push_back(type);
    b.insert(b.end(), payload.begin(), payload.end());
  };
  Store::Bytes int8(8, 0);
  struct Case {
    const char* what;
    Store::Bytes body;
  };
  std::vector<Case> cases;
  {
    Store::Bytes b = header(1, 1);
    b[0] = 'X';
    entry(b, "k", 1, int8);
    cases.push_back({"magic", b});
  }
  {
    Store::Bytes b = header(2, 1);
    entry(b, "k", 1, int8);
    cases.push_back({"version", b});
  }
  {
    Store::Bytes b = header(1, 2);
    entry(b, "k", 1, int8);
    entry(b, "k", 1, int8);
    cases.push_back({"key twice", b});
  }
  {
    Store::Bytes b = header(1, 1);
    entry(b, "k", 9, int8);
    cases.push_back({"unknown type", b});
  }
  {
    Store::Bytes b = header(1, 1);
    entry(b, "k", 1, int8);
    b.push_back(0);
    cases.push_back({"trailing bytes", b});
  }
  {
    Store::Bytes b = header(1, 0xFFFFFFFF);
    entry(b, "k", 1, int8);
    cases.push_back({"count beyond the data", b});
  }
  {
    Store::Bytes b = header(1, 1);
    entry(b, "k", 2, {0xFF, 0xFF, 0xFF, 0xFF, 'a'});
    cases.push_back({"text length beyond the data", b});
  }
  {
    Store::Bytes b = header(1, 1);
    for (int i = 0; i < 4; ++i) b.push_back(0xFF);  // key length
    cases.push_back({"key length beyond the data", b});
  }
  Items out;
  for (const auto& c : cases) EXPECT_FALSE(Store::decode(withCrc(c.body), out)) << c.what;
  // The same builder makes a store that does read.
  Store::Bytes ok = header(1, 1);
  entry(ok, "k", 1, {5, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(Store::decode(withCrc(ok), out));
  EXPECT_EQ(out.at("k"), Store::Item(int64_t{5}));
}

TEST(StoreFile, BrokenFileReadsAsEmptyWithOneLogLine) {
  TempDir dir;
  Store::Bytes good = Store::encode(sample());
  Store::Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  Store::Bytes flipped = good;
  flipped[good.size() / 3] ^= 1;
  const std::pair<const char*, Store::Bytes> cases[] = {
      {"empty", {}},
      {"truncated", truncated},
      {"flipped", flipped},
      {"text", Store::Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    writeAll(dir.path + "/p.store", bytes);
    LogCapture log;
    auto s = Store::open(dir.path, "p");
    EXPECT_TRUE(s->items().empty());
    EXPECT_EQ(log.lines.size(), 1u);
    // It can be written afresh.
    s->setInt("TextPass", 2);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(Store::open(dir.path, "p")->getInt("TextPass"), 2);
  }
  // A folder where the file should be: also empty and one line, never a crash.
  fs::create_directory(dir.path + "/d.store");
  LogCapture log;
  EXPECT_TRUE(Store::open(dir.path, "d")->items().empty());
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(StoreFile, MissingFileIsQuietlyEmptyAndFolderIsMade) {
  TempDir dir;
  std::string nested = dir.path + "/a/b";
  LogCapture log;
  auto s = Store::open(nested, "SavedImg");
  EXPECT_TRUE(s->items().empty());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(fs::is_directory(nested));
  s->setBytes("context", {1, 2, 3});
  EXPECT_TRUE(s->flush());
  EXPECT_TRUE(fs::exists(nested + "/SavedImg.store"));
}

TEST(StoreFile, UnsafeNamesAreRefusedAndNeverWritten) {
  TempDir dir;
  const std::string names[] = {"",     ".",     "..",  "a/b",    "../x", "a b",
                               "x\ty", "ü",     "/abs", std::string("nul\0x", 5)};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    LogCapture log;
    auto s = Store::open(dir.path, name);
    EXPECT_FALSE(log.lines.empty());
    EXPECT_TRUE(s->path().empty());
    s->setInt("k", 1);
    EXPECT_FALSE(s->flush());
  }
  EXPECT_TRUE(fs::is_empty(dir.path));
  EXPECT_FALSE(fs::exists(dir.path + "/../x.store"));
}

TEST(StoreFile, WriteNeverFollowsALinkAtTheTemporaryName) {
  TempDir dir;
  std::string victim = dir.path + "/victim";
  writeAll(victim, {'k', 'e', 'e', 'p'});
  fs::create_symlink(victim, dir.path + "/p.store.tmp");
  auto s = Store::open(dir.path, "p");
  s->setInt("TextPass", 5);
  EXPECT_TRUE(s->flush());
  EXPECT_EQ(readAll(victim), (Store::Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(Store::open(dir.path, "p")->getInt("TextPass"), 5);
}

TEST(StoreFile, UnflushedChangesAreWrittenWhenTheStoreGoesAway) {
  TempDir dir;
  Store::open(dir.path, "SavedImg")->setText("url", "http://a.invalid/");
  EXPECT_EQ(Store::open(dir.path, "SavedImg")->getText("url"), "http://a.invalid/");
}

TEST(StoreFile, OpensInTheRuntimesDataFolder) {
  TempDir dir;
  RuntimeOptions o;
  o.dataDir = dir.path + "/data";
  Runtime rt(o);
  auto s = Store::open("tamoreloT826SC");
  s->setInt("TextPass", 8);
  EXPECT_TRUE(s->flush());
  EXPECT_TRUE(fs::exists(dir.path + "/data/tamoreloT826SC.store"));
}

// A writer killed at random moments, many times over: the file always holds one whole
// version, never a mix or a torn write.
TEST(StoreFile, KilledWriterLeavesTheOldOrTheNewContent) {
  TempDir dir;
  Items a;
  a["TextPass"] = int64_t{3};
  a["url"] = std::string("first");
  Items b;
  b["TextPass"] = int64_t{7};
  b["context"] = Store::Bytes(256 * 1024, 0xAB);  // large, so a kill often lands mid-write
  auto fill = [](Store& s, const Items& items) {
    s.clear();
    for (const auto& [k, v] : items) {
      if (auto* i = std::get_if<int64_t>(&v)) s.setInt(k, *i);
      if (auto* t = std::get_if<std::string>(&v)) s.setText(k, *t);
      if (auto* x = std::get_if<Store::Bytes>(&v)) s.setBytes(k, *x);
    }
  };
  auto first = Store::open(dir.path, "k");
  fill(*first, a);
  ASSERT_TRUE(first->flush());
  // Time one write, to spread the kills over a few of them.
  auto t0 = std::chrono::steady_clock::now();
  fill(*first, b);
  ASSERT_TRUE(first->flush());
  auto writeUs = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - t0).count();
  fill(*first, a);
  ASSERT_TRUE(first->flush());
  first.reset();

  std::mt19937 gen(4242);
  const int rounds = 120;
  int sawA = 0, sawB = 0, midWrite = 0;
  for (int round = 0; round < rounds; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto s = Store::open(dir.path, "k");
      for (unsigned n = 0;; ++n) {
        fill(*s, (n & 1) ? a : b);
        if (!s->flush()) _exit(3);
      }
    }
    auto spread = static_cast<unsigned>(std::max<int64_t>(writeUs * 4, 500));
    std::this_thread::sleep_for(std::chrono::microseconds(gen() % spread));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

    // A temporary left behind means the kill landed between its creation and the rename.
    std::error_code ec;
    if (fs::exists(dir.path + "/k.store.tmp", ec)) {
      ++midWrite;
      fs::remove(dir.path + "/k.store.tmp", ec);
    }
    Items got;
    ASSERT_TRUE(Store::decode(readAll(dir.path + "/k.store"), got)) << "round " << round;
    if (got == a)
      ++sawA;
    else if (got == b)
      ++sawB;
    else
      FAIL() << "round " << round << ": neither content";
  }
  EXPECT_EQ(sawA + sawB, rounds);
  EXPECT_GT(sawB, 0);  // the writer did get through, so the kills hit live writes
  EXPECT_GT(midWrite, 0);  // and some of them landed inside a write
}

}  // namespace
}  // namespace rt
