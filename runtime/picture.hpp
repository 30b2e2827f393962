#pragma once
// Pictures decoded from bytes off the loop thread (the promotional picture): the result
// comes back as an event on a later turn of the loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/display.hpp"
#include "runtime/worker.hpp"

namespace rt {

// Whether the decode running on this thread is to be given up (its worker is stopping: the
// app quits). The image decoder polls it between reads, so quitting never waits for a decode.
bool decodeAbandoned();

// For the scope's life, decodes on this thread are given up once `worker` stops.
class AbandonDecodesWith {
 public:
  explicit AbandonDecodesWith(const Worker& worker);
  ~AbandonDecodesWith();
  AbandonDecodesWith(const AbandonDecodesWith&) = delete;
  AbandonDecodesWith& operator=(const AbandonDecodesWith&) = delete;

 private:
  const Worker* previous_;
};

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // `done` runs on a later turn of the loop with the picture, or nullptr when the bytes are
  // not one the decoder takes.
  virtual void decode(std::vector<uint8_t> bytes,
                      std::function<void(std::shared_ptr<const BitmapData>)> done) = 0;
};

// The runtime's image decoder (setImageDecoder) on a worker thread.
class ThreadedPictureDecoder : public PictureDecoder {
 public:
  void decode(std::vector<uint8_t> bytes,
              std::function<void(std::shared_ptr<const BitmapData>)> done) override;

 private:
  Worker worker_;
};

// Ev::Complete (bitmapData()) or Ev::Error once the bytes are decoded, on a later turn.
class PictureLoader : public EventDispatcher {
 public:
  // A new call forgets the decoding under way.
  void loadBytes(std::vector<uint8_t> bytes);
  bool loading() const { return loading_; }
  const std::shared_ptr<const BitmapData>& bitmapData() const { return data_; }

 private:
  void finish(uint64_t ticket, std::shared_ptr<const BitmapData> bmp);
  std::shared_ptr<const BitmapData> data_;
  bool loading_ = false;
  uint64_t ticket_ = 0;
};

}  // namespace rt
