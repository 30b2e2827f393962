// promo-server: answers the app's promotional-picture request from a folder, on 127.0.0.1.
//
// The folder holds `picture.png` (or .jpg, .jpeg, .gif, .bmp, .webp) and, optionally,
// `link.txt` with the link (up to 127 ASCII characters). Both are read again for every
// request, so they can be swapped while it runs. Without a picture the answer is 404.
//
//   promo-server --folder tools/promo-server/sample --port 8826
#include <CLI/CLI.hpp>
#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::optional<std::string> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The answer's format: a signed length byte, the link, the picture file.
std::optional<std::string> answerFrom(const fs::path& folder) {
  std::optional<std::string> picture;
  for (const char* name : {"picture.png", "picture.jpg", "picture.jpeg", "picture.gif", "picture.bmp", "picture.webp"}) {
    if ((picture = readFile(folder / name))) break;
  }
  if (!picture) return std::nullopt;
  std::string link = readFile(folder / "link.txt").value_or("");
  while (!link.empty() && (link.back() == '\n' || link.back() == '\r' || link.back() == ' ')) link.pop_back();
  if (link.size() > 127) {
    std::cerr << "promo-server: link.txt holds more than 127 characters; sending no link\n";
    link.clear();
  }
  std::string out(1, static_cast<char>(link.size()));
  return out + link + *picture;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  int port = 8826;
  CLI::App cli{"Serves a promotional picture and its link from a folder, on 127.0.0.1."};
  cli.add_option("--folder", folder, "Folder with picture.png (or .jpg, .gif, .bmp, .webp) and link.txt")
      ->required()->check(CLI::ExistingDirectory);
  cli.add_option("--port", port, "Port on 127.0.0.1 (0: any free port)")->check(CLI::Range(0, 65535));
  CLI11_PARSE(cli, argc, argv);

  // SIGINT and SIGTERM end the server from a thread of its own, not inside a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  httplib::Server server;
  fs::path dir(folder);
  server.Post("/Adimg.php", [dir](const httplib::Request& req, httplib::Response& res) {
    auto answer = answerFrom(dir);
    if (!answer) {
      res.status = 404;
    } else {
      res.status = 200;
      res.set_content(*answer, "application/octet-stream");
    }
    std::printf("POST %s -> %d, %zu bytes\n", req.target.c_str(), res.status, res.body.size());
    std::fflush(stdout);
  });
  // What the app's network check asks.
  server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("promo-server\n", "text/plain"); });

  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::cerr << "promo-server: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%d\n", bound);
  std::fflush(stdout);

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  server.listen_after_bind();
  // Ended by something else than a signal: let the stopper go too.
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return 0;
}
