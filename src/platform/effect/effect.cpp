/*
 * Turns a parsed effect into device programs and drives them pass by pass. Create parses the file,
 * copies the parameter defaults and makes one program for each distinct pair of vertex and
 * fragment names, which passes share by index. The parameter setters change only the copies held
 * here; Upload sends them to a program when it is linked, when a pass begins and at CommitChanges.
 * begun_ and pass_ track how far a Begin to End sequence has come, and calls out of turn get
 * kInvalidCall.
 */
#include "platform/effect/effect.h"

#include <algorithm>
#include <cstring>

#include "platform/debug_out.h"

namespace fx {
namespace {

// What every program of an effect sees before its own code.
constexpr const char* kVertexPrelude =
    "#define VERTEX_STAGE 1\n"
    "in vec4 in_Position;\nin vec4 in_BlendWeights;\nin vec4 in_BlendIndices;\nin vec3 in_Normal;\n"
    "in vec4 in_Color;\nin vec4 in_Specular;\nin vec2 in_TexCoord0;\nin vec2 in_TexCoord1;\n";
constexpr const char* kFragmentPrelude = "#define FRAGMENT_STAGE 1\nout vec4 o_Color;\n";

}  // namespace

// On success the caller owns the one reference the new effect starts with. On failure *out is
// null, and what was built so far is freed.
gpu::Result Effect::Create(gpu::Device* device, const void* data, size_t size, Effect** out, std::string* message) {
  if (!out) return gpu::kInvalidArg;
  *out = nullptr;
  if (!device) return gpu::kInvalidArg;
  auto* e = new Effect;
  e->device_ = device;
  std::string err;
  gpu::Result r = ParseEffect(data, size, &e->desc_, &err);
  if (gpu::Failed(r)) {
    if (message) *message = err;
    delete e;
    return r;
  }
  // params_ keeps the order of desc_.params, and each program's locations follow it too, so one
  // index serves all three.
  for (const auto& p : e->desc_.params) {
    Param q;
    q.desc = p;
    // The parser holds defaults as floats for each numeric type; integer parameters get theirs
    // converted here, once.
    if (p.type == ParamType::Int || p.type == ParamType::Bool)
      for (float f : p.defaults) q.ints.push_back(static_cast<int32_t>(f));
    else
      q.values = p.defaults;
    e->params_.push_back(std::move(q));
  }
  std::string decl = UniformDeclarations(e->desc_);
  std::string common;
  for (const auto& c : e->desc_.code)
    if (c.kind == CodeBlock::Common) common += c.code;
  auto body = [&](CodeBlock::Kind k, const std::string& name) -> const CodeBlock* {
    for (const auto& c : e->desc_.code)
      if (c.kind == k && c.name == name) return &c;
    return nullptr;
  };
  for (const auto& t : e->desc_.techniques) {
    std::vector<int> indices;
    for (const auto& pass : t.passes) {
      // Looks for a program already made from the same two names. Passes using A/B, A/C and A/B
      // again give two programs and the indices 0, 1, 0.
      int found = -1;
      for (size_t i = 0; i < e->programs_.size(); ++i)
        if (e->programs_[i].vertex == pass.vertex && e->programs_[i].fragment == pass.fragment) found = static_cast<int>(i);
      if (found < 0) {
        // Neither pointer can be null here: ParseEffect has refused a file whose passes name
        // undefined programs.
        const CodeBlock* vs = body(CodeBlock::Vertex, pass.vertex);
        const CodeBlock* fs = body(CodeBlock::Fragment, pass.fragment);
        Program prog;
        prog.vertex = pass.vertex;
        prog.fragment = pass.fragment;
        // Line numbers in compiler messages count from the block's first line.
        prog.vertexSource =
            std::string(kVertexPrelude) + decl + common + "#line " + std::to_string(vs->firstLine) + "\n" + vs->code;
        prog.fragmentSource =
            std::string(kFragmentPrelude) + decl + common + "#line " + std::to_string(fs->firstLine) + "\n" + fs->code;
        std::string log;
        // A program the device has linked before skips Link and keeps its sources for BeginPass.
        // Any other is linked now, so that its errors fail Create.
        if (!device->ProgramLinkedBefore(prog.vertexSource, prog.fragmentSource) && gpu::Failed(e->Link(prog, &log))) {
          if (message) *message = "programs " + pass.vertex + " / " + pass.fragment + ": " + log;
          // Drops the only reference; the destructor then releases the programs linked for earlier
          // passes.
          e->Release();
          return gpu::kFail;
        }
        e->programs_.push_back(std::move(prog));
        found = static_cast<int>(e->programs_.size() - 1);
      }
      indices.push_back(found);
    }
    e->passProgram_.push_back(std::move(indices));
  }
  *out = e;
  return gpu::kOk;
}

// Links the program and hands it the parameters' values and sampler stages.
gpu::Result Effect::Link(Program& p, std::string* log) {
  // A repeated call answers from the first outcome, so a failed program is not compiled again.
  if (p.program || p.failed) return p.program ? gpu::kOk : gpu::kFail;
  if (gpu::Failed(device_->CreateProgram(p.vertexSource, p.fragmentSource, &p.program, log)) || !p.program) {
    p.program = nullptr;
    p.failed = true;
    return gpu::kFail;
  }
  p.vertexSource.clear();
  p.fragmentSource.clear();
  p.locations.clear();
  // A location is stored for each parameter, found or not, to keep the indices in step with
  // params_. Upload skips the negative ones.
  for (size_t i = 0; i < params_.size(); ++i)
    p.locations.push_back(p.program->GetUniformLocation(params_[i].desc.name.c_str()));
  // Sampler stages are fixed for the life of the program, so they are set once here. Upload later
  // changes just the texture bound to the stage.
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].desc.type == ParamType::Texture) p.program->SetSamplerStage(p.locations[i], params_[i].desc.stage);
  Upload(p);
  return gpu::kOk;
}

