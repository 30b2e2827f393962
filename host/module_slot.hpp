#pragma once
// The module slot: one loader holding the lesson module of the level being played, and the
// level badge shown over it. Each opening loads a fresh copy; the host and the module talk
// only through the module contract.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contract/module_contract.hpp"
#include "host/host_part.hpp"
#include "runtime/loader.hpp"

namespace host {

class ModuleSlot {
 public:
  struct Links {
    // The module has loaded and named its level.
    std::function<void(int level)> loaded;
  };
  ModuleSlot(rt::Clip& host, Links links) : host_(host), links_(std::move(links)) {}

  void setUp();  // the default module files, the loader, the badge
  void hideBadge();

  // Module file names (without the package extension) per level, level 1 first.
  const std::vector<std::string>& files() const { return files_; }
  void setFiles(std::vector<std::string> files) { files_ = std::move(files); }

  // Starts loading the level's module; its badge shows 500 ms later.
  void open(int level);
  // Ends the module's turn and gives its result through the contract: 0 when it was left
  // unfinished, did not load, or is not a module; else the level that finishing it unlocks.
  int leave();
  // Drops the module (a load still under way too) and hides the badge.
  void unload();

  // From open until leave.
  bool inUse() const { return inUse_; }
  // The module in the slot, or nullptr (not loaded yet, failed, or not a module).
  rt::ClipPtr moduleClip() const;
  contract::Module* module() const;
  const std::shared_ptr<rt::Loader>& loader() const { return loader_; }
  const rt::ClipPtr& badge() const { return badge_; }
  // The last request, for play scripts and debugging.
  const std::string& lastRequest() const { return request_; }

 private:
  void onLoaded();
  void showBadge();

  rt::Clip& host_;
  Links links_;
  std::vector<std::string> files_;
  std::shared_ptr<rt::Loader> loader_;
  rt::ClipPtr badge_;  // its frames 1 to kLevelCount show the level numbers
  std::string request_;
  bool inUse_ = false;
};

}  // namespace host
