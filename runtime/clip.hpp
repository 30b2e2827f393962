#pragma once
// A timeline-animated container: frames from 1, labels, a playhead, timeline children
// kept over their span, frame scripts and timeline sounds.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display.hpp"
#include "runtime/library.hpp"

namespace rt {

class SoundChannel;

class Clip : public Container {
 public:
  Clip();
  ~Clip() override;

  void play();
  void stop();
  // Frames below 1 show frame 1; above the last show the last. Unknown labels are ignored.
  void gotoAndStop(int frame);
  void gotoAndStop(std::string_view label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(std::string_view label);
  void nextFrame();  // move one and stop; no wrap
  void prevFrame();

  int currentFrame() const { return frame_; }
  int totalFrames() const;
  // The label of the nearest labelled frame at or before the current one; "" if none.
  std::string currentLabel() const;
  // The label on the current frame exactly; "" if none.
  std::string currentFrameLabel() const;
  int frameOfLabel(std::string_view label) const;  // 0 when absent
  bool isPlaying() const { return playing_; }

  // Runs once each time the playhead arrives on `frame`, by play or by a jump. One script
  // per frame: attaching again replaces it.
  void addFrameScript(int frame, std::function<void()> fn);

  const ClipDef* def() const { return def_.get(); }
  const std::string& symbolName() const;
  const char* kind() const override { return "MovieClip"; }
  Clip* asClip() override { return this; }

  // --- runtime internals ---
  // Binds the definition and builds frame 1 (children made, no scripts run yet).
  void initFromDef(std::shared_ptr<const ClipDef> def);
  // Runs the pending frame-1 scripts of this clip and its new children, parent first.
  void runInitialScripts();
  // One tick: advance if playing; queues what must run in the script phase.
  struct Entry {
    std::weak_ptr<Clip> clip;
    uint64_t serial;
    std::vector<std::weak_ptr<Clip>> born;
  };
  bool advance(uint64_t tick, std::vector<Entry>& out);
  void runEntry(const Entry& e);
  uint64_t bornTick() const { return bornTick_; }
  void setBornTick(uint64_t t) { bornTick_ = t; }
  void syncSounds();

 protected:
  void childRemoved(DisplayObject* child) override;
  void setStageRecursive(Stage* s) override;

 private:
  void jump(int frame);
  // Moves the playhead; builds the frame's children. Gives the new clip children.
  std::vector<std::weak_ptr<Clip>> enter(int frame);
  void applyTweens(const PlacementDef& p, DisplayObject& obj) const;
  DisplayPtr createPlacement(const PlacementDef& p);
  // Where a new timeline child of `depth` goes; no timeline child before `from` lies above it.
  int insertionIndex(int depth, const DisplayObject* self, size_t from) const;
  // Where the search for a deeper child's place may start: no timeline child before `index`
  // lies above `depth`, while this clip's revision is `revision`.
  struct Search {
    size_t index = 0;
    int depth = 0;
    uint64_t revision = 0;  // 0: start over
    bool valid(const Clip& c) const { return revision != 0 && c.revision() == revision; }
  };
  // Runs `step`, a change of the children; false when something else changed them as well.
  bool onlyThisChanges(const std::function<void()>& step);
  void runOrDefer(Entry e);

  std::shared_ptr<const ClipDef> def_;
  int frame_ = 1;
  bool playing_ = true;
  uint64_t serial_ = 0;
  uint64_t bornTick_ = 0;
  int scriptDepth_ = 0;
  std::vector<Entry> deferred_;
  std::map<int, std::function<void()>> scripts_;
  struct Live {
    std::weak_ptr<DisplayObject> obj;
    bool removedByCode = false;
  };
  std::map<size_t, Live> live_;  // placement index -> its instance over the span
  std::map<const DisplayObject*, std::pair<size_t, int>> placed_;  // -> placement, depth
  std::vector<std::shared_ptr<SoundChannel>> soundChannels_;  // per sound span
  std::vector<int> soundFrame_;  // frame each span's channel was last in step with
  Entry initial_;  // frame-1 entry until the initial scripts run
  bool initialPending_ = false;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace rt
