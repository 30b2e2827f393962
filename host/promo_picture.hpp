#pragma once
// The promotional picture: a network check at start, at most one download per run into the
// store SavedImg, and at the end of the opening the stored picture over the map, with a link
// and a close button. None of it ever holds the start-up up. The answer's format and the
// addresses are in host/promo.hpp.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/host_part.hpp"
#include "runtime/net.hpp"
#include "runtime/picture.hpp"
#include "runtime/store.hpp"

namespace host {

class PromoPicture {
 public:
  struct Links {
    Raise raise;
    std::function<void()> closed;       // the child closed the picture
    std::function<void()> undecodable;  // the stored picture could not be shown after all
  };
  PromoPicture(rt::Clip& host, Links links) : host_(host), links_(std::move(links)) {}

  // The request's settings and the picture's background, from the app's options and library.
  void setUp();
  // The network check, then the download when the server is reachable.
  void intStatus();
  // At the end of the opening: shows the stored picture, if there is one.
  void add_();

  // Decided by add_: whether a stored picture is shown; nullopt before.
  std::optional<bool> pictureShown() const { return pictureShown_; }
  bool showsPicture() const { return pictureShown_.value_or(false); }
  const std::string& appCode() const { return Ad_code; }
  const std::string& server() const { return Ad_server; }

 private:
  void openAdStore();
  void announceStatus(rt::Event& e);
  void adStatus(rt::Event& e);  // the request's status handler
  void adError(rt::Event& e);   // its error handler
  void onImageLoaded();
  void photo_fun();
  void bitmapclick();
  void adCLOSR();
  void adPictureFailed();
  bool backgroundUp() const;

  rt::Clip& host_;
  Links links_;
  std::string Ad_server, Ad_file, Ad_code;
  std::shared_ptr<rt::Store> image_data;
  rt::ClipPtr ADMc;  // the picture's background, with its close button
  std::optional<bool> pictureShown_;
  std::shared_ptr<rt::NetworkMonitor> adMonitor_;
  std::shared_ptr<rt::UrlLoader> adLoader_;
  std::shared_ptr<rt::PictureLoader> adDecoder_;
  std::shared_ptr<rt::Container> adHolder_;  // the picture's container
  std::string adRequest_, adUrl_;            // the request's address; the shown picture's link
  static constexpr double kLinkInterval = 1000;  // ms between two openings of the link
  std::optional<double> linkOpenedAt_;
};

}  // namespace host
