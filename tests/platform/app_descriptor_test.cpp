// The application identifier from the app descriptor beside the binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app_descriptor.hpp"
#include "runtime/log.hpp"
#include "tests/support/scratch.hpp"

namespace {

// Cases share one scratch folder and one log capture, and both are reset for each case, so neither
// a file nor a log line from the case before can affect the next.
TEST(AppDescriptor, ReadsTheIdElementOrGivesNothingWithALogLine) {
  struct Case {
    const char* content;  // nullptr: no file
    const char* id;
    bool logs;
  };
  // The first id element wins at any depth, and the space around its text is trimmed, so an id
  // holding two blanks counts as none. A log line is expected exactly where the result is empty.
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
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // readAppId runs. An empty string still creates a file; only nullptr leaves it out.
    if (c.content) std::ofstream(dir / platform::kAppDescriptorFile) << c.content;
    lines.clear();
    EXPECT_EQ(platform::readAppId(dir.string()), c.id) << (c.content ? c.content : "(no file)");
    EXPECT_EQ(!lines.empty(), c.logs) << (c.content ? c.content : "(no file)");
  }
  // The sink writes into the local lines vector, so it must be replaced before that goes out of
  // scope.
  rt::setLogSink(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
