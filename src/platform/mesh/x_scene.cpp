// Reading .x through Assimp. The importer turns the file into right-handed space with
// every face's corners unshared, splits each mesh by material and puts a "$dummy_root"
// over several top-level frames; the game's models, bone names and frame numbers assume
// the file as it stands, so each of those is undone here.
#include "platform/mesh/x_scene.h"

#include "platform/mesh/x_import_child.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <map>

namespace mesh {

namespace {

// A large model imports in well under a second; a file that takes longer is stuck.
constexpr int kImportTimeoutMs = 20000;

m3d::Mat4 FromAi(const aiMatrix4x4& a) {
  // Assimp's matrices apply to column vectors; ours to row vectors: the transpose.
  m3d::Mat4 m;
  const float* s = &a.a1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[c][r] = s[r * 4 + c];
  return m;
}

m3d::Vec3 FromAi(const aiVector3D& v) { return {v.x, v.y, v.z}; }
m3d::Quat FromAi(const aiQuaternion& q) { return {q.x, q.y, q.z, q.w}; }

uint32_t PackColor(const aiColor4D& c) {
  auto b = [](float f) {
    f = f < 0 ? 0 : (f > 1 ? 1 : f);
    return static_cast<uint32_t>(f * 255.0f + 0.5f);
  };
  return b(c.a) << 24 | b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}

XMaterial ReadMaterial(const aiMaterial* m) {
  XMaterial x;
  aiColor4D c;
  if (m->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) x.diffuse = {c.r, c.g, c.b, c.a};
  float opacity = 1;
  if (m->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1) x.diffuse.w = opacity;
  if (m->Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS) x.specular = {c.r, c.g, c.b};
  if (m->Get(AI_MATKEY_COLOR_EMISSIVE, c) == AI_SUCCESS) x.emissive = {c.r, c.g, c.b};
  m->Get(AI_MATKEY_SHININESS, x.power);
  aiString path;
  if (m->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) x.texture = path.C_Str();
  return x;
}

// One frame's meshes, split by material in the importer, joined again: one subset per
// material, bones merged by name.
XMesh JoinMeshes(const aiScene* s, const aiNode* node) {
  XMesh out;
  std::map<unsigned, uint32_t> subsetOf;  // scene material -> subset
  std::map<std::string, size_t> boneOf;
  // Subsets in order of first appearance; faces grouped by subset.
  std::vector<std::vector<uint32_t>> facesBySubset;
  bool normals = true, uv = true, colors = true;
  for (unsigned k = 0; k < node->mNumMeshes; ++k) {
    const aiMesh* m = s->mMeshes[node->mMeshes[k]];
    normals = normals && m->HasNormals();
    uv = uv && m->HasTextureCoords(0);
    colors = colors && m->HasVertexColors(0);
  }
  for (unsigned k = 0; k < node->mNumMeshes; ++k) {
    const aiMesh* m = s->mMeshes[node->mMeshes[k]];
    if (out.name.empty()) out.name = m->mName.C_Str();
    uint32_t base = static_cast<uint32_t>(out.positions.size());
    for (unsigned v = 0; v < m->mNumVertices; ++v) {
      out.positions.push_back(FromAi(m->mVertices[v]));
      if (normals) out.normals.push_back(FromAi(m->mNormals[v]));
      if (uv) out.texCoords.push_back({m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y});
      if (colors) out.colors.push_back(PackColor(m->mColors[0][v]));
    }
    auto [it, fresh] = subsetOf.emplace(m->mMaterialIndex, static_cast<uint32_t>(out.materials.size()));
    if (fresh) {
      out.materials.push_back(m->mMaterialIndex < s->mNumMaterials ? ReadMaterial(s->mMaterials[m->mMaterialIndex])
                                                                   : XMaterial{});
      facesBySubset.emplace_back();
    }
    auto& faces = facesBySubset[it->second];
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
      const aiFace& face = m->mFaces[f];
      if (face.mNumIndices != 3) continue;  // points and lines left by the triangulation
      bool ok = true;
      for (int c = 0; c < 3; ++c) ok = ok && face.mIndices[c] < m->mNumVertices;
      if (!ok) continue;
      for (int c = 0; c < 3; ++c) faces.push_back(base + face.mIndices[c]);
    }
    for (unsigned b = 0; b < m->mNumBones; ++b) {
      const aiBone* bone = m->mBones[b];
      auto [bi, added] = boneOf.emplace(bone->mName.C_Str(), out.bones.size());
      if (added) {
        XBone xb;
        xb.name = bone->mName.C_Str();
        xb.offset = FromAi(bone->mOffsetMatrix);
        out.bones.push_back(std::move(xb));
      }
      XBone& xb = out.bones[bi->second];
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        if (bone->mWeights[w].mVertexId >= m->mNumVertices) continue;
        xb.vertices.push_back(base + bone->mWeights[w].mVertexId);
        xb.weights.push_back(bone->mWeights[w].mWeight);
      }
    }
  }
  for (uint32_t sub = 0; sub < facesBySubset.size(); ++sub) {
    out.indices.insert(out.indices.end(), facesBySubset[sub].begin(), facesBySubset[sub].end());
    out.attributes.insert(out.attributes.end(), facesBySubset[sub].size() / 3, sub);
  }
  if (out.materials.empty()) out.materials.push_back(XMaterial{});
  return out;
}

