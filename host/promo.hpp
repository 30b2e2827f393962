#pragma once
// The promotional picture's wire format and addresses, apart from the host so that tests and
// the fuzzer reach them without the host package.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::promo {

// The server's answer: a signed length byte L, then L link bytes when L > 0 (0 or a
// negative L mean no link), then the picture file.
struct Answer {
  std::string link;
  std::vector<uint8_t> picture;
};

// nullopt for an empty body, or when L announces more link bytes than follow.
inline std::optional<Answer> parseAnswer(const uint8_t* data, size_t size) {
  if (!data || size == 0) return std::nullopt;
  int len = static_cast<int8_t>(data[0]);
  size_t linkLen = len > 0 ? static_cast<size_t>(len) : 0;
  if (linkLen > size - 1) return std::nullopt;
  Answer a;
  a.link.assign(reinterpret_cast<const char*>(data + 1), linkLen);
  a.picture.assign(data + 1 + linkLen, data + size);
  return a;
}

// Scaling of the decoded picture: a picture at least 860 px wide or 600 px high is shown
// divided by 1.3, or by 1.5 when it is wider than 1024 px; a smaller one at its own size.
// One still larger than the stage after that is shrunk to fit inside it, so that it never
// hangs over the stage's edges.
inline double pictureScale(int width, int height, double stageWidth, double stageHeight) {
  double k = width < 860 && height < 600 ? 1 : 1 / (width > 1024 ? 1.5 : 1.3);
  if (width > 0 && height > 0 && stageWidth > 0 && stageHeight > 0)
    k = std::min({k, stageWidth / width, stageHeight / height});
  return k;
}

// A stored link longer than this is not one a server of ours sent (its links have at most
// 127 characters); it is refused.
constexpr size_t kMaxLink = 2048;

// "http://host[:port][/path]" from a server setting; a bare host name is taken as http.
// "" when it names another scheme, has no host, or holds spaces or controls.
inline std::string serverBase(std::string_view setting) {
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!setting.empty() && isSpace(setting.front())) setting.remove_prefix(1);
  while (!setting.empty() && isSpace(setting.back())) setting.remove_suffix(1);
  if (setting.empty()) return "";
  std::string s(setting);
  auto sep = s.find("://");
  std::string scheme = sep == std::string::npos ? "http" : s.substr(0, sep);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return "";
  std::string rest = sep == std::string::npos ? s : s.substr(sep + 3);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty() || rest.front() == '/' || rest.find_first_of("?#") != std::string::npos) return "";
  for (char c : rest) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return "";
  }
  return scheme + "://" + rest;
}

// The site's root, "scheme://host[:port]/", of a serverBase result.
inline std::string siteRoot(const std::string& base) {
  auto sep = base.find("://");
  if (sep == std::string::npos) return "";
  auto slash = base.find('/', sep + 3);
  return (slash == std::string::npos ? base : base.substr(0, slash)) + "/";
}

// The code percent-encoded, so that an identifier can only ever be the query's value.
inline std::string queryValue(std::string_view code) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : code) {
    auto u = static_cast<unsigned char>(c);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

}  // namespace host::promo
