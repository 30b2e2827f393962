// Store files. The first byte chooses: the rest as a whole file (almost always stopped by
// the checksum), or the rest as a body with a valid checksum appended, which reaches the
// checks behind it. What decodes must encode and decode back to the same items and
// generation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/store.hpp"

namespace {
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  rt::Store::Bytes file(data + 1, data + size);
  if (data[0] & 1) {
    uint32_t c = crc32(file.data(), file.size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(c >> (8 * i)));
  }
  rt::Store::Items items;
  uint64_t generation = 0;
  if (!rt::Store::decode(file, items, &generation)) return 0;
  rt::Store::Items again;
  uint64_t generationAgain = 0;
  if (!rt::Store::decode(rt::Store::encode(items, generation), again, &generationAgain) ||
      again != items || generationAgain != generation)
    std::abort();
  return 0;
}