Effect::~Effect() {
  for (auto& p : programs_)
    if (p.program) p.program->Release();
}

uint32_t Effect::Release() {
  // The new count is kept in a local because refs_ is gone once the object has deleted itself.
  uint32_t r = --refs_;
  if (r == 0) delete this;
  return r;
}

gpu::Result Effect::SetTechnique(const char* name) {
  // The technique may not change between Begin and End: saved_ was collected from its passes, and
  // pass_ counts within it.
  if (!name || begun_) return gpu::kInvalidCall;
  for (size_t i = 0; i < desc_.techniques.size(); ++i)
    if (desc_.techniques[i].name == name) {
      technique_ = static_cast<int>(i);
      return gpu::kOk;
    }
  return gpu::kInvalidArg;
}

// The index is valid from the start, since technique_ begins at 0 and the parser refuses a file
// without a technique.
const std::string& Effect::GetCurrentTechnique() const { return desc_.techniques[technique_].name; }

uint32_t Effect::GetPassCount() const { return static_cast<uint32_t>(desc_.techniques[technique_].passes.size()); }

gpu::Result Effect::Begin(uint32_t* passes, uint32_t flags) {
  if (begun_) return gpu::kInvalidCall;
  begun_ = true;
  flags_ = flags;
  saved_.clear();
  if (!(flags & kDoNotSaveState)) {
    // Collects the states of all the technique's passes before any pass has applied one, so the
    // values read are those from before the effect.
    for (const auto& pass : desc_.techniques[technique_].passes)
      for (const auto& s : pass.states) {
        // One entry per kind, unit and state is enough: if two passes set the same render state,
        // both would save the same value.
        bool have = false;
        for (const auto& v : saved_)
          if (v.kind == s.kind && v.unit == s.unit && v.state == s.state) have = true;
        if (have) continue;
        uint32_t value = 0;
        switch (s.kind) {
          case StateSetting::Render: value = device_->GetRenderState(static_cast<gpu::RenderState>(s.state)); break;
          case StateSetting::Sampler:
            value = device_->GetSamplerState(s.unit, static_cast<gpu::SamplerState>(s.state));
            break;
          case StateSetting::Stage:
            value = device_->GetTextureStageState(s.unit, static_cast<gpu::StageState>(s.state));
            break;
        }
        saved_.push_back({s.kind, s.unit, s.state, value});
      }
  }
  if (passes) *passes = GetPassCount();
  return gpu::kOk;
}

