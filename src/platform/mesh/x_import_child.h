// The importer runs in a child process. Fuzzing showed that Assimp's .x reader crashes
// (null and wild reads) and stalls on damaged files, text and binary alike, past any
// check we make before it; a model from a damaged package must cost the game that
// model, never the game. The child reads the file and sends the scene back through a
// pipe; a child that dies, or takes longer than the time limit, is a refused file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mesh/x_scene.h"

namespace mesh {

// The whole scene as bytes, and back (the reader checks every count and length).
void SerializeScene(const XScene& scene, std::vector<uint8_t>* out);
bool DeserializeScene(const uint8_t* bytes, size_t size, XScene* out);

enum class ChildResult { Ok, ImporterFailed, Crashed, TimedOut, NoProcess };

// Runs read(bytes, size, scene, message) in a child; the message comes back too.
using ImportFunction = bool (*)(const void* bytes, size_t size, XScene* scene, std::string* message);
ChildResult ImportInChild(ImportFunction read, const void* bytes, size_t size, int timeoutMs, XScene* out,
                          std::string* message);

}  // namespace mesh
