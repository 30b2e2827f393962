#pragma once
// The app descriptor `tamorelo-app.xml` beside the binary: the application identifier.
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kAppDescriptorFile = "tamorelo-app.xml";

// The text of the descriptor's `id` element; "" (and a log line) when the file or the
// element is missing or the file is not XML.
std::string readAppId(const std::string& appDir);
// The same, from the descriptor's text; `where` names it in the log line.
std::string parseAppId(std::string_view xml, const std::string& where);

}  // namespace platform
