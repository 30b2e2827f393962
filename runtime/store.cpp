// Stores on disk. File layout (little-endian):
//   "TMST"  u32 version (1)  u32 entry count
//   per entry: u32 key length, key, u8 type (1 int64, 2 text, 3 bytes),
//              int64: 8 bytes; text and bytes: u32 length, data
//   u32 CRC-32 of everything before it
// The checksum over the whole file catches truncation and damage alike. Beside NAME.store
// lie NAME.store.prev (the copy before the last write) and, when damage was found,
// NAME.store.damaged[-N], kept for whoever wants to look at it.
//
// A write: NAME.store.tmp is written and synced, the current copy becomes the previous one,
// the temporary becomes current, the folder is synced. A kill between the two renames
// leaves no current copy and the old content as the previous one, which is what is read.
#include "runtime/store.hpp"

#include <array>
#include <charconv>
#include <cstring>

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

constexpr int kLockWaitMs = 2000;
constexpr int kMaxSetAside = 9;

}  // namespace

Store::Bytes Store::encode(const Items& items) {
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

bool Store::decode(const Bytes& data, Items& items) {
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
  Items out;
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

std::shared_ptr<Store> Store::open(std::shared_ptr<Files> files, const std::string& dir,
                                   const std::string& name) {
  auto s = std::make_shared<Store>();
  s->files_ = files ? std::move(files) : noFiles();
  if (!validName(name)) {
    logWarn("store name refused (only letters, digits, '_', '.', '-'): \"" + name +
            "\"; it will not be written");
    return s;
  }
  std::string folder = dir.empty() ? std::string(".") : dir;
  std::string why;
  if (!s->files_->makeFolders(folder, why))
    logWarn("store folder " + folder + " could not be made: " + why);
  s->dir_ = folder;
  if (folder.back() != '/') folder += '/';
  s->path_ = folder + name + ".store";

  // Under the lock, so that no other copy is half-way through its two renames; without it
  // (another copy holds the folder too long) the store is read but nothing is moved.
  FolderLock lock(*s->files_, s->dir_, kLockWaitMs, why);
  bool currentGood = false;
  std::string note;
  s->items_ = s->load(lock.held(), currentGood, note);
  if (!lock.held()) note += (note.empty() ? "" : "; ") + std::string("read without the folder lock (") + why + ")";
  if (!note.empty()) logWarn("store " + s->path_ + ": " + note);
  return s;
}

std::shared_ptr<Store> Store::open(const std::string& name) {
  auto& r = Runtime::current();
  return open(r.options().files, r.options().dataDir, name);
}

Store::Items Store::load(bool locked, bool& currentGood, std::string& note) {
  currentGood = false;
  Items items;
  Bytes data;
  std::string why;
  Files::Read r = files_->read(path_, kMaxFile, data, why);
  if (r == Files::Read::Ok && decode(data, items)) {
    currentGood = true;
    return items;
  }
  if (r == Files::Read::Ok) why = "broken or truncated";
  if (r != Files::Read::Missing) {
    note = "damaged (" + why + ")";
    if (locked) setAside(note);
  }
  std::string prev = path_ + ".prev";
  Bytes prevData;
  std::string prevWhy;
  Files::Read pr = files_->read(prev, kMaxFile, prevData, prevWhy);
  if (pr == Files::Read::Ok && decode(prevData, items)) {
    note += std::string(note.empty() ? "no current copy" : "") + "; read the previous copy";
    return items;
  }
  items.clear();
  if (pr != Files::Read::Missing)
    note += std::string(note.empty() ? "no current copy" : "") + "; the previous copy is damaged too";
  if (!note.empty()) note += "; reading it as empty";
  return items;
}

bool Store::setAside(std::string& note) {
  std::string why;
  for (int n = 1; n <= kMaxSetAside; ++n) {
    std::string aside = path_ + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "");
    if (files_->exists(aside)) continue;
    if (files_->rename(path_, aside, why)) {
      note += "; set aside as " + aside.substr(aside.find_last_of('/') + 1);
      blocked_ = false;
      return true;
    }
    break;
  }
  if (why.empty()) why = "too many damaged copies kept already";
  note += "; could not be set aside (" + why + "), so it will not be written over";
  blocked_ = true;
  return false;
}

Store::~Store() {
  if (dirty() && !path_.empty()) flush();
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

void Store::change(std::function<void(Store&)> fn) {
  fn(*this);
  if (!inCommit_) pending_.push_back(std::move(fn));
}

void Store::setInt(std::string_view key, int64_t v) {
  change([k = std::string(key), v](Store& s) { s.items_.insert_or_assign(k, Item(v)); });
}

void Store::setText(std::string_view key, std::string v) {
  change([k = std::string(key), v = std::move(v)](Store& s) { s.items_.insert_or_assign(k, Item(v)); });
}

void Store::setBytes(std::string_view key, Bytes v) {
  change([k = std::string(key), v = std::move(v)](Store& s) { s.items_.insert_or_assign(k, Item(v)); });
}

void Store::remove(std::string_view key) {
  if (!has(key)) return;
  change([k = std::string(key)](Store& s) {
    if (auto it = s.items_.find(k); it != s.items_.end()) s.items_.erase(it);
  });
}

void Store::clear() {
  if (items_.empty()) return;
  change([](Store& s) { s.items_.clear(); });
}

bool Store::flush() { return commit(nullptr); }

bool Store::update(const std::function<void(Store&)>& change) { return commit(&change); }

bool Store::failed(const std::string& what) {
  // One line for each write that fails; the changes stay pending for the next one.
  logWarn("store " + path_ + " not written: " + what + "; it will be tried again at the next write");
  failing_ = true;
  return false;
}

bool Store::commit(const std::function<void(Store&)>* fn) {
  if (inCommit_) return true;  // inside update(): the write follows the change
  if (fn) {
    pending_.push_back(*fn);
    inCommit_ = true;
    (*fn)(*this);  // seen at once in memory, whatever becomes of the write
    inCommit_ = false;
  }
  if (path_.empty()) {
    logWarn("store not written: its name was refused");
    return false;
  }
  std::string why;
  FolderLock lock(*files_, dir_, kLockWaitMs, why);
  if (!lock.held()) {
    return failed("the data folder could not be locked (" + why + ")");
  }
  // What is on disk now, with this copy's changes replayed on top: a rule such as "only
  // ever larger" is judged again against the disk, also when it is retried.
  bool currentGood = false;
  std::string note;
  Items base = load(true, currentGood, note);
  // Damage that came after this copy opened the store is worth its line; a missing current
  // copy is what the write below mends.
  if (note.rfind("damaged", 0) == 0 && !blocked_) logWarn("store " + path_ + ": " + note);
  items_ = base;
  inCommit_ = true;
  for (auto& p : pending_) p(*this);
  inCommit_ = false;
  if (currentGood && items_ == base) {  // nothing new for the disk
    pending_.clear();
    failing_ = false;
    return true;
  }
  if (blocked_) return failed(note);

  Bytes data = encode(items_);
  std::string tmp = path_ + ".tmp";
  std::string prev = path_ + ".prev";
  auto fail = [&](const std::string& what) {
    std::string ignored;
    files_->remove(tmp, ignored);
    return failed(what);
  };
  // A leftover from a killed write is removed first; the fresh file is made exclusively
  // and never through a link, so nothing planted under that name gets overwritten.
  if (!files_->remove(tmp, why)) return failed("cannot replace " + tmp + ": " + why);
  Files::Handle h = files_->create(tmp, why);
  if (h < 0) return failed("cannot create " + tmp + ": " + why);
  std::string step;
  if (!files_->write(h, data.data(), data.size(), why))
    step = "write";
  else if (!files_->sync(h, why))
    step = "sync";
  std::string closeWhy;
  bool closed = files_->close(h, closeWhy);
  if (!step.empty()) return fail(step + ": " + why);
  if (!closed) return fail("close: " + closeWhy);
  if (currentGood && !files_->rename(path_, prev, why))
    return fail("the previous copy could not be kept: " + why);
  if (!files_->rename(tmp, path_, why)) return fail("rename: " + why);
  if (!files_->syncFolder(dir_, why)) return failed("folder sync: " + why);
  pending_.clear();
  if (failing_) logInfo("store " + path_ + " written again");
  failing_ = false;
  return true;
}

}  // namespace rt