void Effect::Apply(const StateSetting& s) {
  switch (s.kind) {
    case StateSetting::Render: device_->SetRenderState(static_cast<gpu::RenderState>(s.state), s.value); break;
    case StateSetting::Sampler:
      device_->SetSamplerState(s.unit, static_cast<gpu::SamplerState>(s.state), s.value);
      break;
    case StateSetting::Stage:
      device_->SetTextureStageState(s.unit, static_cast<gpu::StageState>(s.state), s.value);
      break;
  }
}

gpu::Result Effect::BeginPass(uint32_t pass) {
  // Passes do not nest; an open one must be ended before the next begins.
  if (!begun_ || pass_ >= 0) return gpu::kInvalidCall;
  const auto& t = desc_.techniques[technique_];
  if (pass >= t.passes.size()) return gpu::kInvalidArg;
  // Must be set before the uploads below, because Upload binds textures only while a pass is open.
  pass_ = static_cast<int>(pass);
  // These states outlast EndPass and are undone only by End, so a later pass inherits what an
  // earlier one set and it does not set itself.
  for (const auto& s : t.passes[pass].states) Apply(s);
  Program& p = programs_[passProgram_[technique_][pass]];
  if (!p.program && !p.failed) {
    // Linked before by this driver, so this cannot fail unless the cache was damaged
    // and the driver changed its mind; the pass then draws with no program of its own.
    std::string log;
    if (gpu::Failed(Link(p, &log)))
      sys::WriteDebug("effect: programs " + p.vertex + " / " + p.fragment + " did not link on first use: " + log + "\n");
  }
  // After a failed link this passes null.
  device_->SetProgram(p.program);
  // Needed even for a program linked long ago: parameters may have changed since it last received
  // them.
  Upload(p);
  return gpu::kOk;
}

// Sends every parameter each time, with no record of what changed. Programs hold their own uniform
// values, so one that was not in use still has the old ones until its next upload.
void Effect::Upload(Program& p) {
  if (!p.program) return;
  for (size_t i = 0; i < params_.size(); ++i) {
    Param& q = params_[i];
    int32_t loc = p.locations[i];
    // Handled before the location test, so a texture is bound to its stage even if this program
    // has no uniform of that name.
    if (q.desc.type == ParamType::Texture) {
      // Textures are device bindings; only the pass in use binds them.
      if (pass_ >= 0) device_->SetTexture(q.desc.stage, q.texture);
      continue;
    }
    if (loc < 0) continue;
    uint32_t comps = ComponentCount(q.desc.type);
    if (q.desc.type == ParamType::Int || q.desc.type == ParamType::Bool) {
      p.program->SetInts(loc, q.ints.data(), 1, q.desc.count);
    } else if (q.desc.type == ParamType::Float4x4) {
      // Each matrix is 16 consecutive floats in values; the cast relies on gpu::Matrix having just
      // that layout.
      p.program->SetMatrices(loc, reinterpret_cast<const gpu::Matrix*>(q.values.data()), q.desc.count);
    } else {
      p.program->SetFloats(loc, q.values.data(), comps, q.desc.count);
    }
  }
}

gpu::Result Effect::CommitChanges() {
  if (pass_ < 0) return gpu::kInvalidCall;
  Upload(programs_[passProgram_[technique_][pass_]]);
  return gpu::kOk;
}

gpu::Result Effect::EndPass() {
  if (pass_ < 0) return gpu::kInvalidCall;
  pass_ = -1;
  device_->SetProgram(nullptr);
  return gpu::kOk;
}

gpu::Result Effect::End() {
  if (!begun_) return gpu::kInvalidCall;
  // Ends a pass left open, so that its program is unset before the states go back.
  if (pass_ >= 0) EndPass();
  begun_ = false;
  // With kDoNotSaveState the list is empty and nothing is restored.
  for (const auto& s : saved_) Apply({s.kind, s.unit, s.state, s.value});
  saved_.clear();
  return gpu::kOk;
}

