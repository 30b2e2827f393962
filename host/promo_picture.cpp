#include "host/promo_picture.hpp"

#include "host/promo.hpp"
#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr const char* kAdStore = "SavedImg";
// An answer is a picture for a phone screen; anything much bigger is not one.
constexpr size_t kMaxAnswerBytes = 4u << 20;
}  // namespace

void PromoPicture::setUp() {
  // The application identifier goes with the request.
  const auto& opts = rt::Runtime::current().options();
  Ad_code = opts.appId;
  Ad_server = opts.adServer;
  Ad_file = "/Adimg.php?code=";
  // Named so that play scripts can reach it.
  ADMc = rt::library().make("AD_Bg", true);
  if (ADMc) ADMc->setName("ADMc");
}

bool PromoPicture::backgroundUp() const { return ADMc && ADMc->parent() == &host_; }

void PromoPicture::openAdStore() {
  if (!image_data) image_data = rt::Store::open(kAdStore);
}

void PromoPicture::intStatus() {
  std::string base = promo::serverBase(Ad_server);
  if (base.empty()) {
    if (!Ad_server.empty())
      rt::logWarn("promo: the server setting is not an http(s) address; no request is made");
    return;
  }
  adRequest_ = base + Ad_file + promo::queryValue(Ad_code);
  const std::string& probeSetting = rt::Runtime::current().options().adProbe;
  std::string probe = probeSetting.empty() ? promo::siteRoot(base) : promo::serverBase(probeSetting);
  if (probe.empty()) {
    rt::logWarn("promo: the probe setting is not an http(s) address; no request is made");
    return;
  }
  adMonitor_ = std::make_shared<rt::NetworkMonitor>(probe);
  adMonitor_->on(rt::Ev::Status, "announceStatus", host_,
                 [this](rt::Clip&, rt::Event& e) { announceStatus(e); });
  adMonitor_->start();
}

// The first report only: one attempt per run.
void PromoPicture::announceStatus(rt::Event& e) {
  adMonitor_->off(rt::Ev::Status, "announceStatus");
  adMonitor_->stop();
  openAdStore();
  if (!e.available) {
    rt::logInfo("promo: the server is not reachable; the stored picture stays");
    return;
  }
  adLoader_ = std::make_shared<rt::UrlLoader>();
  adLoader_->on(rt::Ev::Status, "adStatus", host_, [this](rt::Clip&, rt::Event& e) { adStatus(e); });
  adLoader_->on(rt::Ev::Error, "adError", host_, [this](rt::Clip&, rt::Event& e) { adError(e); });
  rt::HttpRequest req;
  req.method = rt::HttpRequest::Method::Post;  // with an empty body
  req.url = adRequest_;
  req.connectTimeoutMs = 10000;
  req.totalTimeoutMs = 30000;
  req.maxBody = kMaxAnswerBytes;
  adLoader_->load(std::move(req));
}

void PromoPicture::adStatus(rt::Event& e) {
  adLoader_->off(rt::Ev::Status, "adStatus");
  if (e.status == 404) {
    rt::logInfo("promo: the server has no picture (404); the stored picture stays");
    return;
  }
  adLoader_->on(rt::Ev::Complete, "onImageLoaded", host_, [this](rt::Clip&) { onImageLoaded(); });
}

void PromoPicture::adError(rt::Event& e) {
  rt::logInfo("promo: the request failed (" + e.text + "); the stored picture is forgotten");
  openAdStore();
  image_data->clear();
}

void PromoPicture::onImageLoaded() {
  const auto& body = adLoader_->data();
  if (body.empty()) return;
  auto answer = promo::parseAnswer(body.data(), body.size());
  if (!answer) {
    rt::logWarn("promo: the answer announces a longer link than it holds; ignored");
    return;
  }
  // Written with the store when it goes; no write is forced here.
  openAdStore();
  image_data->clear();
  image_data->setBytes("context", std::move(answer->picture));
  image_data->setText("url", std::move(answer->link));
}

