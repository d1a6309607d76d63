/*
 * Reads an effect file line by line into an EffectDesc and writes the GLSL uniform lines for its
 * parameters. ParseEffect checks the input, then Parser::Run hands each line to a handler chosen
 * by its first word. Handlers append to the description, and those for passes, programs and states
 * act on the technique or pass added last, so the order of lines matters. Passes are matched to
 * code blocks only at the end, so a block may follow the pass that names it. The first error stops
 * the parse and empties the result.
 */
#include "platform/effect/effect_parser.h"

#include <charconv>
#include <string_view>

#include "platform/gpu/state_names.h"

namespace fx {
namespace {

// Accepts 1 to 64 ASCII letters, digits and underscores, not starting with a digit. Parameter
// names are pasted unchanged into GLSL source, so anything looser could break the declarations.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  for (char c : s)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  // Names the device and GLSL keep for themselves.
  if (s.substr(0, 3) == "gl_" || s.substr(0, 4) == "orv_" || s.substr(0, 3) == "in_") return false;
  return true;
}

// The pieces are views into the file's text, not copies, and hold only as long as that text does.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    // Trailing blanks leave an empty piece at the end of the line, which is dropped.
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool ParseU32(std::string_view t, uint32_t* out) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), *out);
  // The whole token must be used up: "12x" stops at the x and is refused, as are signs and numbers
  // beyond 32 bits.
  return ec == std::errc() && p == t.data() + t.size() && !t.empty();
}

bool ParseFloat(std::string_view t, float* out) {
  // Truth words become 1 and 0 because defaults of every numeric type are held as floats; they are
  // accepted for any of those types.
  if (t == "true") { *out = 1; return true; }
  if (t == "false") { *out = 0; return true; }
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), *out);
  return ec == std::errc() && p == t.data() + t.size() && !t.empty();
}

bool ParseType(std::string_view t, ParamType* out) {
  static const struct {
    const char* name;
    ParamType type;
  } kTypes[] = {{"float", ParamType::Float},   {"float2", ParamType::Float2},     {"float3", ParamType::Float3},
                {"float4", ParamType::Float4}, {"float4x4", ParamType::Float4x4}, {"int", ParamType::Int},
                {"bool", ParamType::Bool},     {"texture", ParamType::Texture}};
  for (const auto& k : kTypes)
    if (t == k.name) {
      *out = k.type;
      return true;
    }
  return false;
}

class Parser {
 public:
  Parser(std::string_view text, EffectDesc* out, std::string* error) : text_(text), out_(out), error_(error) {}

  gpu::Result Run() {
    bool sawHeader = false;
    while (NextLine()) {
      std::string_view trimmed = Trim(line_);
      // Code blocks read their own lines, so a GLSL line starting with # or // inside a block is
      // never dropped here.
      if (trimmed.empty() || trimmed[0] == '#' || trimmed.substr(0, 2) == "//") continue;
      auto tok = Split(trimmed);
      if (!sawHeader) {
        // Only blank and comment lines may come before the header. The version is compared as
        // text, so "01" is refused.
        if (tok.size() != 2 || tok[0] != "effect" || tok[1] != "1") return Fail("the file must begin with 'effect 1'");
        sawHeader = true;
        continue;
      }
      gpu::Result r;
      if (tok[0] == "param") r = Param(tok);
      else if (tok[0] == "glsl") r = Code(tok);
      else if (tok[0] == "technique") r = Technique(tok);
      else if (tok[0] == "pass") r = Pass(tok);
      else if (tok[0] == "vertex" || tok[0] == "fragment") r = PassProgram(tok);
      else if (tok[0] == "state" || tok[0] == "sampler" || tok[0] == "stage") r = State(tok);
      else r = Fail("unknown directive '" + std::string(tok[0]) + "'");
      if (gpu::Failed(r)) return r;
    }
    if (!sawHeader) return Fail("empty effect file");
    return Check();
  }

