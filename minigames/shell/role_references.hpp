#pragma once
// What pages and actors keep of the controller: one object, under the role names that group
// what they ask of it (sounds of SoundPlayer or MainBaseData, look-ups of ChildModel,
// constants and shared counters of StaticData, play-head jumps of main).

namespace shell {

class MV_4;

class RoleReferences {
 public:
  MV_4* MainBaseData() const { return ctl_; }
  MV_4* StaticData() const { return ctl_; }
  MV_4* SoundPlayer() const { return ctl_; }
  MV_4* ChildModel() const { return ctl_; }
  MV_4* MCControl() const { return ctl_; }
  MV_4* main() const { return ctl_; }

 protected:
  MV_4* ctl_ = nullptr;
};

}  // namespace shell
