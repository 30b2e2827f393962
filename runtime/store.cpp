// Stores on disk. File layout (little-endian):
//   "TMST"  u32 version (2)  u64 generation  u32 entry count
//   per entry: u32 key length, key, u8 type (1 int64, 2 text, 3 bytes),
//              int64: 8 bytes; text and bytes: u32 length, data
//   u32 CRC-32 of everything before it
// Version 1, which earlier builds wrote, has no generation (it reads as 0). The checksum over
// the whole file catches truncation and damage alike.
//
// Two whole copies of the newest content lie side by side: NAME.store and NAME.store.prev
// (the name is the one earlier builds gave the copy before the last write, so what they
// left is read as it was). The reader takes the valid copy of the highest generation, the
// first on a tie, so one damaged file loses nothing. A damaged copy is set aside as
// COPY.damaged[-N] (the last nine kept), never written over.
//
// A write goes to each copy in turn: a temporary written and synced, renamed over the
// copy, the folder synced. A kill at any moment leaves at least one whole copy of the old or
// the new generation, and the newer one wins.
#include "runtime/store.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {
namespace {

constexpr uint8_t kMagic[4] = {'T', 'M', 'S', 'T'};
constexpr uint32_t kVersion = 2;
constexpr uint32_t kVersionWithoutGeneration = 1;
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

Store::Bytes Store::encode(const Items& items, uint64_t generation) {
  Bytes out;
  out.insert(out.end(), kMagic, kMagic + 4);
  put32(out, kVersion);
  put64(out, generation);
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

bool Store::decode(const Bytes& data, Items& items, uint64_t* generation) {
  items.clear();
  if (data.size() < 16) return false;
  size_t body = data.size() - 4;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(data[body + i]) << (8 * i);
  if (crc32(data.data(), body) != stored) return false;
  if (std::memcmp(data.data(), kMagic, 4) != 0) return false;
  Reader r{data.data() + 4, body - 4};
  uint32_t version, count;
  uint64_t gen = 0;
  if (!r.u32(version)) return false;
  if (version == kVersion) {
    if (!r.u64(gen)) return false;
  } else if (version != kVersionWithoutGeneration) {
    return false;
  }
  if (!r.u32(count)) return false;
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
  if (generation) *generation = gen;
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
  std::string note;
  s->items_ = s->load(lock.held(), note).items;
  if (!lock.held()) note += (note.empty() ? "" : "; ") + std::string("read without the folder lock (") + why + ")";
  if (!note.empty()) logWarn("store " + s->path_ + ": " + note);
  return s;
}

std::shared_ptr<Store> Store::open(const std::string& name) {
  auto& r = Runtime::current();
  return open(r.options().files, r.options().dataDir, name);
}

std::string Store::secondCopy() const { return path_ + ".prev"; }

Store::Loaded Store::load(bool locked, std::string& note) {
  struct Copy {
    std::string path;
    Files::Read read = Files::Read::Missing;
    bool good = false;
    uint64_t generation = 0;
    Items items;
    std::string why;
  };
  Copy copies[2];
  copies[0].path = path_;
  copies[1].path = secondCopy();
  for (Copy& c : copies) {
    Bytes data;
    c.read = files_->read(c.path, kMaxFile, data, c.why);
    c.good = c.read == Files::Read::Ok && decode(data, c.items, &c.generation);
    if (c.read == Files::Read::Ok && !c.good) c.why = "broken or truncated";
  }
  if (locked) blocked_ = false;
  Loaded out;
  Copy& first = copies[0];
  Copy& second = copies[1];
  auto add = [&](const std::string& part) { note += (note.empty() ? "" : "; ") + part; };
  if (first.read != Files::Read::Missing && !first.good) {
    add("damaged (" + first.why + ")");
    if (locked) setAside(first.path, note);
  }
  if (second.read != Files::Read::Missing && !second.good) {
    add(std::string(first.good ? "the second copy is damaged (" : "the second copy is damaged too (") +
        second.why + ")");
    if (locked) setAside(second.path, note);
  }
  out.damageFound = !note.empty();
  // The newest valid copy; the first on a tie.
  const Copy* pick = first.good ? &first : nullptr;
  if (second.good && (!pick || second.generation > pick->generation)) pick = &second;
  if (!pick) {
    if (!note.empty()) add("reading it as empty");
    return out;
  }
  if (pick == &second && !first.good) add(std::string(first.read == Files::Read::Missing ? "no first copy; " : "") + "read the second copy");
  out.items = pick->items;
  out.generation = pick->generation;
  out.bothCurrent = first.good && second.good && first.generation == second.generation &&
                    first.items == second.items;
  return out;
}

bool Store::setAside(const std::string& copy, std::string& note) {
  auto slot = [&](int n) { return copy + ".damaged" + (n > 1 ? "-" + std::to_string(n) : ""); };
  auto fileName = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
  std::string why;
  int free = 1;
  while (free <= kMaxSetAside && files_->exists(slot(free))) ++free;
  if (free > kMaxSetAside) {
    // The oldest goes, the rest move down one: the newest always has room.
    bool moved = files_->remove(slot(1), why);
    for (int n = 2; moved && n <= kMaxSetAside; ++n) moved = files_->rename(slot(n), slot(n - 1), why);
    if (moved) {
      note += "; dropped the oldest set-aside copy";
      free = kMaxSetAside;
    }
  }
  if (free <= kMaxSetAside && files_->rename(copy, slot(free), why)) {
    note += "; set aside as " + fileName(slot(free));
    return true;
  }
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
  std::string note;
  Loaded base = load(true, note);
  // Damage that came after this copy opened the store is worth its line; a missing copy is
  // what the write below mends.
  if (base.damageFound && !blocked_) logWarn("store " + path_ + ": " + note);
  items_ = base.items;
  inCommit_ = true;
  for (auto& p : pending_) p(*this);
  inCommit_ = false;
  if (base.bothCurrent && items_ == base.items) {  // nothing new for the disk
    pending_.clear();
    failing_ = false;
    return true;
  }
  if (blocked_) return failed(note);

  // One copy after the other, each whole before the next is touched.
  Bytes data = encode(items_, base.generation + 1);
  for (const std::string& copy : {path_, secondCopy()}) {
    if (!writeCopy(copy, data, why)) return failed(why);
  }
  pending_.clear();
  if (failing_) logInfo("store " + path_ + " written again");
  failing_ = false;
  return true;
}

bool Store::writeCopy(const std::string& copy, const Bytes& data, std::string& why) {
  std::string tmp = path_ + ".tmp";
  std::string err;
  auto fail = [&](const std::string& what) {
    std::string ignored;
    files_->remove(tmp, ignored);
    why = what;
    return false;
  };
  // A leftover from a killed write is removed first; the fresh file is made exclusively
  // and never through a link, so nothing planted under that name gets overwritten.
  if (!files_->remove(tmp, err)) return why = "cannot replace " + tmp + ": " + err, false;
  Files::Handle h = files_->create(tmp, err);
  if (h < 0) return why = "cannot create " + tmp + ": " + err, false;
  std::string step;
  if (!files_->write(h, data.data(), data.size(), err))
    step = "write";
  else if (!files_->sync(h, err))
    step = "sync";
  std::string closeWhy;
  bool closed = files_->close(h, closeWhy);
  if (!step.empty()) return fail(step + ": " + err);
  if (!closed) return fail("close: " + closeWhy);
  if (!files_->rename(tmp, copy, err)) return fail("rename: " + err);
  if (!files_->syncFolder(dir_, err)) return why = "folder sync: " + err, false;
  return true;
}

}  // namespace rt
