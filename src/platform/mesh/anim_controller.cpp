/*
 * Samples keyframed animation and blends it into matrices that belong to the caller. A set turns
 * seconds into looped ticks and interpolates the keys of one channel; a controller matches
 * channels to registered outputs by name and mixes the sampled values of its tracks. Registering
 * an output splits its current matrix into scale, rotation and translation, which later fill in
 * for components without keys. Track settings only store state, and matrices change when
 * AdvanceTime runs. Sets are reference counted, with one reference held per registration and one
 * per track that plays them.
 */
#include "platform/mesh/anim_controller.h"

#include <algorithm>
#include <cmath>

namespace mesh {

AnimationSet::AnimationSet(const XAnimation& a) : name_(a.name), channels_(a.channels) {
  ticksPerSecond_ = a.ticksPerSecond > 0 ? a.ticksPerSecond : 4800.0;
  periodTicks_ = a.duration;
  // The period grows to the latest key, so a stated duration of 1000 with a key at 1200 loops at
  // 1200 and no key is cut off.
  for (const XChannel& c : channels_) {
    for (const auto& k : c.positions) periodTicks_ = std::max(periodTicks_, k.time);
    for (const auto& k : c.scales) periodTicks_ = std::max(periodTicks_, k.time);
    for (const auto& k : c.rotations) periodTicks_ = std::max(periodTicks_, k.time);
  }
}

uint32_t AnimationSet::Release() {
  // The count is kept in a local because refs_ is gone once the object deletes itself.
  uint32_t r = --refs_;
  if (r == 0) delete this;
  return r;
}

double AnimationSet::GetPeriod() const { return periodTicks_ / ticksPerSecond_; }

int AnimationSet::GetAnimationIndexByName(const std::string& frame) const {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].frame == frame) return static_cast<int>(i);
  return -1;
}

namespace {

// The two keys around a time and the fraction between them.
template <typename T>
bool Around(const std::vector<XKey<T>>& keys, double t, size_t* a, size_t* b, float* f) {
  if (keys.empty()) return false;
  // Finds the first key later than t, so keys must be sorted by time. With keys at 0, 100 and 200,
  // t = 150 gives keys 1 and 2 with fraction 0.5. Before the first key or past the last, both
  // indices name that end key and the value holds.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const XKey<T>& k) { return v < k.time; });
  if (it == keys.begin()) {
    *a = *b = 0;
    *f = 0;
  } else if (it == keys.end()) {
    *a = *b = keys.size() - 1;
    *f = 0;
  } else {
    *b = static_cast<size_t>(it - keys.begin());
    *a = *b - 1;
    double span = keys[*b].time - keys[*a].time;
    *f = span > 0 ? static_cast<float>((t - keys[*a].time) / span) : 0.0f;
  }
  return true;
}

}  // namespace

void AnimationSet::GetSRT(double seconds, uint32_t channel, m3d::Vec3* scale, m3d::Quat* rotation,
                          m3d::Vec3* translation) const {
  // An unknown channel leaves all three results as the caller set them.
  if (channel >= channels_.size()) return;
  double t = seconds * ticksPerSecond_;
  if (periodTicks_ > 0) {
    // At 4800 ticks a second and a period of 9600, 2.5 s is tick 12000 and wraps to 2400. Exactly
    // 2 s wraps to 0, the start of the loop.
    t = std::fmod(t, periodTicks_);
    // fmod keeps the sign of t, so a track running backwards needs the shift: -2400 becomes 7200.
    if (t < 0) t += periodTicks_;
  } else {
    t = 0;
  }
  const XChannel& c = channels_[channel];
  size_t a, b;
  float f;
  if (Around(c.scales, t, &a, &b, &f)) *scale = m3d::Lerp(c.scales[a].value, c.scales[b].value, f);
  if (Around(c.positions, t, &a, &b, &f)) *translation = m3d::Lerp(c.positions[a].value, c.positions[b].value, f);
  if (Around(c.rotations, t, &a, &b, &f))
    *rotation = m3d::Normalize(m3d::Slerp(c.rotations[a].value, c.rotations[b].value, f));
}

