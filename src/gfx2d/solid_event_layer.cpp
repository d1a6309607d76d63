/*
 * Shows an event picture assembled from several deformable layers that act as one. Loading turns
 * one mesh name into a base file and its optional _l1 and _l2 companions, and gives each part a
 * ready picture or a list of difference pictures placed through g_EventDiffMap. partShown decides
 * which parts Update advances and DrawParts draws, while active tells whether the whole picture is
 * still in use. Draw collects the parts in the shared 2D target and puts that out once, or twice
 * during a cross-fade. CreateParts has to run before a load, which otherwise has nothing to load
 * into.
 */
#include "gfx2d/solid_event_layer.h"

#include <cstdio>

#include "core/globals.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"

// Gives the layer and position of each difference picture, under the name DiffKey makes. A picture
// without an entry is left out of the composition.
std::map<std::string, EventDiffEntry> g_EventDiffMap;

namespace {

// Start of the file's own name inside a name with folders.
size_t FilePartStart(const std::string& name) {
  const size_t at = name.find_last_of("\\/");
  return at == std::string::npos ? 0 : at + 1;
}

// The '.' of the extension, or npos when the file's own name has none.
size_t ExtensionDot(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  // A dot inside a folder name is no extension: "ev.01/pic" gives npos.
  return dot == std::string::npos || dot < FilePartStart(name) ? std::string::npos : dot;
}

// Numbers from 1000 up stand for the "_h" variant of the number less 1000: 3 gives "3", 1003 gives
// "3_h".
std::string NumberToken(int32_t n) {
  char t[24];
  if (n >= 1000) std::snprintf(t, sizeof t, "%d_h", n - 1000);
  else std::snprintf(t, sizeof t, "%d", n);
  return t;
}

// The g_EventDiffMap key of a part picture: without its extension, cut at its first "_h".
std::string DiffKey(const std::string& name) {
  const size_t dot = ExtensionDot(name);
  std::string key = dot == std::string::npos ? name : name.substr(0, dot);
  // The search starts at the file's own name so that a "_h" in a folder is not cut. A picture and
  // its "_h" variant thus share one map entry.
  const size_t h = key.find("_h", FilePartStart(key));
  if (h != std::string::npos) key.resize(h);
  return key;
}

}  // namespace

// For example ev01.png with 2, -1 and 1003 gives ev01[2@-@3_h].png; a negative number keeps its
// place as "-".
std::string CompositePictureName(const std::string& picture, const std::vector<int32_t>& numbers) {
  const size_t dot = ExtensionDot(picture);
  std::string out = dot == std::string::npos ? picture : picture.substr(0, dot);
  out += '[';
  for (size_t i = 0; i < numbers.size(); ++i) {
    out += numbers[i] < 0 ? std::string("-") : NumberToken(numbers[i]);
    out += i + 1 < numbers.size() ? "@" : "]";
  }
  if (dot != std::string::npos) out += picture.substr(dot);
  return out;
}

// With ev01a_00.png, index 2 and number 5 the result is ev01a_35.png, and number 1005 gives
// ev01a_35_h.png. A negative number means an empty slot and gives an empty name.
std::string EventPartPictureName(const std::string& picture, size_t index, int32_t number) {
  if (number < 0) return std::string();
  std::string name = picture;
  const size_t file = FilePartStart(name);
  // The base name may carry its own "_h"; it goes first, since NumberToken adds one where the
  // number asks for it.
  if (const size_t h = name.find("_h", file); h != std::string::npos) name.erase(h, 2);
  const size_t dot = ExtensionDot(name);
  // The slot digits go at character 6 of the file's own name and the variant character
  // is the one before the extension; a name too short to hold both apart would have the
  // slot written over the variant, past the name's end or into its folder.
  if (dot == std::string::npos || dot < file + 8) return std::string();
  name.replace(file + 6, 1, std::to_string(index + 1));
  // Looked up again because a slot of 10 or more takes two characters and moves the dot.
  const size_t variant = ExtensionDot(name) - 1;
  name.replace(variant, 1, NumberToken(number));
  return name;
}

// ---- C_SolidEventLayer ----

void C_SolidEventLayer::CreateParts(C_SolidCharaLayer* array, int32_t n) {
  parts.clear();
  if (!array || n < 1) return;
  const int32_t count = n < kEventPartCount ? n : kEventPartCount;
  for (int32_t i = 0; i < count; ++i) parts.push_back(array + i);
}

// ev01.sldt gives ev01_l1.sldt and ev01_l2.sldt. A file that does not exist gives an empty name,
// which the loaders take as a part to fade out.
void C_SolidEventLayer::BuildPartNames(const char* sldtName, std::string* layer1, std::string* layer2) {
  const std::string base = sldtName ? sldtName : "";
  std::string* outs[2] = {layer1, layer2};
  for (int i = 1; i <= 2; ++i) {
    const size_t dot = ExtensionDot(base);
    std::string name = dot == std::string::npos ? base + "_l" + std::to_string(i)
                                                : base.substr(0, dot) + "_l" + std::to_string(i) + base.substr(dot);
    if (base.empty() || !FileExists(name.c_str())) name.clear();
    *outs[i - 1] = name;
  }
}

