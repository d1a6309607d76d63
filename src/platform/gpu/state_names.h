// Names of the device's states and their values, for the call record of the null device,
// diagnostics and the effect files (which name the states a pass sets).
#pragma once
#include <string_view>

#include "platform/gpu/device.h"

namespace gpu {

const char* RenderStateName(RenderState s);
const char* StageStateName(StageState s);
const char* SamplerStateName(SamplerState s);
const char* TransformName(TransformKind k);
const char* PrimitiveName(PrimitiveType p);

// Lookups by name (exact, case-sensitive); false when the name is unknown.
bool FindRenderState(std::string_view name, RenderState* out);
bool FindStageState(std::string_view name, StageState* out);
bool FindSamplerState(std::string_view name, SamplerState* out);

// The value kinds a state takes, for parsing a value written by name.
enum class ValueKind { Bool, Number, Float, Color, Compare, Blend, BlendOp, Cull, Fill, Shade,
                       StencilOp, Fog, MaterialSource, TextureOp, TextureArg, TexTransform,
                       Address, Filter };
ValueKind RenderStateValueKind(RenderState s);
ValueKind StageStateValueKind(StageState s);
ValueKind SamplerStateValueKind(SamplerState s);
// Parses a value of that kind: an enumerator name ("SrcAlpha", "CounterClockwise"),
// true/false, a decimal or 0x number, or for Float a decimal with a fraction.
bool ParseStateValue(ValueKind kind, std::string_view text, uint32_t* out);

}  // namespace gpu
