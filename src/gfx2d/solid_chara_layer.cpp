/*
 * Loads a character picture as a textured triangle mesh, keeps its vertex and index buffers, and
 * cross-fades from the mesh shown before. LoadStandChara drives a load: it swaps the pages, frees
 * the mesh it will fill, has LoadSldt read the mesh file and set up the picture, prepares the
 * motion arrays and builds the buffers. A text mesh that is absent or refused falls back to a
 * still quad showing a picture of the same name. Mesh data stays in system memory beside the
 * device buffers, so the buffers can be dropped and rebuilt from it. Free functions set the
 * texture stage and blend states for drawing.
 */
#include "gfx2d/solid_chara_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/debug_output.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "gfx2d/sldt_file.h"
#include "platform/gpu/vertex_formats.h"

namespace {

// Buffers are sized with kSolidVertexBytes but filled through this struct; if the two differed,
// the fill would run past the buffer or leave part of it unwritten.
static_assert(sizeof(gpu::NormalColorTexVertex) == kSolidVertexBytes);

// The zero fill and the limit of 127 characters keep the result terminated: a longer name is cut,
// and null gives an empty name.
void CopyName(char (&dst)[128], const char* src) {
  std::memset(dst, 0, sizeof dst);
  if (src) std::strncpy(dst, src, sizeof dst - 1);
}

// The folder part of a name, up to and including its last separator ("" without one).
std::string FolderOf(const std::string& name) {
  const size_t at = name.find_last_of("\\/");
  return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

// A loose file read whole, refusing anything above limit bytes.
bool ReadLooseFile(const char* name, size_t limit, std::vector<uint8_t>& out) {
  const std::string path = ResolveFilePath(name);
  if (path.empty()) return false;
  // Opening at the end makes tellg the file size, so the limit is checked before any memory is
  // taken.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  const std::streamoff size = f.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > limit) return false;
  out.resize(static_cast<size_t>(size));
  f.seekg(0);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(out.data()), size)) || size == 0;
}

bool IsEmpty(const char* s) { return !s || !s[0]; }

}  // namespace

// Replaces the last character before the extension with the overlay: "ev/a1.png" with "b" becomes
// "ev/ab.png". A name with no extension, or with nothing between folder and dot such as "ev/.png",
// comes back unchanged.
std::string ExpressionPictureName(const std::string& base, const std::string& overlay) {
  const size_t dot = base.find_last_of('.');
  const size_t folder = base.find_last_of("\\/");
  // The character before the extension must belong to the file's own name.
  if (dot == std::string::npos || dot == 0 || (folder != std::string::npos && dot <= folder + 1)) return base;
  return base.substr(0, dot - 1) + overlay + base.substr(dot);
}

// ---- texture stages ----

void SetBlendTextureStages() {
  gpu::Device* d = g_Device;
  if (!d) return;
  d->SetRenderState(gpu::RenderState::ColorVertex, true);
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  // Texture alpha mixes texture colour with vertex colour: at alpha 0 the vertex colour shows, at
  // full alpha the texture alone.
  d->SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::BlendTextureAlpha);
  d->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
}

// Puts back the colour operation and switches separate alpha blending off. The alpha stage and
// ColorVertex stay as SetBlendTextureStages left them, so a caller that needs other values must
// set them itself.
void ResetTextureStages() {
  gpu::Device* d = g_Device;
  if (!d) return;
  d->SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  d->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
}

void DisableSeparateAlpha() {
  if (g_Device) g_Device->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
}

