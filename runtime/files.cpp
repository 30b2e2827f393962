/*
 * Stands in for a file system where there is none: reads and lookups find nothing, steps that
 * would create or store something fail with one shared message, and steps with nothing left to do
 * report success.
 */
#include "runtime/files.hpp"

namespace rt {
namespace {

class NoFiles : public Files {
 public:
  Read read(const std::string&, size_t, std::vector<uint8_t>&, std::string&) override {
    return Read::Missing;
  }
  bool exists(const std::string&) override { return false; }
  Handle create(const std::string&, std::string& why) override { return none(why); }
  // The helper fills in why and returns -1, so the comparison is false and the step reports
  // failure.
  bool write(Handle, const uint8_t*, size_t, std::string& why) override { return none(why) >= 0; }
  bool sync(Handle, std::string& why) override { return none(why) >= 0; }
  bool close(Handle, std::string&) override { return true; }
  bool rename(const std::string&, const std::string&, std::string& why) override {
    return none(why) >= 0;
  }
  bool remove(const std::string&, std::string&) override { return true; }
  bool makeFolders(const std::string&, std::string& why) override { return none(why) >= 0; }
  bool syncFolder(const std::string&, std::string&) override { return true; }
  // The -1 leaves a FolderLock not held, so its destructor skips unlock.
  Handle lockFolder(const std::string&, int, std::string& why) override { return none(why); }
  void unlock(Handle) override {}

 private:
  static Handle none(std::string& why) {
    why = "this runtime has no file system";
    return -1;
  }
};

}  // namespace

std::shared_ptr<Files> noFiles() { return std::make_shared<NoFiles>(); }

}  // namespace rt
