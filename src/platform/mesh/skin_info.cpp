/*
 * Turns a mesh and the per-bone weight lists of a skin into a mesh drawn with indexed bone
 * palettes, and ends the skin's reference-counted life. The conversion turns the bone lists into
 * influences per vertex, cuts the faces into combinations, copies vertices per combination and
 * then fills the vertex, index and attribute buffers of the new mesh. The combination number ties
 * these steps together: it selects a vertex copy, the palette in which a bone is looked up, and
 * the attribute of a face.
 */
#include "platform/mesh/skin_info.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace mesh {

uint32_t SkinInfo::Release() {
  // The count starts at 1 for the creator. The result is kept in a local because refs_ no longer
  // exists once the object has deleted itself.
  uint32_t r = --refs_;
  if (r == 0) delete this;
  return r;
}

gpu::Result SkinInfo::ConvertToIndexedBlendedMesh(const Mesh* source, uint32_t* maxFaceInfluences,
                                                  std::vector<BoneCombination>* combinations, Mesh** out) const {
  // Cleared before the arguments are checked, so a failure return leaves a null mesh. The other
  // two outputs are written only on success.
  if (out) *out = nullptr;
  if (!source || !out) return gpu::kInvalidArg;
  const uint32_t nv = source->GetNumVertices(), nf = source->GetNumFaces();
  // The four strongest influences of every vertex.
  struct Influence {
    uint32_t bone;
    float weight;
  };
  std::vector<std::vector<Influence>> inf(nv);
  // The shorter of a bone's two lists bounds the loop. Weights not above zero are dropped here, so
  // they cost no palette slot later.
  for (uint32_t b = 0; b < bones_.size(); ++b)
    for (size_t k = 0; k < bones_[b].vertices.size() && k < bones_[b].weights.size(); ++k)
      if (bones_[b].vertices[k] < nv && bones_[b].weights[k] > 0)
        inf[bones_[b].vertices[k]].push_back({b, bones_[b].weights[k]});
  for (auto& v : inf) {
    // Stable, so equal weights stay in bone order and the cut below gives the same result on each
    // run.
    std::stable_sort(v.begin(), v.end(), [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    if (v.size() > kMaxInfluences) v.resize(kMaxInfluences);
    float sum = 0;
    for (const Influence& i : v) sum += i.weight;
    // Rescaled after the cut: 0.5, 0.3, 0.1, 0.06, 0.04 loses the last, sums to 0.96, and the
    // first becomes about 0.52.
    if (sum > 0)
      for (Influence& i : v) i.weight /= sum;
  }
  // Faces in order, cut into combinations where the material changes or the palette
  // would overflow.
  std::vector<BoneCombination> combos;
  std::vector<uint32_t> faceCombo(nf);
  uint32_t maxInf = 1;
  const std::vector<uint32_t>& attr = source->Attributes();
  std::vector<uint32_t> palette;
  for (uint32_t f = 0; f < nf; ++f) {
    std::vector<uint32_t> need;
    for (int c = 0; c < 3; ++c) {
      uint32_t v = source->Index(f * 3 + c);
      if (v >= nv) continue;
      for (const Influence& i : inf[v])
        if (std::find(need.begin(), need.end(), i.bone) == need.end()) need.push_back(i.bone);
    }
    maxInf = std::max<uint32_t>(maxInf, static_cast<uint32_t>(std::min<size_t>(need.size(), kMaxInfluences)));
    // Only the last combination is compared, so a material that returns after another one starts a
    // new combination.
    bool fresh = combos.empty() || combos.back().attribId != attr[f];
    if (!fresh) {
      size_t extra = 0;
      for (uint32_t b : need)
        if (std::find(palette.begin(), palette.end(), b) == palette.end()) ++extra;
      // With 46 bones in the palette, a face bringing 2 new ones still fits (48), while one
      // bringing 3 starts a new combination. A face needs at most 3 * 4 = 12 bones, so it fits an
      // empty palette.
      fresh = palette.size() + extra > kPaletteSize;
    }
    if (fresh) {
      BoneCombination bc;
      bc.attribId = attr[f];
      bc.faceStart = f;
      combos.push_back(bc);
      palette.clear();
    }
    // Bones are only appended, so slots stay put while the combination grows.
    for (uint32_t b : need)
      if (std::find(palette.begin(), palette.end(), b) == palette.end()) palette.push_back(b);
    combos.back().faceCount++;
    combos.back().boneIds = palette;
    faceCombo[f] = static_cast<uint32_t>(combos.size() - 1);
  }
  // Vertices copied per combination.
  std::vector<std::pair<uint32_t, uint32_t>> copies;  // (combination, source vertex)
  std::vector<uint32_t> newIndex(size_t(nf) * 3);
  {
    // Maps a combination and source vertex to the new index. Combination numbers never fall from
    // face to face, so the copies of one combination lie together.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> made;
    for (uint32_t f = 0; f < nf; ++f)
      for (int c = 0; c < 3; ++c) {
        uint32_t v = std::min(source->Index(f * 3 + c), nv - 1);
        auto key = std::make_pair(faceCombo[f], v);
        auto [it, added] = made.emplace(key, static_cast<uint32_t>(copies.size()));
        if (added) copies.push_back(key);
        newIndex[f * 3 + c] = it->second;
      }
  }
  const uint32_t srcFvf = source->GetFvf();
  const uint32_t fvf = (srcFvf & ~(gpu::Fvf::WeightMask | gpu::Fvf::BlendIndices)) | gpu::Fvf::Weights(3) |
                       gpu::Fvf::BlendIndices;
  const uint32_t count = static_cast<uint32_t>(copies.size());
  Mesh* m = nullptr;
  gpu::Result r = Mesh::Create(source->GetDevice(), nf, count, fvf, count > 65535, &m);
  if (gpu::Failed(r)) return r;
  VertexLayout from = LayoutOf(srcFvf), to = LayoutOf(fvf);
  void* srcData = nullptr;
  const_cast<Mesh*>(source)->LockVertexBuffer(gpu::LockFlags::ReadOnly, &srcData);
  uint8_t* dst = nullptr;
  m->LockVertexBuffer(0, reinterpret_cast<void**>(&dst));
  for (uint32_t k = 0; k < count; ++k) {
    auto [combo, v] = copies[k];
    const uint8_t* s = static_cast<const uint8_t*>(srcData) + size_t(v) * from.stride;
    uint8_t* d = dst + size_t(k) * to.stride;
    std::memcpy(d, s, 12);
    // Everything after the source's blend data keeps its order and size.
    int tailFrom = from.indices >= 0 ? from.indices + 4 : (from.weights >= 0 ? from.weights + 4 * from.weightCount : 12);
    std::memcpy(d + to.indices + 4, s + tailFrom, from.stride - tailFrom);
    float w[3] = {0, 0, 0};
    uint8_t idx[4] = {0, 0, 0, 0};
    const std::vector<uint32_t>& pal = combos[combo].boneIds;
    // The fourth influence stores only its index: 0.4, 0.3, 0.2, 0.1 writes the first three
    // weights, and 0.1 is what remains.
    for (size_t i = 0; i < inf[v].size(); ++i) {
      if (i < 3) w[i] = inf[v][i].weight;
      idx[i] = static_cast<uint8_t>(std::find(pal.begin(), pal.end(), inf[v][i].bone) - pal.begin());
    }
    if (inf[v].empty()) w[0] = 0;  // the implied fourth weight (1) falls on slot 0
    std::memcpy(d + to.weights, w, 12);
    std::memcpy(d + to.indices, idx, 4);
  }
  m->UnlockVertexBuffer();
  const_cast<Mesh*>(source)->UnlockVertexBuffer();
  uint8_t* ib = nullptr;
  m->LockIndexBuffer(0, reinterpret_cast<void**>(&ib));
  for (size_t i = 0; i < newIndex.size(); ++i) {
    if (m->Uses32BitIndices()) {
      std::memcpy(ib + i * 4, &newIndex[i], 4);
    } else {
      uint16_t x = static_cast<uint16_t>(newIndex[i]);
      std::memcpy(ib + i * 2, &x, 2);
    }
  }
  m->UnlockIndexBuffer();
  uint32_t* at = nullptr;
  m->LockAttributeBuffer(0, &at);
  for (uint32_t f = 0; f < nf; ++f) at[f] = faceCombo[f];
  m->UnlockAttributeBuffer();
  const auto& table = m->GetAttributeTable();
  // Attributes now hold combination numbers, which is why attribId can index combos.
  for (const AttributeRange& a : table) {
    combos[a.attribId].vertexStart = a.vertexStart;
    combos[a.attribId].vertexCount = a.vertexCount;
  }
  if (maxFaceInfluences) *maxFaceInfluences = maxInf;
  if (combinations) *combinations = std::move(combos);
  *out = m;
  return gpu::kOk;
}

}  // namespace mesh
