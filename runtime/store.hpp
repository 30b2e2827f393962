#pragma once
// A small persistent key-value store: one file per store in the data folder, written
// atomically on an explicit flush (temporary file, sync, rename), so a kill at any moment
// leaves the old or the new content. Two whole copies of the newest content are kept, each
// checked and written one after the other, so one damaged file loses nothing; a damaged
// file is set aside, never written over, with one log line. Writes happen under a lock on
// the data folder and on top of what is on disk then, so two copies of the app never undo
// each other's changes; a write that fails is logged and tried again at the next write.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/files.hpp"

namespace rt {

class Store {
 public:
  using Bytes = std::vector<uint8_t>;
  using Item = std::variant<int64_t, std::string, Bytes>;

  using Items = std::map<std::string, Item, std::less<>>;

  // `dir` is the data folder; `name` must be a plain file name ([A-Za-z0-9_.-]).
  static std::shared_ptr<Store> open(std::shared_ptr<Files> files, const std::string& dir,
                                     const std::string& name);
  // On the current runtime's files and data folder.
  static std::shared_ptr<Store> open(const std::string& name);
  Store() = default;  // in memory only: it is never written
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  // Unflushed changes go to the device when the store goes away.
  ~Store();

  bool has(std::string_view key) const;
  std::optional<int64_t> getInt(std::string_view key) const;  // texts that are numbers too
  std::optional<std::string> getText(std::string_view key) const;
  std::optional<Bytes> getBytes(std::string_view key) const;
  const Item* get(std::string_view key) const;
  void setInt(std::string_view key, int64_t v);
  void setText(std::string_view key, std::string v);
  void setBytes(std::string_view key, Bytes v);
  void remove(std::string_view key);
  void clear();
  // Writes the changes made since the last write to the device, on top of what another
  // copy of the app may have written meanwhile; false (and one log line) when it could not,
  // and the changes wait for the next write.
  bool flush();
  // Under the folder lock: reads what is on disk, lets `change` look at it and change it,
  // and writes the result. For rules such as "only ever larger" that must hold against
  // the disk, not against what this copy read earlier.
  bool update(const std::function<void(Store&)>& change);
  bool dirty() const { return !pending_.empty(); }
  const std::string& path() const { return path_; }
  const Items& items() const { return items_; }

  // The file format, for tests and tools.
  // `generation` counts the writes: of two valid copies the higher one is the newer.
  static Bytes encode(const Items& items, uint64_t generation = 1);
  static bool decode(const Bytes& data, Items& items, uint64_t* generation = nullptr);

 private:
  struct Loaded {
    Items items;
    uint64_t generation = 0;
    bool bothCurrent = false;  // both copies valid and alike: nothing to mend
    bool damageFound = false;
  };
  // Reads both copies and takes the newest valid one; with the lock held a damaged copy is
  // set aside. `note` gets what is worth a log line.
  Loaded load(bool locked, std::string& note);
  bool setAside(const std::string& copy, std::string& note);
  bool writeCopy(const std::string& copy, const Bytes& data, std::string& why);
  std::string secondCopy() const;
  void change(std::function<void(Store&)> fn);
  bool commit(const std::function<void(Store&)>* fn);
  bool failed(const std::string& what);

  std::shared_ptr<Files> files_;
  std::string dir_, path_;
  Items items_;
  // The changes not yet on disk, replayed in order on what is there at the next write.
  std::vector<std::function<void(Store&)>> pending_;
  bool failing_ = false;
  bool inCommit_ = false;  // replaying: setters change the content only
  bool blocked_ = false;  // a damaged file could not be set aside: never write over it
};

}  // namespace rt
