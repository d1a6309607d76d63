// Effects: programs with named parameters and passes, compiled from an effect file's
// bytes (format in effect_parser.h). Use as the engine's draw code expects:
//
//   fx::Effect* e;  fx::Effect::Create(device, bytes, size, &e, &message);
//   e->SetMatrix("matCamView", view);  e->SetTechnique("tecRenderScene");
//   uint32_t passes;  e->Begin(&passes, 0);
//   e->BeginPass(2);  e->SetTexture("DecalTexture", tex);  e->CommitChanges();  draw...;
//   e->EndPass();  e->End();
//
// Values set between BeginPass and CommitChanges reach the program at CommitChanges.
// Begin saves the device states the technique's passes set, End puts them back (unless
// kDoNotSaveState). "name[i]" sets one element of an array parameter.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/effect/effect_parser.h"
#include "platform/gpu/device.h"

namespace fx {

constexpr uint32_t kDoNotSaveState = 1;

class Effect {
 public:
  // Compiles every pass. A malformed file gives kInvalidData, GLSL that does not compile
  // kFail; *message then says why. A program the device has linked before (its binary is
  // in the program cache) is linked when a pass first uses it: the check that it links
  // is already made, and on a software rasteriser each link costs milliseconds and MiB
  // at start-up that an effect no scene draws with yet never needs.
  static gpu::Result Create(gpu::Device* device, const void* data, size_t size, Effect** out, std::string* message);

  uint32_t AddRef() { return ++refs_; }
  uint32_t Release();

  gpu::Result SetTechnique(const char* name);
  const std::string& GetCurrentTechnique() const;
  uint32_t GetPassCount() const;

  gpu::Result Begin(uint32_t* passes, uint32_t flags);
  gpu::Result BeginPass(uint32_t pass);
  gpu::Result CommitChanges();
  gpu::Result EndPass();
  gpu::Result End();

  gpu::Result SetFloat(const char* name, float v);
  gpu::Result SetFloatArray(const char* name, const float* v, uint32_t count);
  gpu::Result SetVector(const char* name, const float v[4]);
  gpu::Result SetVector(const char* name, const gpu::Color4& c);
  gpu::Result SetInt(const char* name, int32_t v);
  gpu::Result SetBool(const char* name, bool v);
  gpu::Result SetMatrix(const char* name, const gpu::Matrix& m);
  gpu::Result SetMatrixArray(const char* name, const gpu::Matrix* m, uint32_t count);
  gpu::Result SetTexture(const char* name, gpu::Texture* texture);  // not owned; null unbinds
  // Raw bytes into a numeric parameter (floats, or ints for int/bool parameters).
  gpu::Result SetValue(const char* name, const void* data, uint32_t bytes);
  bool HasParameter(const char* name) const;
  gpu::Result GetFloats(const char* name, float* out, uint32_t count) const;

  // Nothing of an effect is lost with the device; kept for the engine's reset path.
  gpu::Result OnLostDevice() { return gpu::kOk; }
  gpu::Result OnResetDevice() { return gpu::kOk; }

 private:
  Effect() = default;
  ~Effect();
  struct Param {
    ParamDesc desc;
    std::vector<float> values;  // float parameters
    std::vector<int32_t> ints;  // int and bool parameters (packed colours need all 32 bits)
    gpu::Texture* texture = nullptr;
  };
  struct Program {
    std::string vertex, fragment;
    gpu::Program* program = nullptr;
    std::vector<int32_t> locations;  // per parameter
    std::string vertexSource, fragmentSource;  // kept until the program is linked
    bool failed = false;                       // a deferred link that failed after all
  };
  struct SavedState {
    StateSetting::Kind kind;
    uint32_t unit, state, value;
  };
  // Finds "name" or "name[i]": parameter index and element, or -1.
  int Find(const char* name, uint32_t* element) const;
  gpu::Result Store(const char* name, const float* v, uint32_t n, bool wholeArrayAllowed);
  gpu::Result StoreInts(const char* name, const int32_t* v, uint32_t n);
  gpu::Result Link(Program& p, std::string* log);
  void Upload(Program& p);
  void Apply(const StateSetting& s);

  gpu::Device* device_ = nullptr;
  std::atomic<uint32_t> refs_{1};
  EffectDesc desc_;
  std::vector<Param> params_;
  std::vector<Program> programs_;
  std::vector<std::vector<int>> passProgram_;  // technique -> pass -> program index
  int technique_ = 0;
  bool begun_ = false;
  int pass_ = -1;
  uint32_t flags_ = 0;
  std::vector<SavedState> saved_;
};

}  // namespace fx
