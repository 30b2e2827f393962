#include "platform/app_descriptor.hpp"

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

#include "platform/posix_files.hpp"
#include "runtime/log.hpp"

namespace platform {

namespace {
std::string idOf(const pugi::xml_document& doc, const std::string& path);
}  // namespace

std::string readAppId(const std::string& appDir) {
  std::string path = (appDir.empty() ? std::string(".") : appDir) + "/" + kAppDescriptorFile;
  // Read as every other file is: without blocking, regular files only, within the cap.
  std::vector<uint8_t> bytes;
  std::string why;
  switch (PosixFiles().read(path, kMaxAppDescriptorBytes, bytes, why)) {
    case rt::Files::Read::Ok: break;
    case rt::Files::Read::Missing:
      rt::logWarn("app descriptor " + path + ": missing");
      return "";
    case rt::Files::Read::Failed:
      rt::logWarn("app descriptor " + path + ": " + why);
      return "";
  }
  return parseAppId({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path);
}

std::string parseAppId(std::string_view xml, const std::string& where) {
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
  if (!res) {
    rt::logWarn("app descriptor " + where + ": " + res.description());
    return "";
  }
  return idOf(doc, where);
}

namespace {
std::string idOf(const pugi::xml_document& doc, const std::string& path) {
  // The id sits directly under the root element; look deeper only if it is not there.
  pugi::xml_node id = doc.document_element().child("id");
  if (!id) id = doc.select_node("//id").node();
  if (!id) {
    rt::logWarn("app descriptor " + path + ": no id element");
    return "";
  }
  std::string text = id.text().get();
  // Trim the whitespace XML formatting leaves around the text.
  auto b = text.find_first_not_of(" \t\r\n");
  auto e = text.find_last_not_of(" \t\r\n");
  // Text of nothing but whitespace has no first character to keep, and substr would throw on npos.
  text = b == std::string::npos ? "" : text.substr(b, e - b + 1);
  if (text.empty()) rt::logWarn("app descriptor " + path + ": empty id element");
  return text;
}

}  // namespace

}  // namespace platform
