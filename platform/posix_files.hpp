/*
 * Declares the runtime's file operations for POSIX systems, as a class without fields of its own.
 */
#pragma once
// The runtime's file interface on POSIX calls.
#include <memory>

#include "runtime/files.hpp"

namespace platform {

class PosixFiles : public rt::Files {
 public:
  Read read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
            std::string& why) override;
  bool exists(const std::string& path) override;
  Handle create(const std::string& path, std::string& why) override;
  // Returns true only when all `size` bytes were written.
  bool write(Handle h, const uint8_t* data, size_t size, std::string& why) override;
  bool sync(Handle h, std::string& why) override;
  // Do not use the handle again after this, even when it returns false.
  bool close(Handle h, std::string& why) override;
  bool rename(const std::string& from, const std::string& to, std::string& why) override;
  bool remove(const std::string& path, std::string& why) override;
  bool makeFolders(const std::string& dir, std::string& why) override;
  bool syncFolder(const std::string& dir, std::string& why) override;
  // The returned handle is the lock: it lasts while the descriptor stays open. A negative handle
  // means failure, and unlock ignores it.
  Handle lockFolder(const std::string& dir, int waitMs, std::string& why) override;
  void unlock(Handle h) override;
};

std::shared_ptr<rt::Files> posixFiles();

}  // namespace platform