// Splits off an index, then searches by the bare name: "bones[12]" becomes "bones" with *element
// 12, and a plain name means element 0. Callers must check the result before using *element, which
// a null name leaves unset.
int Effect::Find(const char* name, uint32_t* element) const {
  if (!name) return -1;
  std::string n = name;
  *element = 0;
  size_t br = n.find('[');
  if (br != std::string::npos) {
    // The second test refuses empty brackets: in "a[]" br is 1 and the size 3, so br + 2 reaches
    // the end.
    if (n.back() != ']' || br + 2 >= n.size()) return -1;
    uint32_t e = 0;
    for (size_t i = br + 1; i + 1 < n.size(); ++i) {
      if (n[i] < '0' || n[i] > '9' || e > kMaxArray) return -1;
      e = e * 10 + static_cast<uint32_t>(n[i] - '0');
    }
    *element = e;
    n.resize(br);
  }
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].desc.name == n) {
      // Callers compute offsets from the element without testing it again, so it must lie within
      // the array here.
      if (*element >= params_[i].desc.count) return -1;
      return static_cast<int>(i);
    }
  return -1;
}

bool Effect::HasParameter(const char* name) const {
  uint32_t e;
  return Find(name, &e) >= 0;
}

gpu::Result Effect::Store(const char* name, const float* v, uint32_t n, bool wholeArrayAllowed) {
  uint32_t element = 0;
  int i = Find(name, &element);
  if (i < 0 || !v) return gpu::kInvalidArg;
  Param& q = params_[i];
  if (q.desc.type == ParamType::Texture) return gpu::kInvalidArg;
  if (q.desc.type == ParamType::Int || q.desc.type == ParamType::Bool) {
    // Converting float to int drops the fraction: 2.9 is stored as 2.
    std::vector<int32_t> iv(v, v + n);
    return StoreInts(name, iv.data(), n);
  }
  // The room runs to the end of the array, not of the element. For four matrices, element 2 starts
  // at 2 * 16 = 32 and leaves 64 - 32 = 32 floats, enough for two matrices.
  size_t start = static_cast<size_t>(element) * ComponentCount(q.desc.type);
  size_t room = q.values.size() - start;
  if (!wholeArrayAllowed && n > ComponentCount(q.desc.type)) n = ComponentCount(q.desc.type);
  // More values than the parameter holds: the excess is refused, not written past it.
  if (n > room) return gpu::kInvalidArg;
  std::memcpy(q.values.data() + start, v, n * sizeof(float));
  return gpu::kOk;
}

gpu::Result Effect::SetFloat(const char* name, float v) { return Store(name, &v, 1, false); }

gpu::Result Effect::SetFloatArray(const char* name, const float* v, uint32_t count) {
  return Store(name, v, count, true);
}

// The type decides how many of the four values count: a float3 takes three, an int the first one
// without its fraction, a matrix its first four floats. A texture is refused in Store.
gpu::Result Effect::SetVector(const char* name, const float v[4]) {
  uint32_t e;
  int i = Find(name, &e);
  if (i < 0 || !v) return gpu::kInvalidArg;
  // A vector into a smaller parameter sets its leading components.
  uint32_t n = std::min<uint32_t>(4, ComponentCount(params_[i].desc.type));
  if (params_[i].desc.type == ParamType::Float4x4) n = 4;
  return Store(name, v, n, true);
}

gpu::Result Effect::SetVector(const char* name, const gpu::Color4& c) {
  float v[4] = {c.r, c.g, c.b, c.a};
  return SetVector(name, v);
}