void Decompose(const m3d::Mat4& m, m3d::Vec3* scale, m3d::Quat* rotation, m3d::Vec3* translation) {
  m3d::Vec3 r0{m.m[0][0], m.m[0][1], m.m[0][2]}, r1{m.m[1][0], m.m[1][1], m.m[1][2]}, r2{m.m[2][0], m.m[2][1], m.m[2][2]};
  m3d::Vec3 s{m3d::Length(r0), m3d::Length(r1), m3d::Length(r2)};
  if (m3d::Dot(m3d::Cross(r0, r1), r2) < 0) s.x = -s.x;  // a mirrored frame keeps its mirror in x
  m3d::Mat4 rot;
  // Dividing by the negated s.x flips row 0, leaving a proper rotation for the quaternion. For
  // diag(1, -1, 1) the scale is (-1, 1, 1) and the rotation a half turn about z, which multiply
  // back to the same matrix. A row of zero length is not divided.
  const m3d::Vec3 rows[3] = {s.x != 0 ? r0 * (1 / s.x) : r0, s.y != 0 ? r1 * (1 / s.y) : r1,
                             s.z != 0 ? r2 * (1 / s.z) : r2};
  for (int i = 0; i < 3; ++i) rot.m[i][0] = rows[i].x, rot.m[i][1] = rows[i].y, rot.m[i][2] = rows[i].z;
  *scale = s;
  *rotation = m3d::Normalize(m3d::QuatFromMatrix(rot));
  *translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
}

AnimationController::AnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
                                         uint32_t maxEvents)
    : maxOutputs_(maxOutputs), maxSets_(maxSets), maxEvents_(maxEvents), tracks_(maxTracks) {}

AnimationController::~AnimationController() {
  for (AnimationSet* s : sets_) s->Release();
  for (Track& t : tracks_)
    if (t.set) t.set->Release();
}

bool AnimationController::RegisterAnimationOutput(const std::string& name, m3d::Mat4* matrix) {
  if (!matrix || outputs_.size() >= maxOutputs_) return false;
  for (const Output& o : outputs_)
    if (o.name == name) return false;
  Output o{name, matrix, {}, {}, {}};
  // The pose is captured once, here; later changes to the matrix do not alter the fallback values.
  // The pointer is kept, so the matrix must outlive its use by this controller and its clones.
  Decompose(*matrix, &o.scale, &o.rotation, &o.translation);
  outputs_.push_back(o);
  // Each track's channel table runs parallel to outputs_, so a new output means rebuilding them
  // all.
  for (Track& t : tracks_) Bind(t);
  return true;
}

bool AnimationController::RegisterAnimationSet(AnimationSet* set) {
  if (!set || sets_.size() >= maxSets_) return false;
  set->AddRef();
  sets_.push_back(set);
  return true;
}

AnimationSet* AnimationController::GetAnimationSet(uint32_t index) const {
  return index < sets_.size() ? sets_[index] : nullptr;
}

AnimationSet* AnimationController::GetAnimationSetByName(const std::string& name) const {
  for (AnimationSet* s : sets_)
    if (s->GetName() == name) return s;
  return nullptr;
}

void AnimationController::Bind(Track& t) const {
  t.channelOfOutput.assign(outputs_.size(), -1);
  if (!t.set) return;
  // Channels that name no frame of the hierarchy find no output and are never played.
  for (size_t o = 0; o < outputs_.size(); ++o) t.channelOfOutput[o] = t.set->GetAnimationIndexByName(outputs_[o].name);
}

bool AnimationController::SetTrackAnimationSet(uint32_t track, AnimationSet* set) {
  if (track >= tracks_.size()) return false;
  // The new reference is taken before the old one is dropped, so setting the same set again cannot
  // delete it in between.
  if (set) set->AddRef();
  if (tracks_[track].set) tracks_[track].set->Release();
  tracks_[track].set = set;
  Bind(tracks_[track]);
  return true;
}

AnimationSet* AnimationController::GetTrackAnimationSet(uint32_t track) const {
  return track < tracks_.size() ? tracks_[track].set : nullptr;
}

