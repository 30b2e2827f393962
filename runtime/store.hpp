#pragma once
// A small persistent key-value store: one file per store in the data folder, written
// atomically on an explicit flush (temporary file, sync, rename), so a kill at any moment
// leaves the old or the new content. A broken file reads as empty, with one log line.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt {

class Store {
 public:
  using Bytes = std::vector<uint8_t>;
  using Item = std::variant<int64_t, std::string, Bytes>;

  // `dir` is the data folder; `name` must be a plain file name ([A-Za-z0-9_.-]).
  static std::shared_ptr<Store> open(const std::string& dir, const std::string& name);
  // On the current runtime's data folder.
  static std::shared_ptr<Store> open(const std::string& name);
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
  // Writes the content to the device; false (and a log line) when it could not.
  bool flush();
  bool dirty() const { return dirty_; }
  const std::string& path() const { return path_; }
  const std::map<std::string, Item, std::less<>>& items() const { return items_; }

  // The file format, for tests and tools.
  static Bytes encode(const std::map<std::string, Item, std::less<>>& items);
  static bool decode(const Bytes& data, std::map<std::string, Item, std::less<>>& items);

 private:
  std::string path_;
  std::map<std::string, Item, std::less<>> items_;
  bool dirty_ = false;
};

}  // namespace rt
