// Stores on disk. File layout (little-endian):
//   "TMST"  u32 version (1)  u32 entry count
//   per entry: u32 key length, key, u8 type (1 int64, 2 text, 3 bytes),
//              int64: 8 bytes; text and bytes: u32 length, data
//   u32 CRC-32 of everything before it
// The checksum over the whole file catches truncation and damage alike; a write goes to a
// temporary file that replaces the old one only once it is safely on the device.
#include "runtime/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {
namespace {

constexpr uint8_t kMagic[4] = {'T', 'M', 'S', 'T'};
constexpr uint32_t kVersion = 1;
constexpr uint8_t kInt = 1, kText = 2, kBytes = 3;
// A store holds a few settings and at most a picture; anything larger is not ours.
constexpr size_t kMaxFile = 64u << 20;

uint32_t crc32(const uint8_t* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put32(Store::Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(Store::Bytes& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putBlob(Store::Bytes& out, const uint8_t* p, size_t n) {
  put32(out, static_cast<uint32_t>(n));
  out.insert(out.end(), p, p + n);
}

// Reads from a bounded span; every read fails once past the end.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool take(size_t n, const uint8_t*& out) {
    if (n > left) return false;
    out = p;
    p += n;
    left -= n;
    return true;
  }
  bool u8(uint8_t& v) {
    const uint8_t* q;
    if (!take(1, q)) return false;
    v = q[0];
    return true;
  }
  bool u32(uint32_t& v) {
    const uint8_t* q;
    if (!take(4, q)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(q[i]) << (8 * i);
    return true;
  }
  bool u64(uint64_t& v) {
    const uint8_t* q;
    if (!take(8, q)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(q[i]) << (8 * i);
    return true;
  }
  bool blob(const uint8_t*& data, size_t& n) {
    uint32_t len;
    if (!u32(len)) return false;
    n = len;
    return take(n, data);
  }
};

bool validName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWhole(const std::string& path, Store::Bytes& out, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    why = errnoText();
    return ReadResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ::close(fd);
    return ReadResult::Failed;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxFile) {
    why = "too large";
    ::close(fd);
    return ReadResult::Failed;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    ssize_t r = ::read(fd, out.data() + got, out.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  out.resize(got);
  return ReadResult::Ok;
}

}  // namespace

Store::Bytes Store::encode(const std::map<std::string, Item, std::less<>>& items) {
  Bytes out;
  out.insert(out.end(), kMagic, kMagic + 4);
  put32(out, kVersion);
  put32(out, static_cast<uint32_t>(items.size()));
  for (const auto& [key, item] : items) {
    putBlob(out, reinterpret_cast<const uint8_t*>(key.data()), key.size());
    if (const auto* i = std::get_if<int64_t>(&item)) {
      out.push_back(kInt);
      put64(out, static_cast<uint64_t>(*i));
    } else if (const auto* t = std::get_if<std::string>(&item)) {
      out.push_back(kText);
      putBlob(out, reinterpret_cast<const uint8_t*>(t->data()), t->size());
    } else {
      const auto& b = std::get<Bytes>(item);
      out.push_back(kBytes);
      putBlob(out, b.data(), b.size());
    }
  }
  put32(out, crc32(out.data(), out.size()));
  return out;
}

bool Store::decode(const Bytes& data, std::map<std::string, Item, std::less<>>& items) {
  items.clear();
  if (data.size() < 16) return false;
  size_t body = data.size() - 4;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(data[body + i]) << (8 * i);
  if (crc32(data.data(), body) != stored) return false;
  if (std::memcmp(data.data(), kMagic, 4) != 0) return false;
  Reader r{data.data() + 4, body - 4};
  uint32_t version, count;
  if (!r.u32(version) || version != kVersion || !r.u32(count)) return false;
  std::map<std::string, Item, std::less<>> out;
  for (uint32_t n = 0; n < count; ++n) {
    const uint8_t* k;
    size_t klen;
    uint8_t type;
    if (!r.blob(k, klen) || !r.u8(type)) return false;
    std::string key(reinterpret_cast<const char*>(k), klen);
    Item item;
    if (type == kInt) {
      uint64_t v;
      if (!r.u64(v)) return false;
      item = static_cast<int64_t>(v);
    } else if (type == kText || type == kBytes) {
      const uint8_t* p;
      size_t len;
      if (!r.blob(p, len)) return false;
      if (type == kText)
        item = std::string(reinterpret_cast<const char*>(p), len);
      else
        item = Bytes(p, p + len);
    } else {
      return false;
    }
    if (!out.emplace(std::move(key), std::move(item)).second) return false;  // a key twice
  }
  if (r.left != 0) return false;
  items = std::move(out);
  return true;
}

std::shared_ptr<Store> Store::open(const std::string& dir, const std::string& name) {
  auto s = std::make_shared<Store>();
  if (!validName(name)) {
    logWarn("store name refused (only letters, digits, '_', '.', '-'): \"" + name +
            "\"; it will not be written");
    return s;
  }
  std::string folder = dir.empty() ? std::string(".") : dir;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) logWarn("store folder " + folder + " could not be made: " + ec.message());
  if (folder.back() != '/') folder += '/';
  s->path_ = folder + name + ".store";

  Bytes data;
  std::string why;
  switch (readWhole(s->path_, data, why)) {
    case ReadResult::Missing:
      break;
    case ReadResult::Failed:
      logWarn("store " + s->path_ + " could not be read (" + why + "); reading it as empty");
      break;
    case ReadResult::Ok:
      if (!decode(data, s->items_))
        logWarn("store " + s->path_ + " is broken or truncated; reading it as empty");
      break;
  }
  return s;
}

std::shared_ptr<Store> Store::open(const std::string& name) {
  return open(Runtime::current().options().dataDir, name);
}

Store::~Store() {
  if (dirty_ && !path_.empty()) flush();
}

bool Store::has(std::string_view key) const { return items_.find(key) != items_.end(); }

const Store::Item* Store::get(std::string_view key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : &it->second;
}

std::optional<int64_t> Store::getInt(std::string_view key) const {
  const Item* it = get(key);
  if (!it) return std::nullopt;
  if (const auto* i = std::get_if<int64_t>(it)) return *i;
  if (const auto* t = std::get_if<std::string>(it)) {
    std::string_view s = *t;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return v;
  }
  return std::nullopt;
}

std::optional<std::string> Store::getText(std::string_view key) const {
  const Item* it = get(key);
  if (const auto* t = it ? std::get_if<std::string>(it) : nullptr) return *t;
  return std::nullopt;
}

std::optional<Store::Bytes> Store::getBytes(std::string_view key) const {
  const Item* it = get(key);
  if (const auto* b = it ? std::get_if<Bytes>(it) : nullptr) return *b;
  return std::nullopt;
}

void Store::setInt(std::string_view key, int64_t v) {
  items_.insert_or_assign(std::string(key), Item(v));
  dirty_ = true;
}

void Store::setText(std::string_view key, std::string v) {
  items_.insert_or_assign(std::string(key), Item(std::move(v)));
  dirty_ = true;
}

void Store::setBytes(std::string_view key, Bytes v) {
  items_.insert_or_assign(std::string(key), Item(std::move(v)));
  dirty_ = true;
}

void Store::remove(std::string_view key) {
  auto it = items_.find(key);
  if (it == items_.end()) return;
  items_.erase(it);
  dirty_ = true;
}

void Store::clear() {
  if (items_.empty()) return;
  items_.clear();
  dirty_ = true;
}

bool Store::flush() {
  if (path_.empty()) {
    logWarn("store not written: its name was refused");
    return false;
  }
  Bytes data = encode(items_);
  std::string tmp = path_ + ".tmp";
  auto fail = [&](const std::string& what) {
    logWarn("store " + path_ + " not written: " + what);
    ::unlink(tmp.c_str());
    return false;
  };
  // A leftover from a killed write is removed first; the fresh file is made exclusively
  // and never through a link, so nothing planted under that name gets overwritten.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT)
    return fail("cannot replace " + tmp + ": " + errnoText());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot create " + tmp + ": " + errnoText());
  if (!writeAll(fd, data.data(), data.size())) {
    std::string e = errnoText();
    ::close(fd);
    return fail("write: " + e);
  }
  if (::fsync(fd) != 0) {
    std::string e = errnoText();
    ::close(fd);
    return fail("sync: " + e);
  }
  if (::close(fd) != 0) return fail("close: " + errnoText());
  if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename: " + errnoText());
  // The rename itself is durable only once the folder is synced.
  std::string folder = path_.substr(0, path_.find_last_of('/') + 1);
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    int rc = ::fsync(dfd);
    int err = errno;
    ::close(dfd);
    // Some file systems cannot sync a folder; the file itself is then as safe as it gets.
    if (rc != 0 && err != EINVAL && err != ENOTSUP) {
      errno = err;
      logWarn("store " + path_ + ": folder sync failed: " + errnoText());
      return false;
    }
  }
  dirty_ = false;
  return true;
}

}  // namespace rt
