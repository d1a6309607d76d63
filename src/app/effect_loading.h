// Effect files (.fx) read through the data lookup.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/device.h"

// Stand-in until the effect layer exists: an effect holds its file's bytes and follows
// the device's loss and reset; parameters and passes come with the effect layer.
class C_EffectStandIn {
 public:
  C_EffectStandIn(std::string name, std::vector<uint8_t> source) : name_(std::move(name)), source_(std::move(source)) {}
  void OnLostDevice() { lost_ = true; }
  void OnResetDevice() { lost_ = false; }
  void Release() { delete this; }
  bool Lost() const { return lost_; }
  const std::string& Name() const { return name_; }
  const std::vector<uint8_t>& Source() const { return source_; }

 private:
  ~C_EffectStandIn() = default;
  std::string name_;
  std::vector<uint8_t> source_;
  bool lost_ = false;
};

// Creates the effect from the packaged file of that name, or from the loose file. kOk, or
// kFail (and *out null) when the file is missing, empty or the effect cannot be made.
gpu::Result LoadEffectFromPackage(const char* name, gpu::Device* device, C_EffectStandIn** out);
