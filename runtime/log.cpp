#include "runtime/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace rt {
namespace {

// The audio backend may log from its own thread, so the sink is guarded.
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& sinkRef() {
  static LogSink s;
  return s;
}
LogLevel& minLevel() {
  static LogLevel l = LogLevel::Info;
  return l;
}

const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void log(LogLevel level, std::string_view msg) {
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(logMutex());
    sink = sinkRef();
    if (!sink) {
      // The level only filters standard error; a sink hears everything.
      if (level < minLevel()) return;
      std::string line;
      line.reserve(msg.size() + 10);
      line += '[';
      line += levelName(level);
      line += "] ";
      line += msg;
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stderr);
      return;
    }
  }
  // Called outside the lock so a sink may log in turn.
  sink(level, msg);
}

void logMissingSymbol(std::string_view error) {
  std::string line(kMissingSymbolLine);
  line += error;
  log(LogLevel::Debug, line);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  LogSink previous = std::move(sinkRef());
  sinkRef() = std::move(sink);
  return previous;
}

void setLogLevel(LogLevel min) {
  std::lock_guard<std::mutex> lock(logMutex());
  minLevel() = min;
}

}  // namespace rt
