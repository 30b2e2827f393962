// A shared object that is no package of ours, with a constructor that leaves a mark:
// whoever dlopens it runs that code. The package source must never do so.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void leaveMark() {
  if (const char* path = std::getenv("TAMORELO_PLANTED_MARK")) {
    if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
  }
}
