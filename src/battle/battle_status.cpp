/*
 * Runs and draws one status panel of the battle, either a party member's or the special one. Setup
 * ties the panel to a unit and loads its pictures, Tick brings the buttons in line with the unit,
 * HandleMouse turns clicks into skill choices made by the battle, and Draw rebuilds the quads from
 * the unit's present values before drawing them. All quads share one vertex array in which quad q
 * owns the six vertices from q * 6. The quad numbers in RefreshParty and RefreshSpecial must
 * therefore match the ranges in Draw, as each range is drawn with one texture.
 */
#include "battle/battle_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "core/globals.h"
#include "core/text_helpers.h"
#include "gfx2d/button_layer.h"
#include "gfx2d/texture_fact.h"
#include "save/skill_table.h"

namespace {

// Sizes before the layout scale is applied; Rect and PlaceButton take their coordinates in the
// same units.
constexpr float kPartySize = 166.0f;
constexpr float kSpecialWidth = 221.0f, kSpecialHeight = 32.0f;
constexpr const char* kAtlas = "al_fx.png";
constexpr float kAtlasSide = 512.0f;  // texels of the effect atlas
// "（" and "）" around a hover text's cost; "望" and "希" of the special's name.
constexpr const char* kOpenParen = "\x81\x69";
constexpr const char* kCloseParen = "\x81\x6A";
constexpr const char* kWish = "\x96\x5D";
constexpr const char* kHope = "\x8A\xF3";

// A child button's click: the battle opens the member's menu on it, as on a double click on
// the panel (the buttons report a click as a release over them).
int ButtonAnswer(int r) { return r & kMouseReleased ? (r & ~kMouseReleased) | kPanelClick : r; }

// A layout scale of 0 or below counts as 1, so sizes never collapse or turn over.
float Scale() { return g_LayoutScale > 0 ? g_LayoutScale : 1.0f; }

// Null for an empty slot (-1) and for a special, which is how TickPartyButtons keeps both from
// being enabled.
const SkillRecord* OrdinarySkill(int32_t s) { return s >= 0 && s < g_SkillCount ? FindSkill(s) : nullptr; }

std::string HoverText(const SkillRecord* r) {
  if (!r) return std::string();
  // strnlen stops at the field's size, so a name that fills the field without a terminator is
  // still read within it.
  std::string t(r->name, strnlen(r->name, SkillRecord::kNameBytes));
  return t + kOpenParen + ToFullWidthDigits(r->mpCost) + kCloseParen;
}

// A button shown, hidden, enabled or disabled only when that changes, so its fades and
// states are not restarted every frame.
void ShowButton(C_ButtonLayer* b, bool shown) {
  if (!b) return;
  if (shown && !b->shown) b->Show(0);
  else if (!shown && b->shown) b->Hide(0);
  // The flag is written here too, so the next frame's comparison rests on what was asked for last.
  b->shown = shown ? 1 : 0;
}
void EnableButton(C_ButtonLayer* b, bool on) {
  if (b && (b->IsEnabled() != 0) != on) b->SetEnabled(on ? 1 : 0);
}

}  // namespace

const char* TacticName(int32_t pattern) {
  static const char* const kNames[] = {"\x8C\x78\x89\xFA\x8D\x73\x93\xAE", "\x8D\x55\x8C\x82\x8F\x64\x8E\x8B",
                                       "\x96\x68\x8C\xE4\x8F\x64\x8E\x8B", "\x8D\x73\x93\xAE\x8B\xD6\x8E\x7E"};
  return pattern >= 0 && pattern < 4 ? kNames[pattern] : "";
}

// A page's position is its centre, counted from the middle of the screen. On a screen 600 high at
// scale 1, a layer 40 high with a margin of 10 gets y = 300 - 10 - 20 = 270, which puts its lower
// edge at 290.
void SetLayerBottomMargin(C_BaseLayer* layer, float margin) {
  if (!layer) return;
  LayerPage* p = layer->Front();
  p->y = static_cast<float>(g_ScreenHeight) / 2 - margin * Scale() - layer->GetScaledHeight(0) / 2;
}

