// artview: draws one library symbol of a package at one frame into a PNG, so artwork can be
// looked at without playing up to it.
//
//   artview PACKAGE SYMBOL FRAME out.png [--fit]
//
// FRAME is a frame number or a frame label. The symbol is put on a 1024x768 stage at its
// artwork position over white; with --fit it is centred and scaled to fill the picture.
#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "platform/image_decoder.hpp"
#include "platform/package_source.hpp"
#include "platform/posix_files.hpp"
#include "render/cairo_renderer.hpp"
#include "runtime/runtime.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The app folder a package belongs to (the parent of its assets/ or common/ folder, else
// the current folder when the package lies under it, else the package's own folder), and
// the package's path relative to it.
void locate(const fs::path& package, fs::path& appDir, std::string& relative) {
  fs::path abs = fs::weakly_canonical(fs::absolute(package));
  fs::path dir = abs.parent_path();
  std::string dirName = dir.filename().string();
  if (dirName == "assets" || dirName == "common") {
    appDir = dir.parent_path();
    relative = (fs::path(dirName) / abs.filename()).string();
    return;
  }
  fs::path cwd = fs::current_path();
  fs::path rel = abs.lexically_relative(cwd);
  if (!rel.empty() && *rel.begin() != "..") {
    appDir = cwd;
    relative = rel.string();
    return;
  }
  appDir = dir;
  relative = abs.filename().string();
}

bool parseFrame(const std::string& s, int& frame) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), frame);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Draws one symbol of a package at one frame into a PNG."};
  std::string package, symbol, frameArg, out;
  bool fit = false;
  cli.add_option("PACKAGE", package, "the package file (.so), e.g. build/app/assets/X.so")->required();
  cli.add_option("SYMBOL", symbol, "the library symbol to draw")->required();
  cli.add_option("FRAME", frameArg, "frame number or frame label")->required();
  cli.add_option("OUT", out, "the PNG to write")->required();
  cli.add_flag("--fit", fit, "centre and scale the symbol to fill the picture");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 1;
  }

  std::error_code ec;
  if (!fs::is_regular_file(package, ec)) {
    std::cerr << "artview: no package at " << package << "\n";
    return 1;
  }
  fs::path appDir;
  std::string relative;
  locate(package, appDir, relative);

  platform::installImageDecoder();
  auto source = std::make_shared<platform::DlopenPackageSource>(appDir.string());
  rt::RuntimeOptions opts;
  opts.packages = source;
  opts.files = platform::posixFiles();
  opts.appDir = appDir.string();
  opts.stageWidth = kWidth, opts.stageHeight = kHeight;
  rt::Runtime runtime(opts);

  std::string error;
  auto pkg = source->openRoot(relative, error);
  if (!pkg) {
    std::cerr << "artview: cannot open the package " << package << ": " << error << "\n";
    return 1;
  }
  runtime.registerPackage(*pkg);
  auto clip = runtime.library().make(symbol);
  if (!clip) {
    std::cerr << "artview: no symbol \"" << symbol << "\" in " << package << " (or the packages it uses)\n";
    return 1;
  }
  int frame = 0;
  if (parseFrame(frameArg, frame)) {
    clip->gotoAndStop(frame);
  } else if (clip->frameOfLabel(frameArg) > 0) {
    clip->gotoAndStop(frameArg);
  } else {
    std::cerr << "artview: \"" << symbol << "\" has no frame label \"" << frameArg << "\"\n";
    return 1;
  }
  runtime.stage().addChild(clip);

  bool ok;
  if (fit) {
    rt::Rect b = clip->getBounds(nullptr);
    if (b.width <= 0 || b.height <= 0) {
      std::cerr << "artview: \"" << symbol << "\" draws nothing at frame " << frameArg
                << "; writing the empty stage\n";
      ok = render::savePng(runtime.stage(), out, kWidth, kHeight);
    } else {
      // A little margin keeps strokes and glows at the edge in the picture.
      double s = std::min(kWidth / b.width, kHeight / b.height) * 0.96;
      rt::Point c = b.center();
      rt::Matrix base{s, 0, 0, s, kWidth / 2.0 - s * c.x, kHeight / 2.0 - s * c.y};
      ok = render::savePng(runtime.stage(), out, kWidth, kHeight, base);
    }
  } else {
    ok = render::savePng(runtime.stage(), out, kWidth, kHeight);
  }
  if (!ok) {
    std::cerr << "artview: cannot write " << out << "\n";
    return 1;
  }
  std::cout << "artview: " << symbol << " at frame " << clip->currentFrame() << " -> " << out << "\n";
  return 0;
}
