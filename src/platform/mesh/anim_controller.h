// Keyframed animation of a frame hierarchy. A set holds, per frame name, keys of scale,
// rotation and translation in ticks; a controller plays sets on tracks and writes each
// animated frame's matrix (its "output") on AdvanceTime. Clones share the sets and the
// outputs (the frames of one shared hierarchy) and keep their own tracks and time, so
// each unit poses the shared skeleton just before drawing it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math3d/math3d.h"
#include "platform/mesh/x_scene.h"

namespace mesh {

class AnimationSet {
 public:
  // Ticks a second of 0 or less take the format's default, 4800.
  explicit AnimationSet(const XAnimation& source);
  uint32_t AddRef() { return ++refs_; }
  uint32_t Release();

  const std::string& GetName() const { return name_; }
  double GetPeriod() const;  // seconds; the set loops with it
  double GetTicksPerSecond() const { return ticksPerSecond_; }
  uint32_t GetNumAnimations() const { return static_cast<uint32_t>(channels_.size()); }
  const std::string& GetAnimationName(uint32_t i) const { return channels_[i].frame; }
  int GetAnimationIndexByName(const std::string& frame) const;
  // The channel's values at a time in seconds (looped by the period). A component
  // without keys is left as given.
  void GetSRT(double seconds, uint32_t channel, m3d::Vec3* scale, m3d::Quat* rotation, m3d::Vec3* translation) const;

 private:
  ~AnimationSet() = default;
  std::string name_;
  double ticksPerSecond_ = 4800, periodTicks_ = 0;
  std::vector<XChannel> channels_;
  uint32_t refs_ = 1;
};

enum class TrackPriority : uint32_t { Low = 0, High = 1 };

struct TrackDesc {
  TrackPriority priority = TrackPriority::Low;
  float weight = 1, speed = 1;
  double position = 0;  // seconds
  bool enable = false;
};

class AnimationController {
 public:
  AnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents);
  ~AnimationController();
  AnimationController(const AnimationController&) = delete;
  AnimationController& operator=(const AnimationController&) = delete;

  // The matrix written for a frame name; its present value gives the components a set
  // does not animate. False when the name is taken or the outputs are full.
  bool RegisterAnimationOutput(const std::string& name, m3d::Mat4* matrix);
  // Adds a reference. False when the sets are full.
  bool RegisterAnimationSet(AnimationSet* set);

  uint32_t GetMaxNumAnimationOutputs() const { return maxOutputs_; }
  uint32_t GetMaxNumAnimationSets() const { return maxSets_; }
  uint32_t GetMaxNumTracks() const { return static_cast<uint32_t>(tracks_.size()); }
  uint32_t GetMaxNumEvents() const { return maxEvents_; }
  uint32_t GetNumAnimationSets() const { return static_cast<uint32_t>(sets_.size()); }
  AnimationSet* GetAnimationSet(uint32_t index) const;             // no reference added
  AnimationSet* GetAnimationSetByName(const std::string& name) const;

  // Track operations are false for a track number out of range.
  bool SetTrackAnimationSet(uint32_t track, AnimationSet* set);  // null clears it
  AnimationSet* GetTrackAnimationSet(uint32_t track) const;
  bool SetTrackDesc(uint32_t track, const TrackDesc& desc);
  bool GetTrackDesc(uint32_t track, TrackDesc* out) const;
  bool SetTrackPriority(uint32_t track, TrackPriority p);
  bool SetTrackWeight(uint32_t track, float weight);
  bool SetTrackSpeed(uint32_t track, float speed);
  bool SetTrackPosition(uint32_t track, double seconds);
  bool SetTrackEnable(uint32_t track, bool enable);

  // Moves the clock and every enabled track (by seconds times the track's speed), then
  // writes every output that an enabled track's set animates, even when seconds is 0:
  // a pose changed by hand or by another clone is written over. Tracks of high priority
  // are blended among themselves and so are those of low priority, by their weights
  // (translation and scale as weighted means, rotation by successive slerps); when both
  // kinds animate an output, the high ones take it.
  void AdvanceTime(double seconds);
  double GetTime() const { return time_; }
  void ResetTime() { time_ = 0; }

  // A new controller on the same outputs and sets, with the given limits (at least the
  // present counts), the same tracks and the same time.
  AnimationController* Clone(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents) const;

 private:
  struct Output {
    std::string name;
    m3d::Mat4* matrix;
    m3d::Vec3 scale, translation;  // the frame's own, for components no key gives
    m3d::Quat rotation;
  };
  struct Track {
    AnimationSet* set = nullptr;
    TrackDesc desc;
    std::vector<int> channelOfOutput;  // per output: the set's channel, or -1
  };
  void Bind(Track& t) const;

  uint32_t maxOutputs_, maxSets_, maxEvents_;
  std::vector<Output> outputs_;
  std::vector<AnimationSet*> sets_;
  std::vector<Track> tracks_;
  double time_ = 0;
};

// The scale, rotation and translation of a matrix made as Scaling * Rotation * Translation.
void Decompose(const m3d::Mat4& m, m3d::Vec3* scale, m3d::Quat* rotation, m3d::Vec3* translation);

}  // namespace mesh
