#pragma once
// The children who play on this machine, as the profile store keeps them. Header-only: the
// host and the command line (--child, --reset-progress) read the same list.
//
// The first child's progress is the data folder's own progress store, where a single child's
// always was, so an upgrade moves nothing. Every further child gets a folder named by a
// generated id ("child-2", "child-3", … never reused); a name is data and never part of a
// path. A profile list that is missing or damaged beyond its second copy reads as the first
// child plus every child folder that holds progress, so no progress is ever lost from view.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/levels.hpp"
#include "runtime/files.hpp"
#include "runtime/store.hpp"

namespace host::profiles {

inline constexpr const char* kStore = "tamoreloChildren";
using host::kProgressStore;  // each child's progress, as the level table names it
// What the child played (levels, times, days), beside the progress store, which keeps
// TextPass alone.
inline constexpr const char* kRecordStore = "tamoreloRecord";
inline constexpr const char* kFirstId = "first";
inline constexpr int kMaxChildren = 6;
inline constexpr int kPictureCount = 8;
inline constexpr int kMaxNameBytes = 40;
inline constexpr int kLimitChoices[] = {0, 15, 30, 45, 60};  // minutes a day; 0: no limit
// Child folders looked for when the list is lost.
inline constexpr int kHighestRecoveredId = 64;

struct Child {
  std::string id;    // kFirstId or "child-N"
  std::string name;  // "" for the first child of an upgraded machine, until a parent names it
  int picture = 1;   // 1..kPictureCount
  int limitMinutes = 0;
};

inline bool validId(std::string_view id) {
  if (id == kFirstId) return true;
  if (id.substr(0, 6) != "child-" || id.size() < 7 || id.size() > 10) return false;
  return std::all_of(id.begin() + 6, id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name as typed: control characters and the list's separators go, spaces are trimmed, and
// it is cut (at a character's start) to kMaxNameBytes.
inline std::string cleanName(std::string_view raw) {
  std::string out;
  for (unsigned char c : raw)
    if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  size_t lead = out.find_first_not_of(' ');
  out.erase(0, lead == std::string::npos ? out.size() : lead);
  if (out.size() > static_cast<size_t>(kMaxNameBytes)) {
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

inline bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

inline int limitOrOff(int minutes) {
  for (int m : kLimitChoices)
    if (m == minutes) return m;
  return 0;
}

// One line a child: id, picture, limit, name (last, so it may hold anything but a line end).
inline std::string format(const std::vector<Child>& children) {
  std::string out;
  for (const Child& c : children)
    out += c.id + "\t" + std::to_string(c.picture) + "\t" + std::to_string(c.limitMinutes) + "\t" +
           cleanName(c.name) + "\n";
  return out;
}

// Lines that do not read are left out; so is a second child of one id.
inline std::vector<Child> parse(std::string_view text) {
  std::vector<Child> out;
  auto number = [](std::string_view s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
  };
  while (!text.empty() && static_cast<int>(out.size()) < kMaxChildren) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
    if (t1 == std::string_view::npos || t2 == std::string_view::npos || t3 == std::string_view::npos)
      continue;
    Child c;
    c.id = std::string(line.substr(0, t1));
    if (!validId(c.id) || !number(line.substr(t1 + 1, t2 - t1 - 1), c.picture) ||
        !number(line.substr(t2 + 1, t3 - t2 - 1), c.limitMinutes))
      continue;
    if (std::any_of(out.begin(), out.end(), [&](const Child& o) { return o.id == c.id; })) continue;
    c.picture = std::clamp(c.picture, 1, kPictureCount);
    c.limitMinutes = limitOrOff(c.limitMinutes);
    c.name = cleanName(line.substr(t3 + 1));
    out.push_back(std::move(c));
  }
  return out;
}

// Where a child's progress store lies.
inline std::string folderOf(const std::string& dataDir, const std::string& id) {
  if (id == kFirstId || !validId(id)) return dataDir;
  return (dataDir.empty() ? std::string(".") : dataDir) + "/" + id;
}

inline std::shared_ptr<rt::Store> openProgress(const std::shared_ptr<rt::Files>& files,
                                               const std::string& dataDir, const std::string& id) {
  return rt::Store::open(files, folderOf(dataDir, id), kProgressStore);
}

inline std::shared_ptr<rt::Store> openRecord(const std::shared_ptr<rt::Files>& files,
                                             const std::string& dataDir, const std::string& id) {
  return rt::Store::open(files, folderOf(dataDir, id), kRecordStore);
}

struct List {
  std::vector<Child> children;
  int nextId = 2;
  bool recovered = false;  // the stored list was missing or unreadable
};

// The list of `dataDir`; never empty.
inline List read(const std::shared_ptr<rt::Files>& files, const std::string& dataDir) {
  List l;
  auto store = rt::Store::open(files, dataDir, kStore);
  auto text = store->getText("profiles");
  if (text) l.children = parse(*text);
  l.nextId = static_cast<int>(std::clamp<int64_t>(store->getInt("nextId").value_or(2), 2, 1000000));
  if (!l.children.empty()) {
    for (const Child& c : l.children)
      if (c.id != kFirstId) l.nextId = std::max(l.nextId, std::stoi(c.id.substr(6)) + 1);
    return l;
  }
  // Today's single child, and any child folders a lost list leaves behind.
  l.recovered = text.has_value();
  l.children.push_back(Child{kFirstId, "", 1, 0});
  for (int n = 2; n <= kHighestRecoveredId && static_cast<int>(l.children.size()) < kMaxChildren; ++n) {
    std::string id = "child-" + std::to_string(n);
    std::string base = folderOf(dataDir, id) + "/" + kProgressStore + ".store";
    if (files && (files->exists(base) || files->exists(base + ".prev"))) {
      l.children.push_back(Child{id, "", 1 + (n - 1) % kPictureCount, 0});
      l.recovered = true;
      l.nextId = std::max(l.nextId, n + 1);
    }
  }
  return l;
}

inline bool write(const std::shared_ptr<rt::Files>& files, const std::string& dataDir, const List& l) {
  auto store = rt::Store::open(files, dataDir, kStore);
  return store->update([&](rt::Store& s) {
    s.setText("profiles", format(l.children));
    s.setInt("nextId", l.nextId);
  });
}

// The child named `name` (any case), or -1.
inline int find(const List& l, std::string_view name) {
  for (size_t i = 0; i < l.children.size(); ++i)
    if (!l.children[i].name.empty() && sameName(l.children[i].name, cleanName(name)))
      return static_cast<int>(i);
  return -1;
}

}  // namespace host::profiles