void SetEventBlendStates() {
  gpu::Device* d = g_Device;
  if (!d) return;
  // The parts' own page alpha is left out: the fade of the event picture is applied once,
  // to the assembled picture, when the shared target goes on the screen.
  d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
  // The factor's alpha is 255, so the modulate above passes the texture's alpha through unchanged.
  d->SetRenderState(gpu::RenderState::TextureFactor, 0xFF000000u);
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  d->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
  d->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
  d->SetRenderState(gpu::RenderState::SrcBlendAlpha, gpu::BlendMode::SrcAlpha);
  // Keeping the target's alpha whole means a later part can only add to it. With additive
  // blending, a part of alpha 0.5 over 0.5 gives 0.25 + 0.5 = 0.75; InvSrcAlpha here would give
  // 0.5 and thin out what is already assembled.
  d->SetRenderState(gpu::RenderState::DestBlendAlpha, gpu::BlendMode::One);
}

// ---- C_SolidCharaLayer ----

C_SolidCharaLayer::C_SolidCharaLayer() : meshPages{new SolidMeshPage, new SolidMeshPage} {}

// FreeMesh reaches the meshes through meshPages, so both calls must come before the deletes. The
// base class's pages, which it also uses, are still alive at this point.
C_SolidCharaLayer::~C_SolidCharaLayer() {
  FreeMesh(0);
  FreeMesh(1);
  delete meshPages[0];
  delete meshPages[1];
  meshPages[0] = meshPages[1] = nullptr;
}

// The mesh pages must trade places together with the base pages, or a picture would be drawn on
// the other page's mesh. Both meshes hold the same sway settings after the copy, so the sway goes
// on without a jump.
void C_SolidCharaLayer::SwapPages() {
  C_BaseLayer::SwapPages();
  SolidMeshPage* f = FrontMesh();
  SolidMeshPage* b = BackMesh();
  b->autoSway = f->autoSway;
  b->swayPeriod = f->swayPeriod;
  b->swayAmplitude = f->swayAmplitude;
  b->swayAngle = f->swayAngle;
  std::copy(std::begin(f->swayOffset), std::end(f->swayOffset), b->swayOffset);
  std::swap(meshPages[0], meshPages[1]);
}

bool C_SolidCharaLayer::IsBackPageShown() {
  const LayerPage* p = Back();
  return p->enabled && p->Alpha() != 0 && BackMesh()->vertexBuffer;
}

// Gives the mesh file's name, not the texture's. The pointer leads into the mesh page itself, so a
// later load into that page changes the text behind it.
const char* C_SolidCharaLayer::GetPictureName() { return FrontMesh()->meshName; }

bool C_SolidCharaLayer::AtRest() const {
  if (!PagesAtRest() || leftDragging) return false;
  for (const SolidMeshPage* m : meshPages) {
    if (!m->vertexBuffer) continue;
    // A mesh waiting to be released still has work outstanding, so the layer must not count as
    // idle.
    if (m->releasePending) return false;
    // Sway, shake and settling count only for a mesh read from a file while deformable pictures
    // are on. Both tests are needed: meshFromFile is also 1 when LoadSldt built a flat quad
    // because g_UseSolid is off.
    if (!g_UseSolid || !meshFromFile) continue;
    if (m->autoSway || m->shakeMs > 0) return false;
    // A mesh still settling moves on by itself.
    for (const std::vector<float>* v : {&m->velocity, &m->impulse})
      for (float x : *v)
        if (x != 0.0f) return false;
  }
  return true;
}

// The layer's own scene is asked first, then the general one; with neither, shaking is allowed.
bool C_SolidCharaLayer::ShakeAllowed() const {
  const LayerSceneHooks* scene = owner ? owner : LayerScene();
  return !scene || scene->PicturesShake();
}

// ---- loading ----