void SetLayerRightMargin(C_BaseLayer* layer, float margin) {
  if (!layer) return;
  LayerPage* p = layer->Front();
  p->x = static_cast<float>(g_ScreenWidth) / 2 - margin * Scale() - layer->GetScaledWidth(0) / 2;
}

// The panel owns all seven buttons whichever kind it becomes, since the kind is not known until
// Setup. The special panel uses the first pair alone.
C_BattleStatus::C_BattleStatus() {
  for (int j = 0; j < 3; ++j) {
    skillButtons[j] = new C_ButtonLayer();
    buttonBacks[j] = new C_ButtonLayer();
  }
  actionButton = new C_ButtonLayer();
}

C_BattleStatus::~C_BattleStatus() {
  // Matches the one Acquire in Setup; a panel that never got the atlas must not release it.
  if (atlasTaken_ && g_TextureFact) g_TextureFact->Release(kAtlas);
  for (int j = 0; j < 3; ++j) {
    delete skillButtons[j];
    delete buttonBacks[j];
  }
  delete actionButton;
}

// GetLeft counts from the middle of the screen while the quads need pixels from its left edge,
// hence the added half width.
float C_BattleStatus::ScreenLeft() { return static_cast<float>(g_ScreenWidth) / 2 + GetLeft(0); }
float C_BattleStatus::ScreenTop() { return static_cast<float>(g_ScreenHeight) / 2 + GetTop(0); }

// The four size arguments are ignored, because Refresh sets the quads. The array has to be sized
// before that call: Rect and Uv do nothing while it is too small.
void C_BattleStatus::SetWindow(int32_t newKind, float, float, float, float, uint8_t click, int32_t keepText) {
  kind = newKind;
  clickable = click;
  vertices.assign(static_cast<size_t>(quadCount) * 6, gpu::ScreenVertex{0, 0, 0, 1.0f, 0xFFFFFFFFu, 0, 0});
  Refresh();
  if (!keepText) {
    delete textTarget;
    textTarget = nullptr;
  }
  Front()->colour = 0x00FFFFFF;
}

void C_BattleStatus::Setup(int32_t index, int32_t charaKind, C_AnimeChara* u, C_SceneGame_Dummy* host) {
  unit = u;
  panelIndex = index;
  battle = host;
  char picture[32];
  // Kinds 1 to 10 have a picture of their own (3 gives status_03.png) and -1 takes the special
  // panel's. Kinds outside these fall back to status_99.png.
  if (charaKind == 0) std::snprintf(picture, sizeof picture, "%s", host && host->playerIsFemale ? "status_99.png" : "status_00.png");
  else if (charaKind >= 1 && charaKind <= 10) std::snprintf(picture, sizeof picture, "status_%02d.png", charaKind);
  else if (charaKind == -1) std::snprintf(picture, sizeof picture, "status_special.png");
  else std::snprintf(picture, sizeof picture, "status_99.png");
  SetPicture(picture, nullptr, 0);
  SetWindow(-1, 0, 0, 0, 0, 1, 0);
  LayerPage* p = Front();
  const float w = IsSpecialPanel() ? kSpecialWidth : kPartySize, h = IsSpecialPanel() ? kSpecialHeight : kPartySize;
  // Fits the picture to the panel whatever its own size: one 332 wide gets the factor 0.5 at scale
  // 1. A page without a width takes the bare scale, which avoids dividing by zero.
  p->scaleX = p->width > 0 ? w * Scale() / p->width : Scale();
  p->scaleY = p->height > 0 ? h * Scale() / p->height : Scale();
  // Panels stand 266 apart, with the left edge of panel 0 at -100 and of panel 1 at 166 from the
  // middle. This has to follow the scaling above, because the scaled width is part of the sum.
  p->x = (266.0f * static_cast<float>(index) - 100.0f) * Scale() + GetScaledWidth(0) / 2;
  p->enabled = 1;
  draggable = 1;
  mouseEnabled = 1;
  auto button = [](C_ButtonLayer* b, const char* file, float bw, float bh) {
    b->SetPicture(file, nullptr, 0);
    b->SetWindow(kWindowButton, bw, bh, 0, 0, 0, 0);
    b->SetEnabled(1);
  };
  if (!IsSpecialPanel()) {
    for (int j = 0; j < 3; ++j) {
      std::snprintf(picture, sizeof picture, "btn_sep3_skill%d.png", j + 1);
      button(skillButtons[j], picture, 52, 24);
      std::snprintf(picture, sizeof picture, "btn_sep1_skill%d.png", j + 1);
      button(buttonBacks[j], picture, 52, 24);
    }
    button(actionButton, "btn_sep2_selAct.png", 50, 8);
  } else {
    button(skillButtons[0], "btn_sep3_specialGo.png", 48, 22);
    button(buttonBacks[0], "btn_sep1_specialGo.png", 48, 22);
  }
  // The atlas is taken once even if Setup runs again, so the single Release in the destructor is
  // enough.
  if (!atlasTaken_ && g_TextureFact)
    if (TexEntry* e = g_TextureFact->Acquire(kAtlas, 1)) {
      atlas_ = e->texture;
      atlasTaken_ = 1;
    }
  shown = 1;
  exists = 1;
}