 private:
  // Removing a closing carriage return lets files with Windows line ends parse like the others.
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  }

  bool NextLine() {
    if (pos_ >= text_.size()) return false;
    size_t e = text_.find('\n', pos_);
    if (e == std::string_view::npos) e = text_.size();
    line_ = text_.substr(pos_, e - pos_);
    // If the last line has no line feed, this lands one past the end, and the next call returns
    // false.
    pos_ = e + 1;
    ++lineNo_;
    return true;
  }

  gpu::Result Fail(const std::string& what) {
    // Reports the line read last. Errors found by Check, after the whole text has been read,
    // therefore carry the number of the final line.
    if (error_) *error_ = "line " + std::to_string(lineNo_) + ": " + what;
    return kInvalidData;
  }

  bool NameTaken(std::string_view n) const {
    for (const auto& p : out_->params)
      if (p.name == n) return true;
    return false;
  }

  gpu::Result Param(const std::vector<std::string_view>& tok) {
    if (tok.size() < 3) return Fail("param needs a type and a name");
    if (out_->params.size() >= kMaxParams) return Fail("too many parameters");
    ParamDesc p;
    if (!ParseType(tok[1], &p.type)) return Fail("unknown parameter type '" + std::string(tok[1]) + "'");
    std::string_view name = tok[2];
    size_t br = name.find('[');
    if (br != std::string_view::npos) {
      // For "bones[4]" br is 5 and the size 8, so the size text is the one character at 6. "a[]"
      // fails the second test.
      if (name.back() != ']' || br + 2 >= name.size()) return Fail("bad array size");
      uint32_t n = 0;
      if (!ParseU32(name.substr(br + 1, name.size() - br - 2), &n) || n == 0 || n > kMaxArray)
        return Fail("array size must be 1.." + std::to_string(kMaxArray));
      if (p.type == ParamType::Texture) return Fail("texture arrays are not supported");
      p.count = n;
      // Kept apart from count because "x[1]" must still be declared as an array.
      p.isArray = true;
      name = name.substr(0, br);
    }
    if (!IsIdentifier(name)) return Fail("bad parameter name '" + std::string(name) + "'");
    if (NameTaken(name)) return Fail("parameter '" + std::string(name) + "' declared twice");
    p.name = std::string(name);
    uint32_t comps = ComponentCount(p.type);
    if (p.type == ParamType::Texture) {
      // Without a stage of its own, a texture takes the one after the texture before it: none,
      // "stage 5", none gives 0, 5, 6. The counter follows the last stage given, not the highest.
      p.stage = nextStage_;
      if (tok.size() == 5 && tok[3] == "stage") {
        if (!ParseU32(tok[4], &p.stage) || p.stage >= 8) return Fail("texture stage must be 0..7");
      } else if (tok.size() != 3) {
        return Fail("texture parameters take only 'stage <n>'");
      }
      // Catches the automatic case: after a texture on stage 7 the next one must name its stage.
      if (p.stage >= 8) return Fail("no free texture stage");
      nextStage_ = p.stage + 1;
    } else {
      // The size is fixed here at components times elements. Effect bounds its writes by it and
      // uploads that many values, so it must not depend on how many defaults the file lists.
      p.defaults.assign(static_cast<size_t>(comps) * p.count, 0.0f);
      // Matrices start as identity. Steps of 5 walk the diagonal: 0, 5, 10, 15 in the first
      // matrix, 16, 21, 26, 31 in the second.
      if (p.type == ParamType::Float4x4)
        for (uint32_t e = 0; e < p.count; ++e)
          for (int d = 0; d < 4; ++d) p.defaults[e * 16 + d * 5] = 1.0f;
      if (tok.size() > 3) {
        // The sign must stand between blanks, since tokens split only there; "x=1" would be taken
        // as a name and refused.
        if (tok[3] != "=") return Fail("expected '=' before the values");
        // Fewer values are allowed and the rest keep their start values: a float3 with "= 1 2"
        // becomes 1, 2, 0.
        if (tok.size() - 4 > p.defaults.size()) return Fail("too many values");
        for (size_t i = 4; i < tok.size(); ++i)
          if (!ParseFloat(tok[i], &p.defaults[i - 4])) return Fail("bad value '" + std::string(tok[i]) + "'");
      }
    }
    out_->params.push_back(std::move(p));
    return gpu::kOk;
  }

  gpu::Result Code(const std::vector<std::string_view>& tok) {
    if (out_->code.size() >= kMaxCodeBlocks) return Fail("too many code blocks");
    CodeBlock b;
    if (tok.size() == 2 && tok[1] == "common") {
      b.kind = CodeBlock::Common;
    } else if (tok.size() == 3 && (tok[1] == "vertex" || tok[1] == "fragment")) {
      b.kind = tok[1] == "vertex" ? CodeBlock::Vertex : CodeBlock::Fragment;
      if (!IsIdentifier(tok[2])) return Fail("bad program name");
      // Names are unique per kind, so a vertex and a fragment program may share one.
      for (const auto& c : out_->code)
        if (c.kind == b.kind && c.name == tok[2]) return Fail("program '" + std::string(tok[2]) + "' defined twice");
      b.name = std::string(tok[2]);
    } else {
      return Fail("expected 'glsl common', 'glsl vertex <name>' or 'glsl fragment <name>'");
    }
    int start = lineNo_;
    b.firstLine = start + 1;
    while (NextLine()) {
      // A line holding nothing but "end" closes the block, whatever blanks surround it. Other
      // lines are kept untrimmed.
      if (Trim(line_) == "end") {
        out_->code.push_back(std::move(b));
        return gpu::kOk;
      }
      b.code.append(line_);
      b.code.push_back('\n');
    }
    // The search has run to the end of the file; going back makes the message point at the block
    // that was never closed.
    lineNo_ = start;
    return Fail("code block without 'end'");
  }

  gpu::Result Technique(const std::vector<std::string_view>& tok) {
    if (tok.size() != 2 || !IsIdentifier(tok[1])) return Fail("technique needs a name");
    if (out_->techniques.size() >= kMaxTechniques) return Fail("too many techniques");
    for (const auto& t : out_->techniques)
      if (t.name == tok[1]) return Fail("technique '" + std::string(tok[1]) + "' defined twice");
    out_->techniques.push_back({std::string(tok[1]), {}});
    return gpu::kOk;
  }

  // Null right after a technique line, so that a state cannot slip into the last pass of the
  // technique before. The pointer is good only until another pass or technique is added.
  PassDesc* CurrentPass() {
    if (out_->techniques.empty() || out_->techniques.back().passes.empty()) return nullptr;
    return &out_->techniques.back().passes.back();
  }

  gpu::Result Pass(const std::vector<std::string_view>& tok) {
    if (out_->techniques.empty()) return Fail("pass outside a technique");
    if (tok.size() > 2) return Fail("pass takes at most a name");
    auto& passes = out_->techniques.back().passes;
    if (passes.size() >= kMaxPasses) return Fail("too many passes");
    PassDesc p;
    // Pass names are not checked for form or repeats, because BeginPass selects by position.
    if (tok.size() == 2) p.name = std::string(tok[1]);
    passes.push_back(std::move(p));
    return gpu::kOk;
  }

  // Stores the name without looking it up, as the code block may come later. A second line of the
  // same kind in one pass replaces the first.
  gpu::Result PassProgram(const std::vector<std::string_view>& tok) {
    PassDesc* p = CurrentPass();
    if (!p) return Fail("'" + std::string(tok[0]) + "' outside a pass");
    if (tok.size() != 2) return Fail("'" + std::string(tok[0]) + "' takes a program name");
    (tok[0] == "vertex" ? p->vertex : p->fragment) = std::string(tok[1]);
    return gpu::kOk;
  }

  gpu::Result State(const std::vector<std::string_view>& tok) {
    PassDesc* p = CurrentPass();
    if (!p) return Fail("'" + std::string(tok[0]) + "' outside a pass");
    if (p->states.size() >= kMaxStatesPerPass) return Fail("too many states in one pass");
    StateSetting s;
    std::string_view name, value;
    // Set together with the state in each branch below; it tells ParseStateValue how to read the
    // text.
    gpu::ValueKind kind;
    if (tok[0] == "state") {
      if (tok.size() != 3) return Fail("expected 'state <name> <value>'");
      gpu::RenderState rs;
      if (!gpu::FindRenderState(tok[1], &rs)) return Fail("unknown state '" + std::string(tok[1]) + "'");
      s.kind = StateSetting::Render;
      // States of the three kinds share one integer field; s.kind tells Effect which enum to cast
      // it back to.
      s.state = static_cast<uint32_t>(rs);
      kind = gpu::RenderStateValueKind(rs);
      name = tok[1];
      value = tok[2];
    } else {
      if (tok.size() != 4) return Fail("expected '" + std::string(tok[0]) + " <unit> <name> <value>'");
      uint32_t unit = 0;
      // Samplers have units 0 to 7, the same range that texture parameters may use as stages.
      uint32_t limit = tok[0] == "sampler" ? 8u : static_cast<uint32_t>(gpu::kMaxTextureStages);
      if (!ParseU32(tok[1], &unit) || unit >= limit) return Fail("bad unit '" + std::string(tok[1]) + "'");
      s.unit = unit;
      if (tok[0] == "sampler") {
        gpu::SamplerState ss;
        if (!gpu::FindSamplerState(tok[2], &ss)) return Fail("unknown sampler state '" + std::string(tok[2]) + "'");
        s.kind = StateSetting::Sampler;
        s.state = static_cast<uint32_t>(ss);
        kind = gpu::SamplerStateValueKind(ss);
      } else {
        gpu::StageState st;
        if (!gpu::FindStageState(tok[2], &st)) return Fail("unknown stage state '" + std::string(tok[2]) + "'");
        s.kind = StateSetting::Stage;
        s.state = static_cast<uint32_t>(st);
        kind = gpu::StageStateValueKind(st);
      }
      name = tok[2];
      value = tok[3];
    }
    if (!gpu::ParseStateValue(kind, value, &s.value))
      return Fail("bad value '" + std::string(value) + "' for " + std::string(name));
    // File order is kept and BeginPass applies the states in it, so a state set twice in one pass
    // ends with the later value.
    p->states.push_back(s);
    return gpu::kOk;
  }

  // Every pass names programs that exist.
  gpu::Result Check() {
    if (out_->techniques.empty()) return Fail("no technique");
    for (const auto& t : out_->techniques) {
      if (t.passes.empty()) return Fail("technique '" + t.name + "' has no pass");
      for (const auto& p : t.passes) {
        auto has = [&](CodeBlock::Kind k, const std::string& n) {
          for (const auto& c : out_->code)
            if (c.kind == k && c.name == n) return true;
          return false;
        };
        // Also catches a pass with no vertex line: its name is still empty, and a vertex block
        // cannot have an empty name.
        if (!has(CodeBlock::Vertex, p.vertex))
          return Fail("technique '" + t.name + "': pass needs a defined vertex program, not '" + p.vertex + "'");
        if (!has(CodeBlock::Fragment, p.fragment))
          return Fail("technique '" + t.name + "': pass needs a defined fragment program, not '" + p.fragment + "'");
      }
    }
    return gpu::kOk;
  }

  std::string_view text_;
  EffectDesc* out_;
  std::string* error_;
  size_t pos_ = 0;
  int lineNo_ = 0;
  // The current line as read, without its line feed and not yet trimmed.
  std::string_view line_;
  uint32_t nextStage_ = 0;
};

}  // namespace