void C_SolidCharaLayer::BuildFlatQuad(SolidMeshPage* m, int32_t width, int32_t height) {
  // The longer side becomes 1 and the other keeps its proportion: 400 x 800 gives x = 0.5 and y =
  // 1, so the corners lie at ±0.5 and ±1. The lower bound of 1 prevents a division by zero; a
  // picture of size 0 x 0 collapses into the centre.
  const float big = static_cast<float>(std::max(std::max(width, height), 1));
  const float x = std::max(width, 0) / big, y = std::max(height, 0) / big;
  // A rate of 0 together with zero weights keeps the quad stiff after LoadStandChara has
  // multiplied them.
  m->shakeRate = 0.0f;
  m->vertexCount = 4;
  m->indexCount = 6;
  m->positions = {x, -y, 0, -x, -y, 0, -x, y, 0, x, y, 0};
  m->uvs = {1, 1, 0, 1, 0, 0, 1, 0};
  // Two triangles that share the diagonal between corners 0 and 2.
  m->indices = {0, 1, 2, 3, 0, 2};
  m->weights.assign(4, 0.0f);
  m->returnRates.assign(4, 0.0f);
}

// Chooses one source for the texture, in this order: the override, the composed parts, the
// overlay, the plain picture. An override shuts out the parts and the overlay altogether.
void C_SolidCharaLayer::SetUpPicture(const std::string& picture, const char* pictureOverride,
                                     const std::vector<std::string>& partNames,
                                     const std::vector<std::pair<int32_t, int32_t>>& partPositions,
                                     const char* overlay, int32_t overlayX, int32_t overlayY, int backPage) {
  SolidMeshPage* m = Mesh(backPage);
  LayerPage* p = Page(backPage);
  if (!IsEmpty(pictureOverride)) {
    SetPicture(pictureOverride, nullptr, backPage);
    return;
  }
  // The page records the picture's name; only a page that holds no cache reference takes
  // it here, so that a later release never gives back a reference under a name it did not
  // take.
  if (!p->fromTextureCache && picture.size() <= kPageNameMax) std::memcpy(p->name, picture.c_str(), picture.size() + 1);
  if (!partNames.empty()) {
    const float f = ComposePictureParts(picture.c_str(), partNames, partPositions, backPage);
    // Only a real ratio of image to texture height scales the v coordinates; anything else
    // (a failed composition) leaves the picture's own mapping.
    m->vFactor = std::isfinite(f) && f > 0.0f ? f : 1.0f;
  } else if (!IsEmpty(overlay)) {
    // The second picture's name is derived from the base name, so overlay is only the replacement
    // for its last character, not a file name.
    ComposePicture(picture.c_str(), ExpressionPictureName(picture, overlay).c_str(), overlayX, overlayY, backPage);
  } else {
    SetPicture(picture.c_str(), nullptr, backPage);
  }
}

