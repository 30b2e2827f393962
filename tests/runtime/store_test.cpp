// Stores: the file format, broken files, refused names, writes that survive a kill or fail
// part-way, damaged files set aside, and two copies of the app on one data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>

#include "platform/posix_files.hpp"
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

std::shared_ptr<Store> openIn(const std::string& dir, const std::string& name) {
  return Store::open(platform::posixFiles(), dir, name);
}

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
    auto s = openIn(dir.path, "tamoreloT826SC");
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
  auto back = openIn(dir.path, "tamoreloT826SC");
  EXPECT_EQ(back->items(), sample());
  EXPECT_EQ(back->getBytes("context"), (Store::Bytes{0, 1, 0, 0, 255, 0, 'x', 0}));
  EXPECT_EQ(back->getInt("min"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(back->getText("名前"), "かな\n\ttext");
  // Only its two copies are left behind: no temporary.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"tamoreloT826SC.store", "tamoreloT826SC.store.prev"}));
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
    fs::remove(dir.path + "/p.store.prev");  // the only copy
    LogCapture log;
    auto s = openIn(dir.path, "p");
    EXPECT_TRUE(s->items().empty());
    EXPECT_EQ(log.lines.size(), 1u);
    // It can be written afresh.
    s->setInt("TextPass", 2);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 2);
  }
  // A folder where the file should be: also empty and one line, never a crash.
  fs::create_directory(dir.path + "/d.store");
  LogCapture log;
  EXPECT_TRUE(openIn(dir.path, "d")->items().empty());
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(StoreFile, MissingFileIsQuietlyEmptyAndFolderIsMade) {
  TempDir dir;
  std::string nested = dir.path + "/a/b";
  LogCapture log;
  auto s = openIn(nested, "SavedImg");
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
    auto s = openIn(dir.path, name);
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
  auto s = openIn(dir.path, "p");
  s->setInt("TextPass", 5);
  EXPECT_TRUE(s->flush());
  EXPECT_EQ(readAll(victim), (Store::Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 5);
}

TEST(StoreFile, UnflushedChangesAreWrittenWhenTheStoreGoesAway) {
  TempDir dir;
  openIn(dir.path, "SavedImg")->setText("url", "http://a.invalid/");
  EXPECT_EQ(openIn(dir.path, "SavedImg")->getText("url"), "http://a.invalid/");
}

TEST(StoreFile, OpensInTheRuntimesDataFolder) {
  TempDir dir;
  RuntimeOptions o;
  o.dataDir = dir.path + "/data";
  o.files = platform::posixFiles();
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
  auto first = openIn(dir.path, "k");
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
  int sawA = 0, sawB = 0, midWrite = 0, betweenRenames = 0;
  int64_t lastCount = 0;
  for (int round = 0; round < rounds; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto s = openIn(dir.path, "k");
      int64_t count = s->getInt("n").value_or(0);
      for (unsigned n = 0;; ++n) {
        fill(*s, (n & 1) ? a : b);
        s->setInt("n", ++count);  // one more each write: what a reader sees never goes down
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
    // Read as the app does: a kill between the two renames leaves the old content as the
    // previous copy and no current one.
    if (!fs::exists(dir.path + "/k.store")) ++betweenRenames;
    LogCapture log;
    Items got = openIn(dir.path, "k")->items();
    for (auto& l : log.lines) EXPECT_EQ(l.find("damaged"), std::string::npos) << l;
    if (auto n = got.find("n"); n != got.end()) {
      int64_t count = std::get<int64_t>(n->second);
      EXPECT_GE(count, lastCount) << "round " << round << ": an earlier write came back";
      lastCount = count;
      got.erase(n);
    }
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
  RecordProperty("betweenRenames", betweenRenames);
}

// ---------------------------------------------------------------- faults, damage, two copies

// The real files with one step made to fail, as a full disk or a failing device would.
class FaultyFiles : public platform::PosixFiles {
 public:
  enum class Step { None, Create, Write, FullDisk, Sync, Close, Rename, SyncFolder, Lock };
  Step failing = Step::None;

  Handle create(const std::string& path, std::string& why) override {
    if (failing == Step::Create) return why = "Read-only file system", -1;
    return PosixFiles::create(path, why);
  }
  bool write(Handle h, const uint8_t* data, size_t size, std::string& why) override {
    if (failing == Step::Write) return why = "Input/output error", false;
    if (failing == Step::FullDisk) {  // part of it fits, then the disk is full
      PosixFiles::write(h, data, size / 2, why);
      return why = "No space left on device", false;
    }
    return PosixFiles::write(h, data, size, why);
  }
  bool sync(Handle h, std::string& why) override {
    if (failing == Step::Sync) return why = "Input/output error", false;
    return PosixFiles::sync(h, why);
  }
  bool close(Handle h, std::string& why) override {
    bool ok = PosixFiles::close(h, why);
    if (failing == Step::Close) return why = "Input/output error", false;
    return ok;
  }
  bool rename(const std::string& from, const std::string& to, std::string& why) override {
    // Only the step that makes the new content current.
    if (failing == Step::Rename && from.size() > 4 && from.compare(from.size() - 4, 4, ".tmp") == 0)
      return why = "Input/output error", false;
    return PosixFiles::rename(from, to, why);
  }
  bool syncFolder(const std::string& dir, std::string& why) override {
    if (failing == Step::SyncFolder) return why = "Input/output error", false;
    return PosixFiles::syncFolder(dir, why);
  }
  Handle lockFolder(const std::string& dir, int waitMs, std::string& why) override {
    if (failing == Step::Lock) return why = "held elsewhere", -1;
    return PosixFiles::lockFolder(dir, waitMs, why);
  }
};

Items textPass(int64_t v) {
  Items it;
  it["TextPass"] = v;
  return it;
}

TEST(StoreFaults, AFailedWriteKeepsTheOldContentLogsOnceAndIsRetriedAtTheNextWrite) {
  using Step = FaultyFiles::Step;
  const std::pair<const char*, Step> cases[] = {
      {"create", Step::Create}, {"write", Step::Write},   {"full disk", Step::FullDisk},
      {"sync", Step::Sync},     {"close", Step::Close},   {"rename", Step::Rename},
      {"folder sync", Step::SyncFolder}, {"lock", Step::Lock},
  };
  for (const auto& [what, step] : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    auto files = std::make_shared<FaultyFiles>();
    auto s = Store::open(files, dir.path, "tamoreloT826SC");
    s->setInt("TextPass", 3);
    ASSERT_TRUE(s->flush());

    files->failing = step;
    s->setInt("TextPass", 4);
    {
      LogCapture log;
      EXPECT_FALSE(s->flush());
      EXPECT_EQ(log.lines.size(), 1u);
      if (!log.lines.empty()) {
        EXPECT_NE(log.lines[0].find("tried again"), std::string::npos);
      }
    }
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(s->getInt("TextPass"), 4);  // this copy goes on with what it was told
    if (step != Step::SyncFolder) {  // there the content did reach the file, only not durably
      EXPECT_EQ(openIn(dir.path, "tamoreloT826SC")->items(), textPass(3));
    }
    EXPECT_FALSE(fs::exists(dir.path + "/tamoreloT826SC.store.tmp"));

    // A second failure is one more line, no more. (A failed folder sync left the content
    // in the file: there is nothing left to write.)
    if (step != Step::SyncFolder) {
      LogCapture log;
      EXPECT_FALSE(s->flush());
      EXPECT_EQ(log.lines.size(), 1u);
    }
    // Once the device is back, the next write carries the change.
    files->failing = Step::None;
    s->setText("url", "http://a.invalid/");
    EXPECT_TRUE(s->flush());
    EXPECT_FALSE(s->dirty());
    auto back = openIn(dir.path, "tamoreloT826SC");
    EXPECT_EQ(back->getInt("TextPass"), 4);
    EXPECT_EQ(back->getText("url"), "http://a.invalid/");
  }
}

TEST(StoreFaults, BothCopiesHoldTheNewestGeneration) {
  TempDir dir;
  auto s = openIn(dir.path, "p");
  for (int64_t v : {1, 2, 3}) {
    s->setInt("TextPass", v);
    ASSERT_TRUE(s->flush());
  }
  auto generationOf = [&](const std::string& name) {
    Items items;
    uint64_t generation = 0;
    EXPECT_TRUE(Store::decode(readAll(dir.path + "/" + name), items, &generation)) << name;
    EXPECT_EQ(items, textPass(3)) << name;
    return generation;
  };
  EXPECT_EQ(generationOf("p.store"), 3u);
  EXPECT_EQ(generationOf("p.store.prev"), 3u);
  // A flush with nothing new writes nothing.
  ASSERT_TRUE(s->flush());
  EXPECT_EQ(generationOf("p.store"), 3u);
  EXPECT_EQ(generationOf("p.store.prev"), 3u);
}

// Before: one damaged byte read as empty, and the next write replaced the damaged file.
TEST(StoreDamage, ADamagedFileIsSetAsideAndTheSecondCopyRead) {
  Store::Bytes good = Store::encode(textPass(5));
  Store::Bytes flipped = good;
  flipped[13] ^= 1;
  const std::pair<const char*, Store::Bytes> cases[] = {
      {"a flipped byte", flipped},
      {"truncated", Store::Bytes(good.begin(), good.end() - 3)},
      {"empty", {}},
      {"not a store", Store::Bytes{'h', 'i', '\n'}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    {
      auto s = openIn(dir.path, "p");
      s->setInt("TextPass", 4);
      ASSERT_TRUE(s->flush());
      s->setInt("TextPass", 5);
      ASSERT_TRUE(s->flush());
    }
    writeAll(dir.path + "/p.store", bytes);
    LogCapture log;
    auto s = openIn(dir.path, "p");
    EXPECT_EQ(s->getInt("TextPass"), 5);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("set aside as p.store.damaged"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("read the second copy"), std::string::npos) << log.lines[0];
    EXPECT_EQ(readAll(dir.path + "/p.store.damaged"), bytes);
    // Later writes never touch the damaged file.
    s->setInt("TextPass", 6);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(readAll(dir.path + "/p.store.damaged"), bytes);
    EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 6);
  }
  // Damage found again is kept beside the first; both copies damaged: empty.
  TempDir dir;
  writeAll(dir.path + "/p.store.damaged", {'o', 'l', 'd'});
  writeAll(dir.path + "/p.store", flipped);
  writeAll(dir.path + "/p.store.prev", {'x'});
  LogCapture log;
  EXPECT_TRUE(openIn(dir.path, "p")->items().empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("second copy is damaged too"), std::string::npos) << log.lines[0];
  EXPECT_EQ(readAll(dir.path + "/p.store.damaged"), (Store::Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(readAll(dir.path + "/p.store.damaged-2"), flipped);
}

// Before: open() blocked on a FIFO at the store path, and start-up hung.
TEST(StoreDamage, AFifoAtTheStorePathNeitherBlocksNorIsWrittenThrough) {
  TempDir dir;
  std::string fifo = dir.path + "/p.store";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::shared_ptr<Store> s;
  std::thread t([&] {
    s = openIn(dir.path, "p");
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!done) {  // hung: give it a writer so that the thread can end, then fail
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  t.join();
  ASSERT_TRUE(done) << "opening the store blocked on a FIFO";
  EXPECT_TRUE(s->items().empty());
  EXPECT_TRUE(fs::is_fifo(dir.path + "/p.store.damaged"));  // moved aside, not unlinked
  s->setInt("TextPass", 2);
  EXPECT_TRUE(s->flush());
  EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 2);
}

// Only ever larger, judged against what is on disk: the host's rule for progress.
std::function<void(Store&)> raiseTo(int64_t v) {
  return [v](Store& s) {
    if (v > s.getInt("TextPass").value_or(0)) s.setInt("TextPass", v);
  };
}

// Both copies as two writes leave them: 4, then 5.
std::pair<Store::Bytes, Store::Bytes> writtenFourThenFive() {
  TempDir dir;
  auto s = openIn(dir.path, "p");
  for (int64_t v : {4, 5}) {
    s->setInt("TextPass", v);
    EXPECT_TRUE(s->flush());
  }
  return {readAll(dir.path + "/p.store"), readAll(dir.path + "/p.store.prev")};
}

// Every damage of one byte or of the length: each byte flipped and zeroed, every shorter
// length, a byte more. Damage that leaves the file as it was is no damage.
std::vector<std::pair<std::string, Store::Bytes>> everySingleDamage(const Store::Bytes& good) {
  std::vector<std::pair<std::string, Store::Bytes>> out;
  auto add = [&](std::string what, Store::Bytes b) {
    if (b != good) out.emplace_back(std::move(what), std::move(b));
  };
  for (size_t i = 0; i < good.size(); ++i) {
    Store::Bytes b = good;
    b[i] ^= 0xFF;
    add("flip at " + std::to_string(i), b);
    b[i] = 0;
    add("zero at " + std::to_string(i), b);
  }
  for (size_t n = 0; n < good.size(); ++n)
    add("cut to " + std::to_string(n), Store::Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
  for (uint8_t extra : {uint8_t{0}, uint8_t{0xFF}}) {
    Store::Bytes b = good;
    b.push_back(extra);
    add("appended " + std::to_string(extra), b);
  }
  return out;
}

// Before: damage to the current copy read the previous one, a level lower (or none).
TEST(StoreDamage, OneDamagedByteOfEitherCopyLosesNoProgress) {
  auto [current, second] = writtenFourThenFive();
  const char* names[] = {"p.store", "p.store.prev"};
  int tried[2] = {0, 0}, lost[2] = {0, 0};
  for (int copy = 0; copy < 2; ++copy) {
    for (const auto& [what, bytes] : everySingleDamage(copy == 0 ? current : second)) {
      SCOPED_TRACE(std::string(names[copy]) + ", " + what);
      TempDir dir;
      writeAll(dir.path + "/p.store", copy == 0 ? bytes : current);
      writeAll(dir.path + "/p.store.prev", copy == 1 ? bytes : second);
      ++tried[copy];
      LogCapture log;
      auto s = openIn(dir.path, "p");
      if (s->getInt("TextPass") != 5) ++lost[copy];
      EXPECT_EQ(log.lines.size(), 1u);
      // The damaged file is kept aside; the next write leaves two good copies again.
      EXPECT_EQ(readAll(dir.path + "/" + names[copy] + ".damaged"), bytes);
      ASSERT_TRUE(s->update(raiseTo(6)));
      for (const char* name : names) {
        Items back;
        EXPECT_TRUE(Store::decode(readAll(dir.path + "/" + name), back)) << name;
        EXPECT_EQ(back, textPass(6)) << name;
      }
    }
  }
  std::printf("store damage: %d damages tried on the current copy, %d on the second; "
              "%d and %d lost or lowered progress\n", tried[0], tried[1], lost[0], lost[1]);
  RecordProperty("triedCurrent", tried[0]);
  RecordProperty("triedSecond", tried[1]);
  EXPECT_GE(tried[0], 2 * static_cast<int>(current.size()));  // every offset, every length
  EXPECT_EQ(lost[0], 0);
  EXPECT_EQ(lost[1], 0);
}

TEST(StoreDamage, BothCopiesDamagedReadAsLevelOneWithOneLogLine) {
  auto [current, second] = writtenFourThenFive();
  auto flipped = [](Store::Bytes b, size_t at) {
    b[at] ^= 0xFF;
    return b;
  };
  const struct {
    const char* what;
    Store::Bytes current, second;
  } cases[] = {
      {"both flipped", flipped(current, 20), flipped(second, 20)},
      {"cut and emptied", Store::Bytes(current.begin(), current.end() - 1), {}},
      {"not stores", {'h', 'i'}, {'x'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeAll(dir.path + "/p.store", c.current);
    writeAll(dir.path + "/p.store.prev", c.second);
    LogCapture log;
    auto s = openIn(dir.path, "p");
    EXPECT_TRUE(s->items().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("damaged too"), std::string::npos) << log.lines[0];
    EXPECT_EQ(readAll(dir.path + "/p.store.damaged"), c.current);
    EXPECT_EQ(readAll(dir.path + "/p.store.prev.damaged"), c.second);
    ASSERT_TRUE(s->update(raiseTo(2)));
    EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 2);
  }
}

// Before: with nine damaged copies kept, the store refused every write for good.
TEST(StoreDamage, TheOldestSetAsideCopyMakesRoomForTheNewest) {
  TempDir dir;
  auto slot = [&](int n) {
    return dir.path + "/p.store.damaged" + (n > 1 ? "-" + std::to_string(n) : "");
  };
  auto s = openIn(dir.path, "p");
  s->setInt("TextPass", 3);
  ASSERT_TRUE(s->flush());
  for (int n = 1; n <= 9; ++n) writeAll(slot(n), {'o', static_cast<uint8_t>(n)});
  for (uint8_t round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Store::Bytes bad = readAll(dir.path + "/p.store");
    bad[10] ^= 0xFF;
    writeAll(dir.path + "/p.store", bad);
    auto again = openIn(dir.path, "p");
    EXPECT_EQ(again->getInt("TextPass"), 2 + round);
    ASSERT_TRUE(again->update(raiseTo(3 + round)));
    EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 3 + round);
    // Nine kept, the oldest gone, the newest last.
    for (int n = 1; n <= 9 - round; ++n)
      EXPECT_EQ(readAll(slot(n)), (Store::Bytes{'o', static_cast<uint8_t>(n + round)})) << n;
    EXPECT_EQ(readAll(slot(9)), bad);
    EXPECT_FALSE(fs::exists(slot(10)));
  }
}

// The two files exactly as the build before wrote them (format 1): the current copy with
// TextPass 5, the previous one with 4.
const Store::Bytes kFormerCurrent = {
    0x54, 0x4d, 0x53, 0x54, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08,
    0x00, 0x00, 0x00, 0x54, 0x65, 0x78, 0x74, 0x50, 0x61, 0x73, 0x73, 0x01, 0x05,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa5, 0xc4, 0x45, 0xe8};
const Store::Bytes kFormerPrevious = {
    0x54, 0x4d, 0x53, 0x54, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08,
    0x00, 0x00, 0x00, 0x54, 0x65, 0x78, 0x74, 0x50, 0x61, 0x73, 0x73, 0x01, 0x04,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3b, 0xc4, 0xef, 0x24};

TEST(StoreFile, FilesOfTheFormerLayoutReadAndUpgradeWithNothingLost) {
  const struct {
    const char* what;
    bool withCurrent;
    int64_t reads;
  } cases[] = {
      {"current and previous copy", true, 5},
      {"killed between its two renames: only the previous copy", false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.withCurrent) writeAll(dir.path + "/p.store", kFormerCurrent);
    writeAll(dir.path + "/p.store.prev", kFormerPrevious);
    auto s = openIn(dir.path, "p");
    EXPECT_EQ(s->getInt("TextPass"), c.reads);
    ASSERT_TRUE(s->update(raiseTo(c.reads + 1)));
    for (const char* name : {"p.store", "p.store.prev"}) {
      Items back;
      EXPECT_TRUE(Store::decode(readAll(dir.path + "/" + name), back)) << name;
      EXPECT_EQ(back, textPass(c.reads + 1)) << name;
    }
    // Upgraded: one damaged copy now loses nothing.
    writeAll(dir.path + "/p.store", {'x'});
    EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), c.reads + 1);
  }
}

// Before: a second copy of the app compared with the value it read at start and lowered
// the progress another copy had written (5 -> 2).
TEST(StoreTwoCopies, UpdateJudgesAgainstTheDiskSoProgressNeverGoesDown) {
  TempDir dir;
  auto files = std::make_shared<FaultyFiles>();
  auto first = Store::open(files, dir.path, "p");
  auto second = openIn(dir.path, "p");  // both started on an empty store
  ASSERT_TRUE(second->update(raiseTo(5)));
  ASSERT_TRUE(first->update(raiseTo(2)));
  EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 5);
  EXPECT_EQ(first->getInt("TextPass"), 5);  // and the first copy now knows it

  // A failed write is retried by the same rule, not replayed as a plain value: 6 fails,
  // another copy writes 7, the retry of 6 leaves 7.
  files->failing = FaultyFiles::Step::Write;
  EXPECT_FALSE(first->update(raiseTo(6)));
  ASSERT_TRUE(second->update(raiseTo(7)));
  files->failing = FaultyFiles::Step::None;
  EXPECT_TRUE(first->flush());
  EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 7);

  // Plain sets of other keys from two copies both survive.
  first->setText("a", "1");
  second->setText("b", "2");
  ASSERT_TRUE(first->flush());
  ASSERT_TRUE(second->flush());
  auto both = openIn(dir.path, "p");
  EXPECT_EQ(both->getText("a"), "1");
  EXPECT_EQ(both->getText("b"), "2");
}

TEST(StoreTwoCopies, TwoProcessesCountingUnderTheLockLoseNoUpdate) {
  TempDir dir;
  const int each = 150;
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto s = openIn(dir.path, "n");
      for (int i = 0; i < each; ++i)
        if (!s->update([](Store& st) { st.setInt("n", st.getInt("n").value_or(0) + 1); })) _exit(3);
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(openIn(dir.path, "n")->getInt("n"), 2 * each);
}

TEST(StoreTwoCopies, AFolderLockHeldElsewhereGivesAReadOnlyOpenAndAFailedWrite) {
  TempDir dir;
  {
    auto s = openIn(dir.path, "p");
    s->setInt("TextPass", 3);
    ASSERT_TRUE(s->flush());
  }
  int fd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {  // holds the folder, as a stuck copy of the app would
    ::flock(fd, LOCK_EX);
    pause();
    _exit(0);
  }
  ::close(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::shared_ptr<Store> s;
  {
    LogCapture log;
    s = openIn(dir.path, "p");
    EXPECT_EQ(s->getInt("TextPass"), 3);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("without the folder lock"), std::string::npos);
    s->setInt("TextPass", 4);
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(log.lines.size(), 2u);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(s->flush());
  EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 4);
}

// Another copy may be half-way through its renames: without the folder lock a damaged file
// is read past, never moved.
TEST(StoreTwoCopies, WithoutTheFolderLockADamagedCopyStaysWhereItIs) {
  TempDir dir;
  auto files = std::make_shared<FaultyFiles>();
  {
    auto s = Store::open(files, dir.path, "p");
    s->setInt("TextPass", 5);
    ASSERT_TRUE(s->flush());
  }
  Store::Bytes bad = readAll(dir.path + "/p.store");
  bad[12] ^= 0xFF;
  writeAll(dir.path + "/p.store", bad);
  files->failing = FaultyFiles::Step::Lock;
  std::shared_ptr<Store> s;
  {
    LogCapture log;
    s = Store::open(files, dir.path, "p");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("without the folder lock"), std::string::npos) << log.lines[0];
  }
  EXPECT_EQ(readAll(dir.path + "/p.store"), bad);
  EXPECT_FALSE(fs::exists(dir.path + "/p.store.damaged"));
  // With the lock, the next write sets it aside.
  files->failing = FaultyFiles::Step::None;
  ASSERT_TRUE(s->update(raiseTo(6)));
  EXPECT_EQ(readAll(dir.path + "/p.store.damaged"), bad);
  EXPECT_EQ(openIn(dir.path, "p")->getInt("TextPass"), 6);
}

}  // namespace
}  // namespace rt
