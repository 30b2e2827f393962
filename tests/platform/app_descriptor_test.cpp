// The application identifier from the app descriptor beside the binary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/app_descriptor.hpp"
#include "runtime/log.hpp"
#include "tests/support/scratch.hpp"

namespace {

// An id comes back silently, an empty result comes with a log line. Whitespace around the id is
// trimmed, the first id in document order wins at whatever depth, and a blank or unclosed one
// counts as none.
TEST(AppDescriptor, ReadsTheIdElementOrGivesNothingWithALogLine) {
  struct Case {
    const char* content;  // nullptr: no file
    const char* id;
    bool logs;
  };
  const Case cases[] = {
      {"<application><id>air.T826</id><name>x</name></application>", "air.T826", false},
      {"<?xml version=\"1.0\"?>\n<application xmlns=\"urn:x\">\n  <id>\n    com.t.app\n  </id>\n</application>",
       "com.t.app", false},
      {"<application><meta><id>deep.one</id></meta></application>", "deep.one", false},
      {"<application><id>first</id><x><id>second</id></x></application>", "first", false},
      {"<application><name>no id</name></application>", "", true},
      {"<application><id>  </id></application>", "", true},
      {"<application><id>broken", "", true},
      {"", "", true},
      {nullptr, "", true},
  };
  auto dir = test::scratchPath("tamorelo-app-descriptor-test");
  std::vector<std::string> lines;
  auto previous = rt::setLogSink([&](rt::LogLevel, std::string_view m) { lines.emplace_back(m); });
  for (const Case& c : cases) {
    // Emptied each time, or the case without a file would read the one left by the case before it.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is written out before
    // readAppId opens the file. An empty string still makes a file; nullptr makes none.
    if (c.content) std::ofstream(dir / platform::kAppDescriptorFile) << c.content;
    lines.clear();
    EXPECT_EQ(platform::readAppId(dir.string()), c.id) << (c.content ? c.content : "(no file)");
    EXPECT_EQ(!lines.empty(), c.logs) << (c.content ? c.content : "(no file)");
  }
  rt::setLogSink(previous);
  std::filesystem::remove_all(dir);
}

TEST(AppDescriptor, WhatIsNoSmallRegularFileGivesNothingAtOnce) {
  auto dir = test::scratchPath("tamorelo-app-descriptor-odd");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / platform::kAppDescriptorFile).string();
  std::vector<std::string> lines;
  auto previous = rt::setLogSink([&](rt::LogLevel, std::string_view m) { lines.emplace_back(m); });
  auto seconds = [](auto since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };

  // A FIFO without a writer held start-up forever. A writer comes after a while, so that a
  // read that waits for one ends (and fails here) instead of hanging the suite.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread writer([&] {
    std::unique_lock lock(m);
    // Ends at once when the read has returned; the three seconds run out only if it is still
    // waiting.
    if (cv.wait_for(lock, std::chrono::seconds(3), [&] { return done; })) return;
    // With O_NONBLOCK this open fails when there is no reader, so the writer cannot hang in its
    // turn. If a reader waits, opening and closing lets it go on to an end of file.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::readAppId(dir.string()), "");
  // The limit of 1.5 seconds lies well below the writer's 3, so a read that needed the writer
  // cannot pass.
  EXPECT_LT(seconds(t0), 1.5) << "waited for a writer";
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_one();
  writer.join();
  EXPECT_EQ(lines.size(), 1u);
  std::filesystem::remove(path);

  // A descriptor padded past the cap is not read at all (20 MB took 354 MB to parse).
  lines.clear();
  {
    std::ofstream f(path);
    // The id is complete and comes first, so an empty result is not due to a missing id: the 1 <<
    // 20 spaces, 1,048,576 bytes, take the file past the cap.
    f << "<application><id>air.T826</id>";
    f << std::string(1 << 20, ' ') << "</application>";
  }
  EXPECT_EQ(platform::readAppId(dir.string()), "");
  EXPECT_EQ(lines.size(), 1u);
  std::filesystem::remove(path);

  // A folder of that name.
  lines.clear();
  std::filesystem::create_directories(path);
  EXPECT_EQ(platform::readAppId(dir.string()), "");
  EXPECT_EQ(lines.size(), 1u);

  rt::setLogSink(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