// Fills the mesh page and sets its picture. False means no mesh was set up: a fixed layout that
// could not be read or was refused, or a text name without ".sldt" and no override to fall back
// on. True may also mean the flat quad, which meshFromFile = 0 marks when no mesh file was used.
bool C_SolidCharaLayer::LoadSldt(const char* sldtName, const char* pictureOverride,
                                 const std::vector<std::string>& partNames,
                                 const std::vector<std::pair<int32_t, int32_t>>& partPositions, const char* overlay,
                                 int32_t overlayX, int32_t overlayY, int backPage) {
  SolidMeshPage* m = Mesh(backPage);
  const std::string name = sldtName ? sldtName : "";
  if (!IsEmpty(overlay)) {
    // An overlay "b" at 10, 20 gives the key "b,10,20"; parts "a" and "c" give "a:c", without
    // their positions.
    char key[300];
    std::snprintf(key, sizeof key, "%s,%d,%d", overlay, overlayX, overlayY);
    compositionKey = key;
  } else if (!partNames.empty()) {
    compositionKey.clear();
    for (size_t i = 0; i < partNames.size(); ++i) compositionKey += (i ? ":" : "") + partNames[i];
  } else {
    compositionKey.clear();
  }
  // Only a composition of parts sets this again, so without the reset the ratio of an earlier
  // picture would stretch the next one.
  m->vFactor = 1.0f;

  SldtMesh mesh;
  // Moves the arrays out of mesh, so it may run once per load. The narrowing to 16 bits relies on
  // the parser refusing larger counts with kBadCount.
  auto take = [&] {
    m->vertexCount = static_cast<int16_t>(mesh.vertexCount);
    m->indexCount = static_cast<int16_t>(mesh.indexCount);
    m->shakeRate = mesh.shakeRate;
    m->positions = std::move(mesh.positions);
    m->indices = std::move(mesh.indices);
    m->uvs = std::move(mesh.uvs);
    m->weights = std::move(mesh.weights);
    m->returnRates = std::move(mesh.returnRates);
  };

  if (!IsSldtTextName(name.c_str())) {
    // The fixed layout: a loose file only. Its arrays are at most 26 bytes a vertex and 2
    // an index of 16-bit counts, which bounds what is worth reading.
    std::vector<uint8_t> bytes;
    // The limit comes to 1048820 bytes: 276 for the header, 983010 for the vertices and 65534 for
    // the indices.
    constexpr size_t kFixedLimit = kSldtFixedHeaderBytes + 32767u * 30u + 32767u * 2u;
    if (!ReadLooseFile(name.c_str(), kFixedLimit, bytes)) return false;
    if (SldtError e = ParseSldtFixed(bytes.data(), bytes.size(), &mesh); e != SldtError::kOk) {
      DebugPrintf("%s: mesh refused (%d)\n", name.c_str(), static_cast<int>(e));
      return false;
    }
    // The picture is looked up beside the mesh file: "ev/m" naming "b.png" loads "ev/b.png". The
    // override, parts and overlay are not used for this layout.
    SetPicture((FolderOf(name) + mesh.picture).c_str(), nullptr, backPage);
    meshFromFile = 1;
    take();
    return true;
  }

  std::vector<uint8_t> bytes;
  bool found = FileExists(name.c_str());
  if (found) {
    // A packaged entry lies inside its archive; a loose file is read only up to the size a
    // mesh may have, so a huge file is refused before it is read.
    uint32_t packedSize = 0;
    int package = 0;
    if (PackageFind(name.c_str(), &packedSize, nullptr, &package, nullptr))
      found = packedSize <= kSldtTextMaxBytes && ReadPackagedFile(name.c_str(), bytes) == PackageRead::Ok;
    else
      found = ReadLooseFile(name.c_str(), kSldtTextMaxBytes, bytes);
    // Any failed read is logged as kTooLarge (-1), whether or not size was the reason. A file that
    // does not exist skips this block and falls back without a message.
    SldtError e = found ? ParseSldtText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), g_UseSolid != 0, &mesh)
                        : SldtError::kTooLarge;
    if (e != SldtError::kOk) {
      // A broken mesh is shown as a missing one: the picture on a still, flat quad.
      DebugPrintf("%s: mesh refused (%d)\n", name.c_str(), static_cast<int>(e));
      found = false;
    }
  }
  if (found) {
    meshFromFile = 1;
    // With deformable pictures off, the parser delivers just the picture's name and size, and the
    // quad is built from that size.
    SetUpPicture(mesh.picture, pictureOverride, partNames, partPositions, overlay, overlayX, overlayY, backPage);
    if (g_UseSolid) take();
    else BuildFlatQuad(m, mesh.picWidth, mesh.picHeight);
    return true;
  }
  meshFromFile = 0;
  std::string picture;
  if (!IsEmpty(pictureOverride)) {
    picture = pictureOverride;
  } else {
    const size_t at = name.rfind(".sldt");
    if (at == std::string::npos) return false;  // no picture of the same name to fall back to
    // The text after the five characters of ".sldt" is kept; "ev/a.sldt" becomes "ev/a.png".
    picture = name.substr(0, at) + ".png" + name.substr(at + 5);
  }
  SetUpPicture(picture, pictureOverride, partNames, partPositions, overlay, overlayX, overlayY, backPage);
  TexSizeInfo info;
  if (g_TextureFact) g_TextureFact->GetInfo(picture.c_str(), &info);
  // The quad takes the proportions of this one picture, even where parts or an overlay were
  // composed with it.
  BuildFlatQuad(m, info.imageWidth, info.imageHeight);
  return true;
}