void C_SolidEventLayer::LoadParts(const char* sldtName, uint32_t fadeMs, const char* pictureOverride) {
  std::string l1, l2;
  BuildPartNames(sldtName, &l1, &l2);
  LoadPartFiles(sldtName ? sldtName : "", l1, l2, fadeMs, pictureOverride);
}

// The part drops out of this class's Update and DrawParts at once. The fade and the release flag
// are acted on by the part's own Update.
void C_SolidEventLayer::FadeOutPart(int k, uint32_t fadeMs) {
  partShown[k] = 0;
  C_SolidCharaLayer* part = Part(k);
  if (!part) return;
  part->FadeAlpha(0, fadeMs, 0);
  part->FrontMesh()->releasePending = 1;
  part->compositionKey.clear();
}

void C_SolidEventLayer::LoadPartFiles(const std::string& baseName, const std::string& layer1Name,
                                      const std::string& layer2Name, uint32_t fadeMs, const char* pictureOverride) {
  // Event pictures are made for a 1280-pixel-wide design; the meshes follow the design
  // width in use.
  const float factor = g_LayoutScale > 0.0f ? (static_cast<float>(g_ScreenWidth) / g_LayoutScale) * 0.00078125f : 1.0f;
  // The order is also the drawing order: the base lies at the bottom and layer 2 on top.
  const std::string* names[kEventPartCount] = {&baseName, &layer1Name, &layer2Name};
  for (int k = 0; k < kEventPartCount; ++k) {
    C_SolidCharaLayer* part = Part(k);
    if (names[k]->empty() || !part) {
      FadeOutPart(k, fadeMs);
      continue;
    }
    part->LoadStandChara(names[k]->c_str(), nullptr, 0, 0, fadeMs, {}, {}, 0, pictureOverride);
    part->FrontMesh()->composite = 1;
    // A screen width of 1920 with a layout scale of 1.5 gives 1280 * 0.00078125 = 1, so the mesh
    // keeps its size. It follows the load because it acts on the mesh just loaded.
    part->ScaleMesh(factor);
    partShown[k] = 1;
  }
  // A scene without stand-character slots has nothing to show the picture on.
  active = !parts.empty();
}

// Tries three ways in turn: a placeholder mesh when the file is missing, a ready-made picture
// named after the whole combination, and last a composition from single difference pictures.
void C_SolidEventLayer::LoadComposite(const char* sldtName, const std::vector<int32_t>& partNumbers) {
  const std::string sldt = sldtName ? sldtName : "";
  const size_t dot = ExtensionDot(sldt);
  const std::string picture = (dot == std::string::npos ? sldt + "." : sldt.substr(0, dot + 1)) + "png";
  if (sldt.empty() || !FileExists(sldt.c_str())) {
    // Goes past LoadParts so that no layer files are looked for; the other two parts fade out.
    LoadPartFiles("dummy_sldt.sldt", "", "", 1, nullptr);
    return;
  }
  const std::string composite = CompositePictureName(picture, partNumbers);
  if (FileExists(composite.c_str())) {
    LoadParts(sldt.c_str(), 1, composite.c_str());
    return;
  }
  std::vector<std::string> layerNames[kEventPartCount];
  std::vector<std::pair<int32_t, int32_t>> layerPositions[kEventPartCount];
  for (size_t i = 0; i < partNumbers.size(); ++i) {
    // The slot comes from the position in the list, so skipped entries still count: with -1 and 4
    // the second picture keeps slot 2.
    const std::string name = EventPartPictureName(picture, i, partNumbers[i]);
    if (name.empty()) continue;
    const auto it = g_EventDiffMap.find(DiffKey(name));
    if (it == g_EventDiffMap.end()) continue;
    const EventDiffEntry& e = it->second;
    // The layer indexes the arrays below, so an entry outside them is dropped.
    if (e.layer < 0 || e.layer >= kEventPartCount) continue;
    layerNames[e.layer].push_back(name);
    layerPositions[e.layer].push_back({e.x, e.y});
  }
  std::string sldtNames[kEventPartCount] = {sldt, "", ""};
  BuildPartNames(sldt.c_str(), &sldtNames[1], &sldtNames[2]);
  for (int k = 0; k < kEventPartCount; ++k) {
    C_SolidCharaLayer* part = Part(k);
    // When a layer has no mesh file, the difference pictures collected for it are not shown.
    if (sldtNames[k].empty() || !part) {
      FadeOutPart(k, 1);
      continue;
    }
    part->LoadStandChara(sldtNames[k].c_str(), nullptr, 0, 0, 1, layerNames[k], layerPositions[k], 0, nullptr);
    part->FrontMesh()->composite = 1;
    partShown[k] = 1;
  }
  active = !parts.empty();
}

