#pragma once
// The app descriptor `tamorelo-app.xml` beside the binary: the application identifier.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kAppDescriptorFile = "tamorelo-app.xml";
// A descriptor is a few hundred bytes; a larger file is not read.
inline constexpr size_t kMaxAppDescriptorBytes = 64 * 1024;

// The text of the descriptor's `id` element; "" (and a log line) when the file or the
// element is missing, the file is not XML, or it is no regular file of at most
// kMaxAppDescriptorBytes (a FIFO is not waited on).
std::string readAppId(const std::string& appDir);
// The same, from the descriptor's text; `where` names it in the log line.
std::string parseAppId(std::string_view xml, const std::string& where);

}  // namespace platform