// Brings in a new mesh while the old one fades out on the other page. The fades at the end run
// even if LoadSldt fails; the new page then has no vertices and no buffers.
void C_SolidCharaLayer::LoadStandChara(const char* sldtName, const char* overlay, int32_t overlayX, int32_t overlayY,
                                       uint32_t fadeMs, const std::vector<std::string>& partNames,
                                       const std::vector<std::pair<int32_t, int32_t>>& partPositions, int backPage,
                                       const char* pictureOverride) {
  if (Mesh(backPage)->releasePending == 1) FreeMesh(backPage);
  SwapPages();
  // Fetched after the swap, because SwapPages exchanges the pointers; one taken earlier would name
  // the outgoing mesh.
  SolidMeshPage* m = Mesh(backPage);
  FreeMesh(backPage);
  m->composite = 0;
  CopyName(m->meshName, sldtName);
  this->sldtName = sldtName ? sldtName : "";
  overlayName = overlay ? overlay : "";
  if (LoadSldt(sldtName, pictureOverride, partNames, partPositions, overlay, overlayX, overlayY, backPage)) {
    ClearMotionKeys(backPage);
    ClearSpline(backPage);
    const size_t n = static_cast<size_t>(m->vertexCount);
    m->displacement.assign(n * 3, 0.0f);
    m->velocity.assign(n * 3, 0.0f);
    m->impulse.assign(n * 3, 0.0f);
    m->impulseDecay = 0.0f;
    m->shakeMs = 0;
    // Turns the file's values into working ones, in place, so this must run exactly once per load.
    // With a shakeRate of 0.5, a weight of 0.8 becomes 0.4 and a depth of 2 becomes 0.1. A return
    // rate of 1 becomes 0.75, and 0 becomes 0.85.
    for (size_t i = 0; i < n; ++i) {
      m->weights[i] *= m->shakeRate;
      m->positions[i * 3 + 2] *= m->shakeRate * 0.1f;
      m->returnRates[i] = 0.85f - m->returnRates[i] * 0.1f;
    }
    ReleaseBuffers(m);
    // The buffers copy the positions, so they are built only after the depths have been scaled.
    CreateMeshBuffers(backPage);
  }
  LayerPage* front = Front();
  // Clears the alpha and keeps the colour, so the new picture fades in from nothing.
  front->colour &= 0x00FFFFFFu;
  FadeAlpha(255, fadeMs, 0);
  front->enabled = 1;
  FadeAlpha(0, fadeMs, 1);
  // The outgoing mesh is only marked, not freed, since it is still needed while it fades.
  BackMesh()->releasePending = 1;
}

// Swaps in another mesh with a fade time of 0 and no overlay, parts or override. The texture on
// the front page is given back before LoadStandChara moves that page to the back.
void C_SolidCharaLayer::ChangeStandChara(const char* sldtName) {
  if (Front()->name[0]) ReleaseTexture(0);
  LoadStandChara(sldtName, nullptr, 0, 0, 0, {}, {}, 0, nullptr);
}

// ---- buffers ----

