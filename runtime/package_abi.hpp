#pragma once
// The one C entry point a package exports, and what it hands the runtime.
#include <cstddef>

namespace rt {
class ClassRegistry;

inline constexpr int kPackageAbiVersion = 1;

struct PackageResource {
  const char* name;  // "artwork.json", "sounds/RSod.ogg", ...
  const unsigned char* data;
  std::size_t size;
};

struct PackageManifest {
  int abi;
  const char* name;
  const PackageResource* resources;
  std::size_t resourceCount;
  void (*registerClasses)(ClassRegistry&);
};

}  // namespace rt

// Every package defines its class bindings with this; hidden, so packages never collide.
__attribute__((visibility("hidden"))) void tamorelo_package_classes(rt::ClassRegistry& reg);
#define TAMORELO_PACKAGE_CLASSES(reg) \
  __attribute__((visibility("hidden"))) void tamorelo_package_classes(rt::ClassRegistry& reg)

extern "C" typedef const rt::PackageManifest* (*TamoreloPackageEntry)();
inline constexpr const char* kTamoreloPackageEntry = "tamorelo_package";
