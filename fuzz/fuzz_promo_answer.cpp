// The promotional picture's answer as it comes from the network: the length byte, the link
// and the picture, then the picture file's header as the decoder reads it before decoding.
// What parses must split the body exactly; a header's size must be a real one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/promo.hpp"
#include "platform/picture_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto answer = host::promo::parseAnswer(data, size);
  if (!answer) {
    if (size > 0 && static_cast<int8_t>(data[0]) > 0 && static_cast<size_t>(data[0]) < size) std::abort();
    return 0;
  }
  int len = static_cast<int8_t>(data[0]);
  size_t linkLen = len > 0 ? static_cast<size_t>(len) : 0;
  if (answer->link.size() != linkLen || 1 + linkLen + answer->picture.size() != size) std::abort();
  auto head = platform::readPictureHeader(answer->picture.data(), answer->picture.size());
  if (head.format ? head.width <= 0 || head.height <= 0 : head.width != 0 || head.height != 0) std::abort();
  return 0;
}