// Sets which part of the panel answers the mouse. The last two insets are added by OwnMouseAnswer
// after the left and top edges have moved, so they change the width and height. At scale 1 the
// strip alone has its top at 134 and its bottom at 134 + 166 - 134 = 166.
void C_BattleStatus::PlaceSubParts() {
  const float s = Scale();
  if (IsSpecialPanel()) {
    std::fill(std::begin(hitInset), std::end(hitInset), 0.0f);
  } else if (showMain && showSkills) {
    std::fill(std::begin(hitInset), std::end(hitInset), 0.0f);
  } else if (showMain) {
    const float v[4] = {0, 0, 0, -32 * s};  // the strip below is not hit
    std::copy(v, v + 4, hitInset);
  } else if (showSkills) {
    const float v[4] = {0, 134 * s, 0, -134 * s};  // only the strip is hit
    std::copy(v, v + 4, hitInset);
  }
}

void C_BattleStatus::Rect(int q, float x0, float y0, float x1, float y1) {
  if (q < 0 || q >= quadCount || vertices.size() < static_cast<size_t>(quadCount) * 6) return;
  // The half pixel taken off keeps texels in line with pixels, as Direct3D 9 style screen vertices
  // need.
  const float s = Scale(), l = ScreenLeft() - 0.5f, t = ScreenTop() - 0.5f;
  const float X0 = l + x0 * s, Y0 = t + y0 * s, X1 = l + x1 * s, Y1 = t + y1 * s;
  gpu::ScreenVertex* v = &vertices[static_cast<size_t>(q) * 6];
  // Two triangles: top left, top right, bottom left, then bottom left, top right, bottom right. Uv
  // must keep the same order or the picture would be twisted.
  const float xs[6] = {X0, X1, X0, X0, X1, X1}, ys[6] = {Y0, Y0, Y1, Y1, Y0, Y1};
  for (int i = 0; i < 6; ++i) {
    v[i].x = xs[i];
    v[i].y = ys[i];
  }
}

void C_BattleStatus::Uv(int q, float u0, float v0, float u1, float v1) {
  if (q < 0 || q >= quadCount || vertices.size() < static_cast<size_t>(quadCount) * 6) return;
  gpu::ScreenVertex* v = &vertices[static_cast<size_t>(q) * 6];
  const float us[6] = {u0, u1, u0, u0, u1, u1}, vs[6] = {v0, v0, v1, v1, v0, v1};
  for (int i = 0; i < 6; ++i) {
    v[i].u = us[i];
    v[i].v = vs[i];
  }
}

