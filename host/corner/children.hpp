#pragma once
// The children's profiles as the corner changes them: each change is written at once.
#include <memory>
#include <string>

#include "host/profile_list.hpp"

namespace host {

class Children {
 public:
  // The list of the runtime's data folder.
  void open();
  int count() const { return static_cast<int>(list_.children.size()); }
  const profiles::Child& at(int i) const { return list_.children.at(static_cast<size_t>(i)); }
  int find(const std::string& name) const { return profiles::find(list_, name); }

  // False when six already play, or the name is empty or taken.
  bool add(const std::string& name, int picture);
  bool rename(int i, const std::string& name, int picture);
  void setLimit(int i, int minutes);
  // The last child stays: there is always someone to play.
  bool remove(int i);
  void resetProgress(int i);
  std::shared_ptr<rt::Store> progress(int i) const;
  std::shared_ptr<rt::Store> record(int i) const;
  bool nameFree(const std::string& name, int except) const;
  int freePicture() const;  // the first no child has yet

 private:
  void save();
  std::shared_ptr<rt::Files> files_;
  std::string dataDir_;
  profiles::List list_;
};

}  // namespace host
