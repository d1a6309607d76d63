// An event picture: up to three deformable pictures (the base and its _l1 and _l2 layers)
// drawn as one into the shared 2D target and put on the screen tinted once, so that the
// layers sway on their own while a fade acts on the assembled picture. It can also be
// assembled at run time from numbered part pictures, named base[a@b@c]; a pre-composed
// picture of that name is used when one exists.
//
// The parts are the scene's first stand-character slots: the layer points into them and
// owns none. A scene may have fewer than three slots, so every operation here acts only on
// the parts that exist.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/base_object.h"
#include "gfx2d/solid_chara_layer.h"

// Where a part picture sits on its event picture and the layer (0-2) it belongs to.
struct EventDiffEntry {
  int32_t x = 0, y = 0;
  int32_t layer = -1;
};
// Part picture name (no extension, no "_h") to its entry; the script settings fill it.
extern std::map<std::string, EventDiffEntry> g_EventDiffMap;

// Most parts an event picture has.
constexpr int kEventPartCount = 3;

class C_SolidEventLayer : public C_BaseObject {
 public:
  C_SolidEventLayer() = default;
  ~C_SolidEventLayer() override = default;

  virtual void ClearParts() { parts.clear(); }
  virtual void Reserved() {}
  virtual int Update(int a);
  virtual int Tick() { return Update(0); }
  virtual void Draw();

  // The parts are the first n (at most three) layers of array; a null array or a count
  // below one leaves none.
  void CreateParts(C_SolidCharaLayer* array, int32_t n);
  void LoadParts(const char* sldtName, uint32_t fadeMs, const char* pictureOverride);
  // ev01.sldt gives ev01_l1.sldt and ev01_l2.sldt; a name that is neither packaged nor a
  // loose file becomes empty.
  static void BuildPartNames(const char* sldtName, std::string* layer1, std::string* layer2);
  void LoadPartFiles(const std::string& baseName, const std::string& layer1Name, const std::string& layer2Name,
                     uint32_t fadeMs, const char* pictureOverride);
  void LoadComposite(const char* sldtName, const std::vector<int32_t>& partNumbers);

  void StopAutoShake();
  void StartAutoShake(int32_t periodMs, float amplitude, float angle);
  void Shake(float dx, float dy, float dz, float decay, int32_t durationMs);
  void SetScale(float sx, float sy);
  void SetPosition(float x, float y, float z);
  void Delete(uint32_t fadeMs);

  // Part k, or null when the scene has no such slot.
  C_SolidCharaLayer* Part(int k) const {
    return k >= 0 && static_cast<size_t>(k) < parts.size() ? parts[static_cast<size_t>(k)] : nullptr;
  }

  uint8_t active = 0;
  uint8_t partShown[kEventPartCount] = {0, 0, 0};
  std::vector<C_SolidCharaLayer*> parts;

 private:
  void FadeOutPart(int k, uint32_t fadeMs);
  void DrawParts(uint8_t front);
};

// The name of a pre-composed event picture: picture up to its extension, "[", the token of
// each number joined by "@" ("-" below 0, "%d" below 1000, "%d_h" of n - 1000 above), "]",
// and the extension. (2, 1003, -1) on vg05_00_1.png gives vg05_00_1[2@3_h@-].png.
std::string CompositePictureName(const std::string& picture, const std::vector<int32_t>& numbers);
// The part picture of number at index (0-based) on picture: its first "_h" removed, the
// slot digits (index + 1) written from character 6 on, the character before the extension
// replaced by the number's token. Empty when the name is too short for the slot digits or
// they would land in a folder part or in the extension. (0, 0) on ev02_00_1.png gives
// ev02_01_0.png.
std::string EventPartPictureName(const std::string& picture, size_t index, int32_t number);
