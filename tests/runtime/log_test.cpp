// Log lines: the sink hears everything, standard error what the level lets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/log.hpp"

namespace rt {
namespace {

// Checks that the sink receives lines even below the current level, while standard error gets only
// those the level admits. The sink and the level are shared by the whole process, so each test
// keeps the sink it replaced, puts it back, and sets the level to Info before its expectations are
// checked.
TEST(LogTest, SinkHearsEveryLevelIncludingTheMissingSymbolLine) {
  std::vector<std::pair<LogLevel, std::string>> got;
  LogSink before = setLogSink([&](LogLevel l, std::string_view m) { got.emplace_back(l, m); });
  setLogLevel(LogLevel::Error);
  logMissingSymbol("Error #1065: Variable s_bad is not defined.");
  logWarn("w");
  LogSink mine = setLogSink(std::move(before));
  setLogLevel(LogLevel::Info);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, LogLevel::Debug);
  EXPECT_EQ(got[0].second,
            std::string(kMissingSymbolLine) + "Error #1065: Variable s_bad is not defined.");
  EXPECT_EQ(got[1], (std::pair<LogLevel, std::string>{LogLevel::Warn, "w"}));
  EXPECT_TRUE(static_cast<bool>(mine));  // setLogSink gives back the one it replaced
}

TEST(LogTest, StandardErrorGetsLevelTaggedLinesAboveTheLevel) {
  LogSink before = setLogSink(nullptr);
  testing::internal::CaptureStderr();
  logDebug("hidden by default");
  logInfo("shown");
  // Raising the level to Warn holds back the same kind of line that passed just before, which
  // leaves two lines in the capture.
  setLogLevel(LogLevel::Warn);
  logInfo("now hidden");
  logError("bad");
  setLogLevel(LogLevel::Info);
  std::string err = testing::internal::GetCapturedStderr();
  setLogSink(std::move(before));
  EXPECT_EQ(err, "[info] shown\n[error] bad\n");
}

}  // namespace
}  // namespace rt