uint32_t ComponentCount(ParamType t) {
  switch (t) {
    case ParamType::Float:
    case ParamType::Int:
    case ParamType::Bool: return 1;
    case ParamType::Float2: return 2;
    case ParamType::Float3: return 3;
    case ParamType::Float4: return 4;
    case ParamType::Float4x4: return 16;
    // Textures hold no numbers, so their defaults stay empty and numeric writes to them come to
    // zero components.
    case ParamType::Texture: return 0;
  }
  return 0;
}

gpu::Result ParseEffect(const void* data, size_t size, EffectDesc* out, std::string* error) {
  // Null data is accepted with size 0 and then fails as an empty file, which gives the caller a
  // message.
  if (!out || (!data && size)) return gpu::kInvalidArg;
  *out = EffectDesc{};
  if (size > kMaxFileBytes) {
    if (error) *error = "effect file too large";
    return kInvalidData;
  }
  std::string_view text(static_cast<const char*>(data), size);
  if (text.find('\0') != std::string_view::npos) {
    if (error) *error = "effect file holds a zero byte";
    return kInvalidData;
  }
  Parser p(text, out, error);
  gpu::Result r = p.Run();
  // Handlers fill *out as they go, so a failure midway would otherwise leave half a description
  // behind.
  if (gpu::Failed(r)) *out = EffectDesc{};
  return r;
}

// Yields one line per parameter in file order, such as "uniform mat4 bones[4];". Effect::Create
// puts the same text before both stages, so their declarations agree.
std::string UniformDeclarations(const EffectDesc& desc) {
  std::string s;
  for (const auto& p : desc.params) {
    const char* t = "float";
    switch (p.type) {
      case ParamType::Float: t = "float"; break;
      case ParamType::Float2: t = "vec2"; break;
      case ParamType::Float3: t = "vec3"; break;
      case ParamType::Float4: t = "vec4"; break;
      case ParamType::Float4x4: t = "mat4"; break;
      case ParamType::Int: t = "int"; break;
      case ParamType::Bool: t = "bool"; break;
      case ParamType::Texture: t = "sampler2D"; break;
    }
    s += std::string("uniform ") + t + " " + p.name;
    if (p.isArray) s += "[" + std::to_string(p.count) + "]";
    s += ";\n";
  }
  return s;
}

}  // namespace fx
