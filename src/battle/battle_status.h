// C_BattleStatus: one of the battle's four status panels at the bottom right of the
// screen. A party panel shows a member's portrait, life and skill points as bars and
// numbers, its ailment, its timed enhancements and guards, its tactic, and carries three
// skill buttons and an action button; the special panel shows the special gauge and the
// stock and carries the special button. The panel is a window layer whose pictures are a
// list of textured quads in screen space, refreshed from its unit every frame it draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/window_layer.h"
#include "platform/gpu/vertex_formats.h"

class C_AnimeChara;
class C_ButtonLayer;
class C_SceneGame_Dummy;

// The panel's mouse answer for a click on it that asks for the member's menu (a double
// click on the panel, a click on one of its buttons); 1 and 2 are the press and release.
constexpr int kPanelClick = 4;

class C_BattleStatus : public C_WindowLayer {
 public:
  static constexpr int kQuadCount = 35;

  C_BattleStatus();
  ~C_BattleStatus() override;

  int Tick() override;
  void Draw() override;
  int HandleMouse(int pass) override;
  // Rebuilds the quad list for the panel's type; the page becomes white and fully
  // transparent until the panel is shown. keepText 0 drops the text target.
  void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t clickable,
                 int32_t keepText) override;
  void Show(int32_t fadeMs) override;
  void Hide(int32_t fadeMs) override;

  // Ready for one unit: index 0..2 a party panel, -1 the special panel. kind chooses the
  // portrait (-1 the special panel's picture).
  void Setup(int32_t index, int32_t kind, C_AnimeChara* unit, C_SceneGame_Dummy* battle);
  // The mouse rectangle's insets from the show switches.
  void PlaceSubParts();
  // The quads from the unit and the panel's place (the draw runs it); the buttons placed.
  void Refresh();
  bool IsSpecialPanel() const { return panelIndex < 0; }
  // The panel's top-left corner in back-buffer pixels from the screen's top-left.
  float ScreenLeft();
  float ScreenTop();

  C_ButtonLayer* skillButtons[3] = {};
  C_ButtonLayer* buttonBacks[3] = {};
  C_ButtonLayer* actionButton = nullptr;
  int32_t slotSkill[3] = {-1, -1, -1};
  int32_t labelledSkill[3] = {-1, -1, -1};
  int32_t panelIndex = 0;
  C_AnimeChara* unit = nullptr;  // not owned
  int32_t quadCount = kQuadCount;
  int32_t shownTactic = -1;
  float hitInset[4] = {};
  uint8_t showMain = 1, showSkills = 1, showGauge = 1, showSpecialButton = 1;
  uint8_t tacticRefreshPending = 0, tacticRefreshArmed = 0;
  uint8_t clickable = 1;
  std::vector<gpu::ScreenVertex> vertices;  // quadCount x 6
  C_SceneGame_Dummy* battle = nullptr;      // not owned: what the buttons start

 private:
  void RefreshParty();
  void RefreshSpecial();
  void TickPartyButtons();
  void TickSpecialButton();
  void SetTactic(int32_t pattern);
  void PlaceButton(C_ButtonLayer* b, float x, float y, float w, float h);
  // The quad's rectangle in design pixels from the panel's corner, and its texture window.
  void Rect(int q, float x0, float y0, float x1, float y1);
  void Uv(int q, float u0, float v0, float u1, float v1);
  void DrawQuads(int first, int count, gpu::Texture* texture);
  int OwnMouseAnswer();
  gpu::Texture* atlas_ = nullptr;  // "al_fx.png", one reference of the cache's
  uint8_t atlasTaken_ = 0;
};

// A layer placed so that its bottom edge is margin design pixels above the screen's bottom
// edge, or its right edge margin design pixels left of the screen's right edge.
void SetLayerBottomMargin(C_BaseLayer* layer, float margin);
void SetLayerRightMargin(C_BaseLayer* layer, float margin);

// "警戒行動" and the other tactic names by action pattern 0..3, empty for any other.
const char* TacticName(int32_t pattern);