// Appends a node's subtree; returns its frame index.
int AddFrames(const aiScene* s, const aiNode* node, XScene* out, int depth) {
  int index = static_cast<int>(out->frames.size());
  out->frames.push_back({});
  out->frames[index].name = node->mName.C_Str();
  out->frames[index].transform = FromAi(node->mTransformation);
  if (node->mNumMeshes > 0) {
    out->meshes.push_back(JoinMeshes(s, node));
    out->frames[index].mesh = static_cast<int>(out->meshes.size()) - 1;
  }
  int prev = -1;
  if (depth < kMaxXNesting) {
    for (unsigned c = 0; c < node->mNumChildren; ++c) {
      int child = AddFrames(s, node->mChildren[c], out, depth + 1);
      if (prev < 0) out->frames[index].firstChild = child;
      else out->frames[prev].sibling = child;
      prev = child;
    }
  }
  return index;
}

XAnimation ReadAnimation(const aiAnimation* a) {
  XAnimation x;
  x.name = a->mName.C_Str();
  // A file without AnimTicksPerSecond leaves the rate at 0; the format's default is 4800.
  x.ticksPerSecond = a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 4800.0;
  x.duration = a->mDuration > 0 ? a->mDuration : 0;
  for (unsigned c = 0; c < a->mNumChannels; ++c) {
    const aiNodeAnim* n = a->mChannels[c];
    XChannel ch;
    ch.frame = n->mNodeName.C_Str();
    for (unsigned k = 0; k < n->mNumPositionKeys; ++k)
      ch.positions.push_back({n->mPositionKeys[k].mTime, FromAi(n->mPositionKeys[k].mValue)});
    for (unsigned k = 0; k < n->mNumScalingKeys; ++k)
      ch.scales.push_back({n->mScalingKeys[k].mTime, FromAi(n->mScalingKeys[k].mValue)});
    for (unsigned k = 0; k < n->mNumRotationKeys; ++k)
      ch.rotations.push_back({n->mRotationKeys[k].mTime, FromAi(n->mRotationKeys[k].mValue)});
    x.channels.push_back(std::move(ch));
  }
  return x;
}

// Runs in the child process (x_import_child.h says why).
bool ImportWithAssimp(const void* bytes, size_t size, XScene* out, std::string* message) {
  Assimp::Importer importer;
  importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
  // The file is left-handed; the importer makes it right-handed, this makes it left again.
  const unsigned flags = aiProcess_ConvertToLeftHanded | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                         aiProcess_LimitBoneWeights;
  const aiScene* s = importer.ReadFileFromMemory(bytes, size, flags, "x");
  if (!s || !s->mRootNode) {
    if (message) *message = importer.GetErrorString();
    return false;
  }
  XScene scene;
  const aiNode* root = s->mRootNode;
  if (std::string(root->mName.C_Str()) == "$dummy_root" && root->mNumMeshes == 0 && root->mNumChildren > 0) {
    // The importer's own node over several top-level frames: the first becomes the root
    // and the others its siblings, as the file lists them.
    int prev = -1;
    for (unsigned i = 0; i < root->mNumChildren; ++i) {
      int f = AddFrames(s, root->mChildren[i], &scene, 1);
      if (prev >= 0) scene.frames[prev].sibling = f;
      prev = f;
    }
  } else {
    AddFrames(s, root, &scene, 0);
  }
  for (unsigned a = 0; a < s->mNumAnimations; ++a) scene.animations.push_back(ReadAnimation(s->mAnimations[a]));
  *out = std::move(scene);
  return true;
}

}  // namespace

XCheck ReadXFile(const void* data, size_t size, XScene* out, std::string* message, bool allowBinary) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  XHeader header;
  XCheck c = ReadXHeader(bytes, size, &header);
  if (c != XCheck::Ok) return c;
  if (header.format == XFormat::TextCompressed || header.format == XFormat::BinaryCompressed) {
    // Compressed bodies would reach the importer unchecked.
    return XCheck::BinaryRefused;
  }
  if (header.format == XFormat::Binary) {
    c = CheckBinaryBody(bytes, size, header.floatBits);
    if (c != XCheck::Ok) return c;
    if (!allowBinary) return XCheck::BinaryRefused;
  } else {
    c = CheckTextBody(bytes, size);
    if (c == XCheck::Ok) c = CheckTextMaterialLists(bytes, size);
    if (c != XCheck::Ok) return c;
  }
  XScene scene;
  std::string why;
  switch (ImportInChild(ImportWithAssimp, bytes, size, kImportTimeoutMs, &scene, &why)) {
    case ChildResult::Ok:
      break;
    case ChildResult::ImporterFailed:
      if (message) *message = why;
      return XCheck::NotXFile;
    case ChildResult::Crashed:
      if (message) *message = "the importer crashed on this file";
      return XCheck::ImporterCrashed;
    case ChildResult::TimedOut:
      if (message) *message = "the importer took too long on this file";
      return XCheck::ImporterCrashed;
    case ChildResult::NoProcess:
      if (message) *message = "no process for the importer";
      return XCheck::ImporterCrashed;
  }
  if (out) *out = std::move(scene);
  return XCheck::Ok;
}

int FindFrame(const XScene& scene, const std::string& name) {
  for (size_t i = 0; i < scene.frames.size(); ++i)
    if (scene.frames[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace mesh
