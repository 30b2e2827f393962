/*
 * Does file work straight on POSIX calls, reporting failure through the return value and a text in
 * `why`. A Handle here is a plain file descriptor: create and lockFolder hand one out, and the
 * caller must give it back through close or unlock. The class keeps no state between calls.
 * Replacing a file durably takes the calls in order: create, write, sync, close, rename, then
 * syncFolder, since the new name lives in the folder. Reading opens first and then checks and
 * loads through the descriptor in readOpenFile.
 */
#include "platform/posix_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace platform {

namespace {
std::string errnoText() { return std::strerror(errno); }
}  // namespace

// Only a name that isn't there, or a path running through a non-folder (ENOTDIR), counts as
// Missing; `why` stays untouched then.
rt::Files::Read PosixFiles::read(const std::string& path, size_t maxBytes,
                                 std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  // Non-blocking, so that a FIFO without a writer cannot hold the caller; the type is
  // checked on the open file, so nothing can be swapped in between.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Read::Missing;
    why = errnoText();
    return Read::Failed;
  }
  Read r = readOpenFile(fd, maxBytes, out, why);
  ::close(fd);
  return r;
}

// lstat looks at the name itself, so a link counts as existing even when its target is gone.
bool PosixFiles::exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// O_EXCL makes this fail when the name is already taken, even by a dangling link, so no existing
// file is overwritten.
rt::Files::Handle PosixFiles::create(const std::string& path, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) why = errnoText();
  return fd;
}

// One call may take only part of the data: if 4 of 10 bytes go out, `p` moves on by 4 and the loop
// continues with the other 6.
bool PosixFiles::write(Handle h, const uint8_t* p, size_t n, std::string& why) {
  while (n > 0) {
    ssize_t w = ::write(h, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      why = errnoText();
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool PosixFiles::sync(Handle h, std::string& why) {
  if (::fsync(h) == 0) return true;
  why = errnoText();
  return false;
}

bool PosixFiles::close(Handle h, std::string& why) {
  if (::close(h) == 0) return true;
  why = errnoText();
  return false;
}

bool PosixFiles::rename(const std::string& from, const std::string& to, std::string& why) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  why = errnoText();
  return false;
}

// A file already gone counts as removed, so repeating the call does no harm.
bool PosixFiles::remove(const std::string& path, std::string& why) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  why = errnoText();
  return false;
}

bool PosixFiles::makeFolders(const std::string& dir, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!ec) return true;
  why = ec.message();
  return false;
}

bool PosixFiles::syncFolder(const std::string& dir, std::string& why) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = errnoText();
    return false;
  }
  int rc = ::fsync(fd);
  // Saved before close, which may overwrite errno.
  int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the files are then as safe as they get.
  if (rc == 0 || err == EINVAL || err == ENOTSUP) return true;
  why = std::strerror(err);
  return false;
}

// flock has no timeout, so the lock is polled every 5 ms. It is tried before the deadline is
// looked at, so a `waitMs` of 0 still makes one attempt. The lock lasts as long as the returned
// descriptor stays open.
rt::Files::Handle PosixFiles::lockFolder(const std::string& dir, int waitMs, std::string& why) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = errnoText();
    return -1;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= until) {
      // The last attempt may have ended in EINTR; set so that the message below reports a held
      // lock.
      errno = EWOULDBLOCK;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  why = errno == EWOULDBLOCK ? "another copy of the app holds the data folder" : errnoText();
  ::close(fd);
  return -1;
}

void PosixFiles::unlock(Handle h) {
  if (h < 0) return;
  ::flock(h, LOCK_UN);
  ::close(h);
}

int openFileIn(int dirFd, const std::string& name, bool& missing, std::string& why) {
  missing = false;
  int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    missing = errno == ENOENT;
    why = errno == ELOOP ? "a link, not a file" : errnoText();
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

rt::Files::Read readOpenFile(int fd, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return rt::Files::Read::Failed;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    why = "too large";
    return rt::Files::Read::Failed;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      // The file may have grown since fstat: read on until its end, within the cap.
      if (out.size() >= maxBytes) break;
      // With a large cap, a 10-byte file fills the buffer, which grows to 4106; the next pread
      // returns 0 and the final resize cuts it back to 10.
      out.resize(std::min(maxBytes, out.size() + 4096));
    }
    // pread takes its own offset, so reading starts at byte 0 wherever the descriptor's position
    // is, and leaves that position alone.
    ssize_t r = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      why = "read error: " + errnoText();
      out.clear();
      return rt::Files::Read::Failed;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return rt::Files::Read::Ok;
}

std::shared_ptr<rt::Files> posixFiles() { return std::make_shared<PosixFiles>(); }

}  // namespace platform