void C_SolidCharaLayer::CreateMeshBuffers(int backPage) {
  SolidMeshPage* m = Mesh(backPage);
  gpu::Device* d = g_Device;
  if (!d || m->vertexCount < 1 || m->indexCount < 1) return;
  const size_t n = static_cast<size_t>(m->vertexCount);
  // The fills below read the arrays by the counts alone, so arrays too short for them must stop
  // here.
  if (m->positions.size() < n * 3 || m->uvs.size() < n * 2 || m->indices.size() < static_cast<size_t>(m->indexCount))
    return;
  ReleaseBuffers(m);
  if (gpu::Failed(d->CreateVertexBuffer(static_cast<uint32_t>(n * kSolidVertexBytes), gpu::Usage::Dynamic,
                                        gpu::Pool::Default, &m->vertexBuffer)))
    m->vertexBuffer = nullptr;
  if (gpu::Failed(d->CreateIndexBuffer(static_cast<uint32_t>(m->indexCount) * 2u, gpu::Usage::Dynamic,
                                       gpu::IndexFormat::Index16, gpu::Pool::Default, &m->indexBuffer)))
    m->indexBuffer = nullptr;
  // The layer keeps both buffers or neither; elsewhere a set vertexBuffer alone stands for a mesh
  // that can be drawn.
  if (!m->vertexBuffer || !m->indexBuffer) {
    ReleaseBuffers(m);
    return;
  }
  void* p = nullptr;
  if (gpu::Succeeded(m->vertexBuffer->Lock(0, 0, &p, 0)) && p) {
    auto* v = static_cast<gpu::NormalColorTexVertex*>(p);
    for (size_t i = 0; i < n; ++i)
      v[i] = {m->positions[i * 3], m->positions[i * 3 + 1], m->positions[i * 3 + 2], 0, 0, -1, 0xFFFFFFFFu,
              m->uvs[i * 2], m->uvs[i * 2 + 1]};
    m->vertexBuffer->Unlock();
  }
  p = nullptr;
  if (gpu::Succeeded(m->indexBuffer->Lock(0, 0, &p, 0)) && p) {
    std::memcpy(p, m->indices.data(), static_cast<size_t>(m->indexCount) * 2u);
    m->indexBuffer->Unlock();
  }
}

// Clearing the pointers makes a second call harmless and lets the vertexBuffer tests see that
// nothing is left.
void C_SolidCharaLayer::ReleaseBuffers(SolidMeshPage* m) {
  if (m->vertexBuffer) m->vertexBuffer->Release();
  if (m->indexBuffer) m->indexBuffer->Release();
  m->vertexBuffer = nullptr;
  m->indexBuffer = nullptr;
}

// Empties the page for the next load: texture, arrays, counts and buffers go, while the mesh name
// and sway settings stay. With the counts at 0, CreateMeshBuffers does nothing until a mesh is
// loaded again.
void C_SolidCharaLayer::FreeMesh(int backPage) {
  SolidMeshPage* m = Mesh(backPage);
  m->releasePending = 0;
  EndPatchFade(Page(backPage));
  ReleaseTexture(backPage);
  m->positions.clear();
  m->indices.clear();
  m->uvs.clear();
  m->weights.clear();
  m->returnRates.clear();
  m->impulse.clear();
  m->displacement.clear();
  m->velocity.clear();
  m->vertexCount = m->indexCount = 0;
  ReleaseBuffers(m);
}

// Drops only the buffers. The arrays stay, and RestoreDeviceObjects needs them to build the
// buffers again.
void C_SolidCharaLayer::ReleaseDeviceObjects() {
  for (SolidMeshPage* m : meshPages)
    if (m->HasPositions()) ReleaseBuffers(m);
}

// The new buffers hold the plain positions, without the current displacement.
void C_SolidCharaLayer::RestoreDeviceObjects() {
  for (int back = 0; back < 2; ++back)
    if (Mesh(back)->HasPositions()) CreateMeshBuffers(back);
}

// Starts the fade and returns at once; the mesh stays in place, marked for release.
void C_SolidCharaLayer::FadeOutSolidChara(uint32_t fadeMs) {
  FadeAlpha(0, fadeMs, 0);
  FrontMesh()->releasePending = 1;
}

// Scales x, y and z in place, so calls add up: 1.1 twice gives 1.21. The vertex buffer is not
// rewritten here.
void C_SolidCharaLayer::ScaleMesh(float factor) {
  for (float& c : FrontMesh()->positions) c *= factor;
}