void C_BattleStatus::Refresh() {
  if (IsSpecialPanel()) RefreshSpecial();
  else RefreshParty();
}

void C_BattleStatus::RefreshParty() {
  const float i = static_cast<float>(panelIndex);
  // The strip is drawn in three parts so that its two ends keep their width of 4 while the middle
  // stretches. Each panel has its own cell in the picture: panel 2 starts at 48 / 128.
  Rect(0, 4, 135, 162, 167);
  Uv(0, (24 * i + 4) / 128, 0.75f, (24 * i + 12) / 128, 0.875f);
  Rect(1, 0, 135, 4, 167);
  Uv(1, 24 * i / 128, 0.75f, (24 * i + 4) / 128, 0.875f);
  Rect(2, 162, 135, 166, 167);
  Uv(2, (24 * i + 12) / 128, 0.75f, (24 * i + 16) / 128, 0.875f);
  Rect(3, 11, -12, 139, 140);
  Uv(3, 0, 0, 1, 0.59375f);
  Rect(4, 67, 114, 163, 134);
  Uv(4, 0, 0.59375f, 0.75f, 0.671875f);
  Uv(5, 0, 0.6875f, 0.0625f, 0.7109375f);
  Uv(6, 0.125f, 0.6875f, 0.1875f, 0.7109375f);
  Rect(7, 92, -2, 172, 78);
  Rect(26, 11, -12, 139, 116);
  Uv(26, 0, 0, 1, 1);
  // Places run from right to left: k = 0 is the units at x 138, k = 1 the tens at 114. Quads 8 to
  // 16 hold life and 17 to 25 the points.
  for (int k = 0; k < 9; ++k) {
    Rect(8 + k, 138.0f - 24 * k, 73, 162.0f - 24 * k, 97);
    Rect(17 + k, 138.0f - 24 * k, 97, 162.0f - 24 * k, 121);
  }
  for (int k = 0; k < 5; ++k) Rect(27 + k, 10.0f + 16 * k, 0, 28.0f + 16 * k, 18);
  Rect(32, 10, 20, 28, 38);
  for (int k = 0; k < 2; ++k) Rect(33 + k, 10.0f + 16 * k, 40, 28.0f + 16 * k, 58);

  // An empty icon or digit shows nothing: a window on the texture's far corner.
  constexpr float kDigitCorner = 255.0f / 256, kOverlayCorner = 254.0f / 255;
  // Negative values count as 0, so a bar cannot run backwards and the digit code never meets a
  // minus sign.
  const int32_t life = unit ? std::max(unit->life, 0) : 0, points = unit ? std::max(unit->status.nowMP, 0) : 0;
  // A maximum of 0 (a unit without skill points) is an empty bar, not a division by zero.
  auto bar = [](int32_t value, int32_t maximum) {
    // 150 of 200 gives 86 * 150 / 200 = 64.5; a value above the maximum is held at the full 86.
    return maximum > 0 ? 86.0f * static_cast<float>(std::min(value, maximum)) / static_cast<float>(maximum) : 0.0f;
  };
  Rect(5, 72, 116, 72 + bar(life, unit ? unit->maxLife : 0), 122);
  Rect(6, 72, 125, 72 + bar(points, unit ? unit->status.maxMP : 0), 131);
  if (!unit) return;

  // Values 0 to 6 pick a cell from a grid three wide: 4 is column 1, row 1. 7 takes the whole
  // texture, and the rest use the empty corner.
  const int32_t a = unit->ailment;
  if (a >= 0 && a <= 6)
    Uv(7, 84.0f * (a % 3) / 255, 80.0f * (a / 3) / 255, (84.0f * (a % 3) + 84) / 255, (80.0f * (a / 3) + 80) / 255);
  else if (a == 7)
    Uv(7, 0, 0, 1, 1);
  else
    Uv(7, kOverlayCorner, kOverlayCorner, 1, 1);

  auto digits = [&](int first, int32_t value, float v0, float v1) {
    long long power = 1;
    for (int k = 0; k < 9; ++k, power *= 10) {
      // Hides leading zeros but keeps a lone 0. For 305 the powers 1, 10 and 100 pass and give 5,
      // 0 and 3 from the right, while 1000 does not.
      const bool shownDigit = value >= power || (k == 0 && value == 0);
      if (!shownDigit) {
        Uv(first + k, kDigitCorner, kDigitCorner, 1, 1);
        continue;
      }
      const float d = static_cast<float>(value / power % 10);
      Uv(first + k, 24 * d / 256, v0, (24 * d + 24) / 256, v1);
    }
  };
  digits(8, life, 0, 0.09375f);
  digits(17, points, 0.09375f, 0.1875f);

  int icon = 27;
  // Active buffs close up from the left, while n still picks the picture: with buffs 1 and 3
  // active, quads 27 and 28 show the cells at x 36 and 72.
  for (int n = 0; n < kUnitBuffs && n < 5; ++n)
    if (unit->buffs[n].active) {
      const float x = 18.0f * (n + 1);
      Uv(icon++, x / kAtlasSide, 256 / kAtlasSide, (x + 18) / kAtlasSide, 274 / kAtlasSide);
    }
  for (; icon < 32; ++icon) Uv(icon, 1, 1, 1, 1);
  float strengthX = -1;
  // The icon has three steps: 29 to 58, 59 to 97, and 98 upward. A lower value or another state
  // leaves strengthX at -1, which hides it.
  if (unit->stateKind == 6) {
    if (unit->stateValue >= 98) strengthX = 36;
    else if (unit->stateValue >= 59) strengthX = 18;
    else if (unit->stateValue >= 29) strengthX = 0;
  }
  if (strengthX >= 0) Uv(32, strengthX / kAtlasSide, 280 / kAtlasSide, (strengthX + 18) / kAtlasSide, 298 / kAtlasSide);
  else Uv(32, 1, 1, 1, 1);
  // These two close up in the same way, so a barrier without a guard cut takes the first place.
  const BuffSlot* guards[2] = {&unit->guardCut, &unit->barrier};
  icon = 33;
  for (int n = 0; n < 2; ++n)
    if (guards[n]->active) {
      const float x = 18.0f * n + 55;
      Uv(icon++, x / kAtlasSide, 280 / kAtlasSide, (x + 18) / kAtlasSide, 298 / kAtlasSide);
    }
  for (; icon < 35; ++icon) Uv(icon, 1, 1, 1, 1);

  // Draw comes through here each time, so the text is made again just when the pattern changes.
  // The pattern is remembered even if it has no name, which keeps the comparison quiet until the
  // next change.
  if (unit->actionPattern != shownTactic) {
    if (unit->actionPattern >= 0 && unit->actionPattern < 4) SetTactic(unit->actionPattern);
    shownTactic = unit->actionPattern;
  }
  for (int j = 0; j < 3; ++j) {
    // The buttons are layers of their own and do not move with the panel by themselves, so they
    // are placed again at each refresh.
    PlaceButton(skillButtons[j], 5.0f + 52 * j, 138, 52, 24);
    PlaceButton(buttonBacks[j], 5.0f + 52 * j, 138, 52, 24);
  }
  PlaceButton(actionButton, 7, 126, 50, 8);
}