int C_SolidEventLayer::Update(int a) {
  int last = 0;
  for (int k = 0; k < kEventPartCount; ++k)
    if (partShown[k]) last = k;
  C_SolidCharaLayer* lastPart = Part(last);
  // The flag is compared across the update: set before and gone after means the last shown part
  // has finished fading and given up its mesh, and the event picture ends with it.
  const bool pendingBefore = lastPart && lastPart->FrontMesh()->releasePending == 1;
  int sum = 0;
  for (int k = 0; k < kEventPartCount; ++k)
    if (partShown[k])
      if (C_SolidCharaLayer* part = Part(k)) sum += part->Update(a);
  if (pendingBefore && lastPart->FrontMesh()->releasePending != 1) active = 0;
  return sum;
}

// Begin2D opens the shared target, and the caller has to close it with End2DTarget. The mesh
// states are put back when this returns.
void C_SolidEventLayer::DrawParts(uint8_t front) {
  Begin2D(1, 0);
  const MeshDrawStates states;
  SetEventBlendStates();
  for (int k = 0; k < kEventPartCount; ++k)
    if (partShown[k])
      if (C_SolidCharaLayer* part = Part(k)) part->DrawPartMesh(front);
  DisableSeparateAlpha();
}

void C_SolidEventLayer::Draw() {
  gpu::Device* d = g_Device;
  if (parts.empty() || !d) return;
  // The blend states of the parts stay with the parts: what is drawn after the event
  // picture finds the texture stage and the factor as they were.
  const uint32_t savedFactor = d->GetRenderState(gpu::RenderState::TextureFactor);
  const uint32_t savedAlphaOp = d->GetTextureStageState(0, gpu::StageState::AlphaOp);
  const uint32_t savedArg1 = d->GetTextureStageState(0, gpu::StageState::AlphaArg1);
  const uint32_t savedArg2 = d->GetTextureStageState(0, gpu::StageState::AlphaArg2);
  auto restore = [&] {
    d->SetRenderState(gpu::RenderState::TextureFactor, savedFactor);
    d->SetTextureStageState(0, gpu::StageState::AlphaOp, savedAlphaOp);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, savedArg1);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, savedArg2);
  };
  // One shown part with an old page is enough; the old pages of all shown parts are then drawn as
  // one picture.
  bool crossFading = false;
  for (int k = 0; k < kEventPartCount; ++k)
    if (partShown[k])
      if (C_SolidCharaLayer* part = Part(k); part && part->IsBackPageShown()) crossFading = true;
  if (crossFading) {
    // The old picture goes out at full strength, and the new one is laid over it with part 0's
    // alpha, so the background does not show through halfway.
    DrawParts(0);
    restore();
    End2DTarget(0xFFFFFFFFu);
  }
  DrawParts(1);
  restore();
  // The fade of the whole picture is part 0's alpha, applied once to the assembled
  // layers, so that overlapping layers never show through each other during a fade.
  End2DTarget(parts[0]->Front()->colour);
}

void C_SolidEventLayer::StopAutoShake() {
  for (C_SolidCharaLayer* p : parts) p->StopMeshSway();
}

// Every part reads the same clock, so the layers sway in step.
void C_SolidEventLayer::StartAutoShake(int32_t periodMs, float amplitude, float angle) {
  for (C_SolidCharaLayer* p : parts) p->StartMeshSway(periodMs, amplitude, angle);
}

// All parts get the same force, shown or not; how far a vertex gives way depends on its own mesh's
// weights.
void C_SolidEventLayer::Shake(float dx, float dy, float dz, float decay, int32_t durationMs) {
  for (C_SolidCharaLayer* p : parts) p->AddShakeForce(dx, dy, dz, decay, durationMs);
}

// Sets only the front pages, so an old picture still fading out keeps its size. The meshes follow
// at their next Update, when the world matrix is built.
void C_SolidEventLayer::SetScale(float sx, float sy) {
  for (C_SolidCharaLayer* p : parts) {
    p->Front()->scaleX = g_LayoutScale * sx;
    p->Front()->scaleY = g_LayoutScale * sy;
  }
}

void C_SolidEventLayer::SetPosition(float x, float y, float z) {
  for (C_SolidCharaLayer* p : parts) {
    p->Front()->x = g_LayoutScale * x;
    p->Front()->y = g_LayoutScale * y;
    // Depth is scaled like x and y, and counts only for meshes that use their page's z.
    p->Front()->z = g_LayoutScale * z;
  }
}

// Unlike FadeOutPart this leaves the parts shown, so that Update keeps advancing the fade, lets
// each part free its mesh at alpha 0 and then clears active.
void C_SolidEventLayer::Delete(uint32_t fadeMs) {
  for (C_SolidCharaLayer* p : parts) {
    p->FadeAlpha(0, fadeMs, 0);
    p->FrontMesh()->releasePending = 1;
  }
}
