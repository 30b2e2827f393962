/*
 * Keeps the list of children in memory and writes it out after each change. Children are addressed
 * by their position in the list, while their progress and record stores are found by the id kept
 * there, so an index holds only until a removal. open must run first, as it supplies the folder
 * the other methods use.
 */
#include "host/corner/children.hpp"

#include <algorithm>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace host {

void Children::open() {
  const auto& opts = rt::Runtime::current().options();
  files_ = opts.files;
  dataDir_ = opts.dataDir;
  list_ = profiles::read(files_, dataDir_);
  if (list_.recovered)
    rt::logWarn("host: the children's list could not be read; keeping the first child and " +
                std::to_string(count() - 1) + " child folder(s) found");
}

void Children::save() {
  if (!profiles::write(files_, dataDir_, list_)) rt::logWarn("host: the children's list was not saved");
}

// except is the child being renamed, who may keep their own name; -1 excludes nobody.
bool Children::nameFree(const std::string& name, int except) const {
  int found = profiles::find(list_, name);
  return found < 0 || found == except;
}

// With pictures 1 and 3 in use this gives 2. When all are taken it falls back to 1, so pictures
// may repeat while names may not.
int Children::freePicture() const {
  for (int p = 1; p <= profiles::kPictureCount; ++p)
    if (std::none_of(list_.children.begin(), list_.children.end(), [p](const auto& c) { return c.picture == p; }))
      return p;
  return 1;
}

bool Children::add(const std::string& name, int picture) {
  std::string clean = profiles::cleanName(name);
  if (count() >= profiles::kMaxChildren || clean.empty() || !nameFree(clean, -1)) return false;
  profiles::Child c;
  // The counter only goes up here and remove leaves it alone, so a removed child's id is not
  // handed to the next one.
  c.id = "child-" + std::to_string(list_.nextId++);
  c.name = clean;
  c.picture = std::clamp(picture, 1, profiles::kPictureCount);
  // Must be in the list before its stores are cleared, since progress and record look the id up by
  // index.
  list_.children.push_back(c);
  // A fresh start, whatever an earlier life of the folder left there.
  progress(count() - 1)->update([](rt::Store& s) { s.clear(); });
  record(count() - 1)->update([](rt::Store& s) { s.clear(); });
  save();
  return true;
}

bool Children::rename(int i, const std::string& name, int picture) {
  std::string clean = profiles::cleanName(name);
  if (i < 0 || i >= count() || clean.empty() || !nameFree(clean, i)) return false;
  list_.children[i].name = clean;
  list_.children[i].picture = std::clamp(picture, 1, profiles::kPictureCount);
  save();
  return true;
}

void Children::setLimit(int i, int minutes) {
  if (i < 0 || i >= count()) return;
  list_.children[i].limitMinutes = profiles::limitOrOff(minutes);
  save();
}

bool Children::remove(int i) {
  if (i < 0 || i >= count() || count() < 2) return false;
  // Both stores are emptied before the erase; afterwards i would mean the next child, whose data
  // would be lost instead.
  resetProgress(i);
  record(i)->update([](rt::Store& s) { s.clear(); });
  list_.children.erase(list_.children.begin() + i);
  save();
  return true;
}

void Children::resetProgress(int i) {
  if (i < 0 || i >= count()) return;
  if (!progress(i)->update([](rt::Store& s) { s.clear(); }))
    rt::logWarn("host: the progress of a child could not be reset");
}

std::shared_ptr<rt::Store> Children::record(int i) const {
  // A bad index gets a new, empty store of its own instead of null, so callers can use the result
  // without a check.
  if (i < 0 || i >= count()) return std::make_shared<rt::Store>();
  return profiles::openRecord(files_, dataDir_, list_.children[i].id);
}

std::shared_ptr<rt::Store> Children::progress(int i) const {
  if (i < 0 || i >= count()) return std::make_shared<rt::Store>();
  return profiles::openProgress(files_, dataDir_, list_.children[i].id);
}

}  // namespace host