void C_BattleStatus::RefreshSpecial() {
  Rect(0, 0, 0, 32, 32);
  Uv(0, 0, 0, 0.25f, 0.5f);
  Rect(1, 32, 0, 164, 32);
  Uv(1, 0.25f, 0, 0.3046875f, 0.5f);
  Rect(2, 164, 0, 222, 32);
  Uv(2, 0.375f, 0, 0.828125f, 0.5f);
  // The gauge is uncovered rather than squeezed, because the texture window grows with the bar: at
  // 50 the bar is 66.5 wide and u runs from 112.5 / 128 to 120.5 / 128.
  const float g = unit ? static_cast<float>(std::clamp(unit->status.feel, 0, 100)) : 0.0f;
  Rect(3, 32, 6, 32 + 1.33f * g, 25);
  Uv(3, 0.87890625f, 0.09375f, (112.5f + 0.16f * g) / 128, 0.40625f);
  const int32_t n = unit ? unit->status.specialStock : 0;
  Rect(4, 109, 6, 165, 26);
  // The picture changes at a stock of 3, which is what a special with two partners costs.
  if (n < 3) Uv(4, 0, 0.625f, 0.4375f, 0.9375f);
  else Uv(4, 0.4375f, 0.625f, 0.875f, 0.9375f);
  Rect(5, 0, -10, 64, 38);
  // The number sheet has four cells: a larger stock shows the last.
  const float cell = static_cast<float>(std::min(n, 4));
  // A stock of 2 takes the cell from 64 to 128 of 256. Below 1 the window sits on the empty
  // corner.
  if (n >= 1) Uv(5, (64 * cell - 64) / 256, 0.53125f, 64 * cell / 256, 0.71875f);
  else Uv(5, 255.0f / 256, 255.0f / 256, 1, 1);
  PlaceButton(skillButtons[0], 170, 5, 48, 22);
  PlaceButton(buttonBacks[0], 170, 5, 48, 22);
}

