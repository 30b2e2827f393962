/*
 * Decodes image bytes on a worker thread and brings the bitmap back through the runtime's inbox,
 * where the loader turns it into an event. A thread-local worker pointer lets a running decode
 * notice that its worker is stopping.
 */
#include "runtime/picture.hpp"

#include "runtime/library.hpp"
#include "runtime/runtime.hpp"

namespace rt {

namespace {
thread_local const Worker* abandonWith = nullptr;
}  // namespace

bool decodeAbandoned() { return abandonWith && abandonWith->stopping(); }

AbandonDecodesWith::AbandonDecodesWith(const Worker& worker) : previous_(abandonWith) {
  abandonWith = &worker;
}
AbandonDecodesWith::~AbandonDecodesWith() { abandonWith = previous_; }

void ThreadedPictureDecoder::decode(std::vector<uint8_t> bytes,
                                    std::function<void(std::shared_ptr<const BitmapData>)> done) {
  // Taken here on the loop thread, since the task itself runs on the worker.
  auto pending = Runtime::current().inbox()->begin();
  worker_.run([this, bytes = std::move(bytes), done = std::move(done), pending]() mutable {
    AbandonDecodesWith abandon(worker_);
    std::shared_ptr<const BitmapData> bmp = decodeImage(bytes.data(), bytes.size());
    pending.deliver([done = std::move(done), bmp = std::move(bmp)] { done(bmp); });
  });
}

void PictureLoader::loadBytes(std::vector<uint8_t> bytes) {
  // Loading twice gives tickets 1 and 2; finish(1) then no longer matches and is dropped.
  uint64_t ticket = ++ticket_;
  loading_ = true;
  data_.reset();
  auto& runtime = Runtime::current();
  // Weak, so a pending decode doesn't keep the loader alive.
  std::weak_ptr<EventDispatcher> weak = weak_from_this();
  auto done = [weak, ticket](std::shared_ptr<const BitmapData> bmp) {
    if (auto s = weak.lock()) static_cast<PictureLoader*>(s.get())->finish(ticket, std::move(bmp));
  };
  if (auto decoder = runtime.options().pictures) {
    decoder->decode(std::move(bytes), std::move(done));
  } else {
    runtime.post([done] { done(nullptr); });
  }
}

void PictureLoader::finish(uint64_t ticket, std::shared_ptr<const BitmapData> bmp) {
  if (ticket != ticket_) return;
  // A listener may release the last other reference during emit.
  auto hold = shared_from_this();
  loading_ = false;
  data_ = std::move(bmp);
  emit(data_ ? Ev::Complete : Ev::Error);
}

}  // namespace rt