// At the end of the opening.
void PromoPicture::add_() {
  openAdStore();
  auto bytes = image_data->getBytes("context");
  if (!bytes || bytes->empty()) {
    pictureShown_ = false;
    return;
  }
  // Without its close button the picture could never be closed, nor the music start.
  if (!ADMc || !ADMc->find("CloseAd_mc")) {
    rt::logWarn("promo: AD_Bg or its CloseAd_mc is missing; the picture is not shown");
    pictureShown_ = false;
    return;
  }
  pictureShown_ = true;
  adUrl_ = image_data->getText("url").value_or("");
  if (adUrl_.size() > promo::kMaxLink) {
    rt::logWarn("promo: the stored link has " + std::to_string(adUrl_.size()) +
                " characters; refused, the picture opens nothing");
    adUrl_.clear();
  }
  adDecoder_ = std::make_shared<rt::PictureLoader>();
  adDecoder_->on(rt::Ev::Complete, "photo_fun", host_, [this](rt::Clip&) { photo_fun(); });
  adDecoder_->on(rt::Ev::Error, "photoFailed", host_, [this](rt::Clip&) { adPictureFailed(); });
  adDecoder_->loadBytes(std::move(*bytes));
  links_.raise(ADMc);  // under the quit dialog, when that is up
}

void PromoPicture::photo_fun() {
  auto data = adDecoder_->bitmapData();
  auto close = ADMc ? ADMc->find("CloseAd_mc") : nullptr;
  rt::Container* frame = close ? close->parent() : nullptr;
  if (!data || !backgroundUp() || !frame) return;
  auto bitmap = std::make_shared<rt::Bitmap>(data, true);
  auto& stage = rt::stage();
  double k = promo::pictureScale(data->width, data->height, stage.stageWidth(), stage.stageHeight());
  bitmap->setScale(k);
  double w = data->width * k, h = data->height * k;
  bitmap->setPosition(stage.stageWidth() / 2 - w / 2, stage.stageHeight() / 2 - h / 2);
  adHolder_ = std::make_shared<rt::Container>();
  adHolder_->setName("AdPicture");
  adHolder_->addChild(bitmap);
  // On the background, just under its close button: a picture however large never covers
  // the one way to close it. Placed in stage coordinates.
  rt::Point origin = frame->globalToLocal({0, 0});
  adHolder_->setPosition(origin.x, origin.y);
  frame->addChildAt(adHolder_, frame->getChildIndex(close.get()));
  if (!adUrl_.empty()) {
    adHolder_->setButtonMode(rt::isWebLink(adUrl_));
    adHolder_->on(rt::Ev::Tap, "bitmapclick", host_, [this](rt::Clip&) { bitmapclick(); });
  }
  // The close button works from now on, not before.
  close->setButtonMode(true);
  close->on(rt::Ev::Tap, "adCLOSR", host_, [this](rt::Clip&) { adCLOSR(); });
}

// Only http and https links get to the browser; the app's opener refuses the rest.
// A child taps many times: the browser is asked at most once a second.
void PromoPicture::bitmapclick() {
  double now = rt::Runtime::current().now();
  if (linkOpenedAt_ && now - *linkOpenedAt_ < kLinkInterval) return;
  linkOpenedAt_ = now;
  rt::app().openLink(adUrl_);
}

void PromoPicture::adCLOSR() {
  if (auto close = ADMc ? ADMc->find("CloseAd_mc") : nullptr) close->off(rt::Ev::Tap, "adCLOSR");
  links_.closed();
  if (adHolder_ && adHolder_->parent()) adHolder_->parent()->removeChild(adHolder_.get());
  adHolder_.reset();
  if (backgroundUp()) host_.removeChild(ADMc.get());
}

// A stored picture that does not decode is not shown: the background goes, and the jingle
// and the music start as they do without a picture.
void PromoPicture::adPictureFailed() {
  rt::logWarn("promo: the stored picture could not be decoded; it is not shown");
  if (backgroundUp()) host_.removeChild(ADMc.get());
  pictureShown_ = false;
  links_.undecodable();
}

}  // namespace host
