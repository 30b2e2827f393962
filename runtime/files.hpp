#pragma once
// The file system as the runtime uses it: whole-file reads of regular files, and the few
// steps of an atomic replace with a folder lock. The platform's talks to the system; tests
// wrap it to make any step fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Files {
 public:
  virtual ~Files() = default;

  enum class Read { Ok, Missing, Failed };
  // Reads a regular file whole. Never blocks: a FIFO, device or folder at `path` fails
  // without being read; so does a file larger than `maxBytes`. `why` says what failed.
  virtual Read read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
                    std::string& why) = 0;
  // True when something (of any kind) is at `path`.
  virtual bool exists(const std::string& path) = 0;

  // An open file being written; -1 is none.
  using Handle = int;
  // Makes a new file for writing: fails when anything is at `path`, never follows a link.
  virtual Handle create(const std::string& path, std::string& why) = 0;
  // Writes all of `data`.
  virtual bool write(Handle h, const uint8_t* data, size_t size, std::string& why) = 0;
  // Waits until what was written is on the device.
  virtual bool sync(Handle h, std::string& why) = 0;
  // Closes the handle (also after a failure); false when the close reported an error.
  virtual bool close(Handle h, std::string& why) = 0;
  // Replaces `to` with `from` in one step.
  virtual bool rename(const std::string& from, const std::string& to, std::string& why) = 0;
  // Removes a file; nothing there counts as done.
  virtual bool remove(const std::string& path, std::string& why) = 0;
  // Makes the folder and its parents.
  virtual bool makeFolders(const std::string& dir, std::string& why) = 0;
  // Makes the renames in a folder durable (where the file system can).
  virtual bool syncFolder(const std::string& dir, std::string& why) = 0;

  // A lock on a folder, shared by every process that uses it; held until unlock. Waits up
  // to `waitMs` for another holder; -1 when it could not be had.
  virtual Handle lockFolder(const std::string& dir, int waitMs, std::string& why) = 0;
  virtual void unlock(Handle h) = 0;
};

// Holds a folder lock for a scope.
class FolderLock {
 public:
  FolderLock(Files& f, const std::string& dir, int waitMs, std::string& why)
      : files_(f), handle_(f.lockFolder(dir, waitMs, why)) {}
  ~FolderLock() {
    if (handle_ >= 0) files_.unlock(handle_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return handle_ >= 0; }

 private:
  Files& files_;
  Files::Handle handle_;
};

// Files for a runtime given none: nothing can be read or written.
std::shared_ptr<Files> noFiles();

}  // namespace rt