// Takes the button's top left corner within the panel and stores its centre, since that is what a
// page's position means. Both pages count from the middle of the screen, so no half screen is
// added.
void C_BattleStatus::PlaceButton(C_ButtonLayer* b, float x, float y, float w, float h) {
  if (!b) return;
  const float s = Scale();
  LayerPage* p = b->Front();
  p->x = GetLeft(0) + (x + w / 2) * s;
  p->y = GetTop(0) + (y + h / 2) * s;
}

void C_BattleStatus::SetTactic(int32_t pattern) { SetText(TacticName(pattern), 0); }

int C_BattleStatus::Tick() {
  if (IsSpecialPanel()) {
    if (showSpecialButton) TickSpecialButton();
  } else {
    if (showMain && actionButton) actionButton->Tick();
    if (showSkills) TickPartyButtons();
  }
  // The tactic's text is drawn again two frames after a device reset, once the text
  // target is back.
  if (tacticRefreshPending) {
    // The first pass just arms the refresh. Later passes wait until the text target exists, and
    // the flags stay set until then.
    if (!tacticRefreshArmed) {
      tacticRefreshArmed = 1;
    } else if (textTarget) {
      if (unit && unit->actionPattern >= 0 && unit->actionPattern < 4) SetTactic(unit->actionPattern);
      tacticRefreshPending = tacticRefreshArmed = 0;
    }
  }
  return C_WindowLayer::Update(0);
}

void C_BattleStatus::TickPartyButtons() {
  for (int j = 0; j < 3; ++j) {
    const int32_t s = unit ? unit->shortcuts[j] : -1;
    ShowButton(skillButtons[j], s >= 0);
    ShowButton(buttonBacks[j], s >= 0);
    const SkillRecord* r = OrdinarySkill(s);
    // A special on a skill button shows but never fires from there.
    EnableButton(skillButtons[j], r && unit && unit->status.nowMP >= r->mpCost);
    buttonBacks[j]->Tick();
    skillButtons[j]->Tick();
    slotSkill[j] = s;
    // The hover text is built again when the slot's skill changes, not on each tick. FindSkill is
    // used rather than OrdinarySkill, so that a special in the slot still gets its name.
    if (s != labelledSkill[j]) skillButtons[j]->SetPopupText(s >= 0 ? HoverText(FindSkill(s)).c_str() : "");
    labelledSkill[j] = s;
  }
}

