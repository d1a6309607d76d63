// The pictures of a scene: the background, the plain pictures, the stand-character slots
// and the event picture made of the first of them. The scene owns the set and every layer
// in it; scripts and commands reach it through the scene's hooks
// (EventSceneHooks::Pictures), so nothing below the scene has to reach into the scene.
#pragma once
#include <list>
#include <string>

#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_scene_hooks.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"

struct ScenePictureSet {
  explicit ScenePictureSet(LayerSceneHooks* owner) : owner(owner) {}
  ~ScenePictureSet() { Clear(); }
  ScenePictureSet(const ScenePictureSet&) = delete;
  ScenePictureSet& operator=(const ScenePictureSet&) = delete;

  // Deletes every layer: the background, the event picture, the slots, the plain pictures.
  void Clear();

  // The slots made anew: count new stand characters listed in slot order, and a new event
  // picture whose parts are the first of them (as many of the three as there are). A
  // count below 0 or above kMaxStandCharas is refused: nothing changes, and -1 is
  // returned; else the count.
  int InitStandCharas(int count);
  // Stand character n, or null outside 0 .. count - 1.
  C_SolidCharaLayer* StandChara(int n) const {
    return standChars && n >= 0 && n < standCharCount ? &standChars[n] : nullptr;
  }
  // The slot number of a stand character of this set (its index), or -1.
  int SlotOf(const C_SolidCharaLayer* c) const {
    return standChars && c >= standChars && c < standChars + standCharCount ? static_cast<int>(c - standChars) : -1;
  }
  // The stand character comes to the front of the list: drawn last (on top), offered the
  // mouse first.
  void BringToFront(C_SolidCharaLayer* c);

  // Plain picture n: n of 0 or less names the first, n at or past the end none.
  C_BaseCharaLayer* PlainPicture(int n) const;
  int PlainPictureCount() const { return static_cast<int>(plainPictures.size()); }
  // A new empty plain picture at the end of the list.
  C_BaseCharaLayer* AppendPlainPicture();
  // The position of a plain picture in the list, or -1.
  int PlainPictureIndex(const C_BaseCharaLayer* p) const;

  // Every slot takes touches or not, can be dragged or not.
  void SetSolidClickable(bool on);
  void SetSolidMouseOperate(bool on);

  // A script asking for this many slots is mistaken: the event picture needs three, a
  // scene shows a handful of characters, and every slot holds two meshes.
  static constexpr int kMaxStandCharas = 64;

  // The scene the layers' click callbacks call.
  LayerSceneHooks* owner;
  C_BaseCharaLayer* background = nullptr;
  C_SolidCharaLayer* standChars = nullptr;  // made with new[]
  int standCharCount = 0;
  // The slots in drawing order, front first: the list is drawn from the last element to
  // the first, so its first element is on top.
  std::list<C_SolidCharaLayer*> standList;
  C_SolidEventLayer* solidEvent = nullptr;
  std::list<C_BaseCharaLayer*> plainPictures;

 private:
  // The event picture and the slots deleted, the list emptied.
  void DropStandCharas();
};
