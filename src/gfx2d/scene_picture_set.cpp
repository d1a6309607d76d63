/*
 * Creates, orders and deletes the picture layers of a scene through raw pointers. standList and
 * the event picture refer into the standChars array, so the three are dropped and remade together.
 * Reordering touches only the list; a character's slot number stays the same.
 */
#include "gfx2d/scene_picture_set.h"

#include <algorithm>
#include <iterator>

void ScenePictureSet::Clear() {
  delete background;
  background = nullptr;
  DropStandCharas();
  for (C_BaseCharaLayer* p : plainPictures) delete p;
  plainPictures.clear();
}

int ScenePictureSet::InitStandCharas(int count) {
  if (count < 0 || count > kMaxStandCharas) return -1;
  DropStandCharas();
  if (count > 0) {
    standChars = new C_SolidCharaLayer[count];
    standCharCount = count;
    for (int j = 0; j < count; ++j) standList.push_back(&standChars[j]);
  }
  solidEvent = new C_SolidEventLayer();
  // With a count of 0 the event picture is still made, from a null array and no slots.
  solidEvent->CreateParts(standChars, standCharCount);
  return standCharCount;
}

void ScenePictureSet::BringToFront(C_SolidCharaLayer* c) {
  auto it = std::find(standList.begin(), standList.end(), c);
  // splice relinks the existing node, so nothing is copied or allocated; a character not in the
  // list is ignored.
  if (it != standList.end()) standList.splice(standList.begin(), standList, it);
}

void ScenePictureSet::DropStandCharas() {
  // The event picture points into the slots: it goes first.
  delete solidEvent;
  solidEvent = nullptr;
  standList.clear();
  delete[] standChars;
  standChars = nullptr;
  standCharCount = 0;
}

C_BaseCharaLayer* ScenePictureSet::PlainPicture(int n) const {
  // Must come before front(), which is undefined on an empty list.
  if (plainPictures.empty()) return nullptr;
  if (n <= 0) return plainPictures.front();
  if (n >= PlainPictureCount()) return nullptr;
  // Walks the list from its start, so the cost grows with n.
  return *std::next(plainPictures.begin(), n);
}

C_BaseCharaLayer* ScenePictureSet::AppendPlainPicture() {
  auto* p = new C_BaseCharaLayer();
  plainPictures.push_back(p);
  return p;
}

int ScenePictureSet::PlainPictureIndex(const C_BaseCharaLayer* p) const {
  int i = 0;
  for (const C_BaseCharaLayer* q : plainPictures) {
    if (q == p) return i;
    ++i;
  }
  return -1;
}

void ScenePictureSet::SetSolidClickable(bool on) {
  for (int i = 0; i < standCharCount; ++i) standChars[i].mouseEnabled = on ? 1 : 0;
}

void ScenePictureSet::SetSolidMouseOperate(bool on) {
  for (int i = 0; i < standCharCount; ++i) standChars[i].editMode = on ? 1 : 0;
}