void C_BattleStatus::TickSpecialButton() {
  const int32_t b = unit ? unit->setSpecial : -1;
  ShowButton(skillButtons[0], b >= 0);
  ShowButton(buttonBacks[0], b >= 0);
  // The battle decides whether the special can be used and is asked on each tick, so the button
  // follows its answer.
  EnableButton(skillButtons[0], b >= 0 && battle && battle->CanUseSpecial(b));
  buttonBacks[0]->Tick();
  skillButtons[0]->Tick();
  slotSkill[0] = b;
  if (b != labelledSkill[0]) {
    std::string t = b >= 0 ? HoverText(FindSkill(b)) : std::string();
    // For the female lead one character of the text is swapped. It happens in a copy, so the skill
    // record keeps its name.
    if (battle && battle->playerIsFemale) ReplaceAll(kWish, t, kHope);
    skillButtons[0]->SetPopupText(t.c_str());
  }
  labelledSkill[0] = b;
}

void C_BattleStatus::Show(int32_t fadeMs) {
  for (int j = 0; j < 3; ++j) {
    // Buttons of empty slots are shown here as well; the tick of their group hides them again.
    skillButtons[j]->Show(fadeMs);
    buttonBacks[j]->Show(fadeMs);
  }
  actionButton->Show(fadeMs);
  C_WindowLayer::Show(fadeMs);
}

void C_BattleStatus::Hide(int32_t fadeMs) {
  for (int j = 0; j < 3; ++j) {
    skillButtons[j]->Hide(fadeMs);
    buttonBacks[j]->Hide(fadeMs);
  }
  actionButton->Hide(fadeMs);
  // A negative time counts as 0, as the cast to unsigned would turn it into a very long fade.
  FadeAlpha(0, static_cast<uint32_t>(std::max(fadeMs, 0)), 0);
}

int C_BattleStatus::OwnMouseAnswer() {
  LayerPage* p = Front();
  // A hidden, disabled or fully faded panel lets the mouse through.
  if (!shown || !p->enabled || p->Alpha() == 0 || !mouseEnabled) return 0;
  const float l = GetLeft(0) + hitInset[0], t = GetTop(0) + hitInset[1];
  const float r = l + GetScaledWidth(0) + hitInset[2], b = t + GetScaledHeight(0) + hitInset[3];
  // The mouse position is compared with GetLeft and GetTop directly, so it has to be counted from
  // the middle of the screen too.
  const float mx = static_cast<float>(g_MouseX), my = static_cast<float>(g_MouseY);
  if (mx < l || mx >= r || my < t || my >= b) return 0;
  int answer = 0;
  if (clickable) {
    if (g_MouseEvents & (1u << 2)) answer |= kPanelClick;  // a left double click
    if (g_MouseEvents & kLeftDownBit) {
      answer |= 1;
      leftDragging = 1;
      // Keeps the distance from the page's position to the mouse, which lets a drag move the panel
      // without a jump.
      leftGrabX = g_MouseX - static_cast<int32_t>(p->x);
      leftGrabY = g_MouseY - static_cast<int32_t>(p->y);
    }
    if (g_MouseEvents & kLeftUpBit) {
      answer |= 2;
      leftDragging = 0;
    }
  }
  if (g_MouseEvents & kRightDownBit) {
    rightDragging = 1;
    answer += 1;
  }
  if (g_MouseEvents & kRightUpBit) rightDragging = 0;
  return answer;
}

