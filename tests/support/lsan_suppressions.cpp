// LeakSanitizer's suppressions for the sanitized build, linked into each of its programs:
// fontconfig keeps its caches until exit and the leak check reports them; they are not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