gpu::Result Effect::StoreInts(const char* name, const int32_t* v, uint32_t n) {
  uint32_t element = 0;
  int i = Find(name, &element);
  if (i < 0 || !v) return gpu::kInvalidArg;
  Param& q = params_[i];
  if (q.desc.type != ParamType::Int && q.desc.type != ParamType::Bool) return gpu::kInvalidArg;
  // Cannot wrap: ints holds one value per element, and Find has checked that element is below that
  // count.
  if (n > q.ints.size() - element) return gpu::kInvalidArg;
  std::memcpy(q.ints.data() + element, v, n * sizeof(int32_t));
  return gpu::kOk;
}

gpu::Result Effect::SetInt(const char* name, int32_t v) {
  uint32_t e;
  int i = Find(name, &e);
  if (i < 0) return gpu::kInvalidArg;
  // Integers go straight to StoreInts, because a trip through float would round large ones:
  // 16777217 would come back as 16777216.
  if (params_[i].desc.type == ParamType::Int || params_[i].desc.type == ParamType::Bool) return StoreInts(name, &v, 1);
  float f = static_cast<float>(v);
  return Store(name, &f, 1, false);
}

gpu::Result Effect::SetBool(const char* name, bool v) { return SetInt(name, v ? 1 : 0); }

gpu::Result Effect::SetMatrix(const char* name, const gpu::Matrix& m) {
  uint32_t e;
  int i = Find(name, &e);
  if (i < 0 || params_[i].desc.type != ParamType::Float4x4) return gpu::kInvalidArg;
  return Store(name, m.m, 16, true);
}

gpu::Result Effect::SetMatrixArray(const char* name, const gpu::Matrix* m, uint32_t count) {
  uint32_t e;
  int i = Find(name, &e);
  if (i < 0 || !m || params_[i].desc.type != ParamType::Float4x4) return gpu::kInvalidArg;
  // Passes the whole array as one run of floats, starting at the first matrix. With "name[i]" the
  // run begins at element i and must fit in what remains.
  return Store(name, m[0].m, 16 * count, true);
}

gpu::Result Effect::SetTexture(const char* name, gpu::Texture* texture) {
  uint32_t e;
  int i = Find(name, &e);
  if (i < 0 || params_[i].desc.type != ParamType::Texture) return gpu::kInvalidArg;
  // Only remembered here; the device sees it at the next Upload during a pass. The pointer must
  // stay valid for as long as it is set.
  params_[i].texture = texture;
  return gpu::kOk;
}

gpu::Result Effect::SetValue(const char* name, const void* data, uint32_t bytes) {
  uint32_t e;
  int i = Find(name, &e);
  if (i < 0 || !data || bytes % 4) return gpu::kInvalidArg;
  ParamType t = params_[i].desc.type;
  if (t == ParamType::Int || t == ParamType::Bool) {
    // The bytes are copied as they are, not converted, so the caller must supply the parameter's
    // own type. Going through a vector also means data need not be aligned.
    std::vector<int32_t> v(bytes / 4);
    std::memcpy(v.data(), data, bytes);
    return StoreInts(name, v.data(), static_cast<uint32_t>(v.size()));
  }
  std::vector<float> f(bytes / 4);
  std::memcpy(f.data(), data, bytes);
  return Store(name, f.data(), static_cast<uint32_t>(f.size()), true);
}

// Reads the copy held here, so a value just set is returned even before CommitChanges. Integers
// come back converted to float.
gpu::Result Effect::GetFloats(const char* name, float* out, uint32_t count) const {
  uint32_t e;
  int i = Find(name, &e);
  if (i < 0 || !out) return gpu::kInvalidArg;
  const Param& q = params_[i];
  size_t start = static_cast<size_t>(e) * ComponentCount(q.desc.type);
  if (q.desc.type == ParamType::Int || q.desc.type == ParamType::Bool) {
    if (count > q.ints.size() - start) return gpu::kInvalidArg;
    for (uint32_t k = 0; k < count; ++k) out[k] = static_cast<float>(q.ints[start + k]);
    return gpu::kOk;
  }
  // As in Store, the count may run past one element but not past the end of the array.
  if (q.desc.type == ParamType::Texture || count > q.values.size() - start) return gpu::kInvalidArg;
  std::memcpy(out, q.values.data() + start, count * sizeof(float));
  return gpu::kOk;
}

}  // namespace fx