// The buttons are asked before the panel, since they lie on it. When the unit has no life left its
// buttons are skipped, but the panel itself still answers.
int C_BattleStatus::HandleMouse(int pass) {
  if (!unit) return 0;
  if (IsSpecialPanel()) {
    const int32_t b = unit->setSpecial;
    if (unit->life > 0 && showSpecialButton) {
      const int r = ButtonAnswer(skillButtons[0]->HandleMouse(pass));
      if (r != 0) {
        // The conditions are tested again at the click. The answer is returned even if nothing
        // fires, so that the panel below does not take the same click.
        if ((r & kPanelClick) && unit->attackStep < 3 && battle && battle->CanUseSpecial(b)) battle->SelectSkill(b, unit);
        return r;
      }
    }
    return showGauge ? OwnMouseAnswer() : 0;
  }
  if (unit->life > 0) {
    int r = showMain ? ButtonAnswer(actionButton->HandleMouse(pass)) : 0;
    // The skill buttons get their turn if the action button gave no answer. A click ends the loop,
    // so one click chooses at most one skill.
    if (showSkills && r == 0)
      for (int j = 0; j < 3; ++j) {
        r = ButtonAnswer(skillButtons[j]->HandleMouse(pass));
        if (r & kPanelClick) {
          if (unit->life > 0 && unit->attackStep <= 2 && battle) battle->SelectSkillIfAble(unit->shortcuts[j], unit);
          break;
        }
      }
    if (r != 0) return r;
  }
  return showMain || showSkills ? OwnMouseAnswer() : 0;
}

void C_BattleStatus::DrawQuads(int first, int count, gpu::Texture* texture) {
  // The range is checked against quadCount, not against the array, so SetWindow must have sized
  // the array before.
  if (!g_Device || first < 0 || first + count > quadCount) return;
  g_Device->SetTexture(0, texture);
  g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, static_cast<uint32_t>(count) * 2,
                            &vertices[static_cast<size_t>(first) * 6], sizeof(gpu::ScreenVertex));
}

void C_BattleStatus::Draw() {
  if (!shown || !g_Device) return;
  LayerPage* page = Front();
  if (!page->enabled || page->Alpha() == 0) return;
  // Rebuilt before drawing, so that values, position and scale are the present ones.
  Refresh();
  const uint32_t alpha = page->Alpha();
  // The page's alpha goes into the vertices over white, which fades the textures without tinting
  // them: 128 gives 0x80FFFFFF.
  for (gpu::ScreenVertex& v : vertices) v.diffuse = alpha << 24 | 0x00FFFFFFu;
  gpu::Device* d = g_Device;
  d->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  d->SetRenderState(gpu::RenderState::SrcBlend, static_cast<uint32_t>(gpu::BlendMode::SrcAlpha));
  d->SetRenderState(gpu::RenderState::DestBlend, static_cast<uint32_t>(gpu::BlendMode::InvSrcAlpha));
  d->SetRenderState(gpu::RenderState::FogEnable, false);
  d->SetVertexFormat(gpu::Fvf::kScreen);
  // The battle's own textures: "bat_num.png", "but_status.png", "but_status2.png".
  auto texture = [this](int n) -> gpu::Texture* { return battle ? battle->uiTextures[n] : nullptr; };
  if (IsSpecialPanel()) {
    if (showGauge) {
      DrawQuads(0, 5, page->texture);
      DrawQuads(5, 1, texture(1));
    }
  } else {
    // The order of these calls is also the layering: the overlay in quad 26 covers the digits, and
    // the icons in 27 to 34 lie above it.
    if (showSkills) DrawQuads(0, 3, page->texture);
    if (showMain) {
      DrawQuads(3, 4, page->texture);
      DrawQuads(7, 1, texture(2));
      DrawQuads(8, 18, texture(1));
      if (unit && unit->holdState == 2) DrawQuads(26, 1, texture(3));
      DrawQuads(27, 8, atlas_);
    }
  }
  if (textTarget && showMain) DrawTextLayer(0);
  if (IsSpecialPanel()) {
    if (showSpecialButton) {
      buttonBacks[0]->Draw();
      skillButtons[0]->Draw();
    }
  } else {
    if (showSkills)
      for (int j = 0; j < 3; ++j) {
        // The back goes first so that the button lies on top of it.
        buttonBacks[j]->Draw();
        skillButtons[j]->Draw();
      }
    if (showMain) actionButton->Draw();
  }
}
