#pragma once
// Log lines: to standard error by default; tests capture them.
#include <functional>
#include <string>
#include <string_view>

namespace rt {

enum class LogLevel { Debug, Info, Warn, Error };

void log(LogLevel level, std::string_view msg);
inline void logDebug(std::string_view m) { log(LogLevel::Debug, m); }
inline void logInfo(std::string_view m) { log(LogLevel::Info, m); }
inline void logWarn(std::string_view m) { log(LogLevel::Warn, m); }
inline void logError(std::string_view m) { log(LogLevel::Error, m); }

// The debug line of a failed library look-up.
void logMissingSymbol(std::string_view error);
inline constexpr const char* kMissingSymbolLine = "[ChildModel]获取库中元件失败！";

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Replaces the sink (nullptr: standard error); gives the previous one.
LogSink setLogSink(LogSink sink);
void setLogLevel(LogLevel min);

}  // namespace rt