bool AnimationController::SetTrackDesc(uint32_t track, const TrackDesc& desc) {
  if (track >= tracks_.size()) return false;
  tracks_[track].desc = desc;
  return true;
}
bool AnimationController::GetTrackDesc(uint32_t track, TrackDesc* out) const {
  if (track >= tracks_.size() || !out) return false;
  *out = tracks_[track].desc;
  return true;
}
bool AnimationController::SetTrackPriority(uint32_t track, TrackPriority p) {
  if (track >= tracks_.size()) return false;
  tracks_[track].desc.priority = p;
  return true;
}
bool AnimationController::SetTrackWeight(uint32_t track, float weight) {
  if (track >= tracks_.size()) return false;
  tracks_[track].desc.weight = weight;
  return true;
}
bool AnimationController::SetTrackSpeed(uint32_t track, float speed) {
  if (track >= tracks_.size()) return false;
  tracks_[track].desc.speed = speed;
  return true;
}
bool AnimationController::SetTrackPosition(uint32_t track, double seconds) {
  if (track >= tracks_.size()) return false;
  // Takes effect at the next AdvanceTime, which adds its own step first; advance by 0 to pose at
  // exactly this position.
  tracks_[track].desc.position = seconds;
  return true;
}
bool AnimationController::SetTrackEnable(uint32_t track, bool enable) {
  if (track >= tracks_.size()) return false;
  tracks_[track].desc.enable = enable;
  return true;
}

void AnimationController::AdvanceTime(double seconds) {
  time_ += seconds;
  // Positions run on unwrapped, since GetSRT does the looping; a disabled track keeps its place.
  for (Track& t : tracks_)
    if (t.desc.enable) t.desc.position += seconds * t.desc.speed;
  for (size_t o = 0; o < outputs_.size(); ++o) {
    const Output& out = outputs_[o];
    bool written = false;
    for (TrackPriority p : {TrackPriority::High, TrackPriority::Low}) {
      if (written) break;
      m3d::Vec3 s{0, 0, 0}, tr{0, 0, 0};
      m3d::Quat q;
      float total = 0;
      for (const Track& t : tracks_) {
        // A high track with zero weight is skipped here, so it does not keep low tracks from the
        // output.
        if (!t.desc.enable || !t.set || t.desc.priority != p || t.desc.weight <= 0) continue;
        int ch = o < t.channelOfOutput.size() ? t.channelOfOutput[o] : -1;
        if (ch < 0) continue;
        // Starts from the output's own pose, because GetSRT leaves components without keys
        // untouched.
        m3d::Vec3 ks = out.scale, kt = out.translation;
        m3d::Quat kq = out.rotation;
        t.set->GetSRT(t.desc.position, static_cast<uint32_t>(ch), &ks, &kq, &kt);
        float w = t.desc.weight;
        total += w;
        s += ks * w;
        tr += kt * w;
        // The first track replaces the identity instead of blending with it. Weights 1, 1, 2 then
        // give slerp fractions 1/2 and 2/4, so the shares end as 1/4, 1/4 and 1/2.
        q = total == w ? kq : m3d::Slerp(q, kq, w / total);
      }
      // With no contributing track the matrix keeps what it held, and the sum is never divided by
      // zero.
      if (total <= 0) continue;
      *out.matrix = m3d::Compose(s * (1 / total), m3d::Normalize(q), tr * (1 / total));
      written = true;
    }
  }
}

AnimationController* AnimationController::Clone(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
                                                uint32_t maxEvents) const {
  if (maxOutputs < outputs_.size() || maxSets < sets_.size()) return nullptr;
  auto* c = new AnimationController(maxOutputs, maxSets, maxTracks, maxEvents);
  // Copied directly, not registered again, which would capture the current animated pose as the
  // fallback. This must come before the tracks are set, as binding reads outputs_.
  c->outputs_ = outputs_;
  for (AnimationSet* s : sets_) c->RegisterAnimationSet(s);
  // Tracks beyond the smaller of the two limits are left out.
  for (uint32_t i = 0; i < maxTracks && i < tracks_.size(); ++i) {
    c->SetTrackAnimationSet(i, tracks_[i].set);
    c->tracks_[i].desc = tracks_[i].desc;
  }
  c->time_ = time_;
  return c;
}

}  // namespace mesh
