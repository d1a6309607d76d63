// Reading a command's attributes into its argument struct. A command lists the attributes
// it reads once, as a table of key and member (the struct's member initialisers are the
// defaults), and one reader fills the struct: the attributes are taken in the order
// written, so a later value of a key overrides an earlier one, and keys the table does not
// list are ignored. "&" and "$" values are replaced per attribute before they are stored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/attributes.h"
#include "commands/command_tokens.h"

// How a value lands in its member.
enum class ArgKind {
  kInt,        // ReadInt
  kFloat,      // ReadFloat
  kBool,       // ReadBool with the field's spelling
  kColour,     // ReadColour
  kField,      // kept in a fixed field of `bytes` bytes; an overlong value refuses the command
  kText,       // the value as it stands, any length
  kPlacement,  // the keys of a PositionSet (ReadPositionAttribute); the field has no key of its own
  kCustom,     // the field's own store function
};

template <class Args>
struct ArgField {
  std::string_view key;
  ArgKind kind = ArgKind::kInt;
  int Args::*intMember = nullptr;
  float Args::*floatMember = nullptr;
  bool Args::*boolMember = nullptr;
  uint32_t Args::*colourMember = nullptr;
  std::string Args::*textMember = nullptr;
  PositionSet Args::*placementMember = nullptr;
  BoolSpelling spelling = BoolSpelling::kTrueAnyCase;
  size_t bytes = 0;
  // kCustom: stores the value; false refuses the command (the function has said why).
  bool (*store)(Args& args, const Attribute& a, std::string_view command) = nullptr;
};

template <class A>
constexpr ArgField<A> IntArg(std::string_view key, int A::*member) {
  ArgField<A> f{key, ArgKind::kInt};
  f.intMember = member;
  return f;
}
template <class A>
constexpr ArgField<A> FloatArg(std::string_view key, float A::*member) {
  ArgField<A> f{key, ArgKind::kFloat};
  f.floatMember = member;
  return f;
}
template <class A>
constexpr ArgField<A> BoolArg(std::string_view key, bool A::*member,
                              BoolSpelling spelling = BoolSpelling::kTrueAnyCase) {
  ArgField<A> f{key, ArgKind::kBool};
  f.boolMember = member;
  f.spelling = spelling;
  return f;
}
template <class A>
constexpr ArgField<A> ColourArg(std::string_view key, uint32_t A::*member) {
  ArgField<A> f{key, ArgKind::kColour};
  f.colourMember = member;
  return f;
}
// A text, file name or label in its 256-byte field.
template <class A>
constexpr ArgField<A> TextFieldArg(std::string_view key, std::string A::*member) {
  ArgField<A> f{key, ArgKind::kField};
  f.textMember = member;
  f.bytes = kTextFieldBytes;
  return f;
}
// A window type name in its 13-byte field.
template <class A>
constexpr ArgField<A> TypeFieldArg(std::string_view key, std::string A::*member) {
  ArgField<A> f{key, ArgKind::kField};
  f.textMember = member;
  f.bytes = kTypeFieldBytes;
  return f;
}
template <class A>
constexpr ArgField<A> TextArg(std::string_view key, std::string A::*member) {
  ArgField<A> f{key, ArgKind::kText};
  f.textMember = member;
  return f;
}
template <class A>
constexpr ArgField<A> PlacementArg(PositionSet A::*member) {
  ArgField<A> f{"", ArgKind::kPlacement};
  f.placementMember = member;
  return f;
}
template <class A>
constexpr ArgField<A> CustomArg(std::string_view key, bool (*store)(A&, const Attribute&, std::string_view)) {
  ArgField<A> f{key, ArgKind::kCustom};
  f.store = store;
  return f;
}

// Stores one attribute the field has taken; false when the command is refused.
template <class A>
bool StoreArg(const ArgField<A>& f, A& args, const Attribute& a, std::string_view command) {
  switch (f.kind) {
    case ArgKind::kInt: args.*f.intMember = ReadInt(a.value); return true;
    case ArgKind::kFloat: args.*f.floatMember = ReadFloat(a.value); return true;
    case ArgKind::kBool: args.*f.boolMember = ReadBool(a.value, f.spelling); return true;
    case ArgKind::kColour: args.*f.colourMember = ReadColour(a.value); return true;
    case ArgKind::kText: args.*f.textMember = a.value; return true;
    case ArgKind::kField:
      // Refused whole rather than cut: a shortened name could name another file or window.
      if (StoreField(a.value, f.bytes, args.*f.textMember)) return true;
      ReportOverlongValue(command, a.key, f.bytes);
      return false;
    case ArgKind::kPlacement: return ReadPositionAttribute(args.*f.placementMember, a.key, a.value), true;
    case ArgKind::kCustom: return f.store(args, a, command);
  }
  return true;
}

// Fills args from the attributes of tokens 1 .. n-1 (token 0, the command name, names the
// command in the debug lines). False when a field refused a value: the reading stops there
// and the command is to be refused.
template <class A, size_t N>
bool ReadArgs(const CommandTokens& tokens, const VariableReader& vars, const ArgField<A> (&fields)[N], A& args) {
  const std::string_view command = tokens.empty() ? std::string_view() : std::string_view(tokens[0]);
  for (const Attribute& a : ReadAttributes(tokens, vars)) {
    for (const ArgField<A>& f : fields) {
      const bool takes = f.kind == ArgKind::kPlacement ? IsPositionKey(a.key) : a.key == f.key;
      if (!takes) continue;
      if (!StoreArg(f, args, a, command)) return false;
      break;
    }
  }
  return true;
}
