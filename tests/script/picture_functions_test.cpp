// The picture script functions on a scene whose pictures are the real layers: every one a
// global that does nothing without its picture, the argument forms, the click event of a
// stand character, the plain-picture numbers, the background's sizes, the event picture's
// black background, and sizes asked of pictures without a size.
#include "script/picture_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "support/picture_scene.h"

namespace {

using pictest::PictureSceneTest;
using pictest::QuadSldt;

class PictureFunctionsTest : public PictureSceneTest {};

TEST_F(PictureFunctionsTest, FortyFiveFunctionsThatDoNothingWithoutTheirPictures) {
  int n = 0;
  for (const luaL_Reg* r = kPictureScriptFunctions; r->name; ++r, ++n) {
    lua_getglobal(L, r->name);
    EXPECT_TRUE(lua_isfunction(L, -1)) << r->name;
    lua_pop(L, 1);
  }
  EXPECT_EQ(n, 45);
  // A scene without slots, plain pictures or a background: nothing happens, nothing fails.
  const char* calls[] = {
      "ScReSizeBG(100, 100)", "ScDelPlainChara(0, 10)", "ScPutPlainChara(3, 1, 2)", "ScReSizePlainChara(0, 5, 5)",
      "ScUseUVPlainChara(0, 0, 0, 1, 1)", "ScMovePlainCharaAdd_ABS(0, 1, 2, 1, 1, 10)", "ScMoveSplinePlainCharaSet(0, 5)",
      "ScSetSolidChara(0, 'a.sldt', 0, 0, 0, 0)", "ScDelSolidChara(0, 1)", "ScShakeSolidChara(0, 1, 1, 0, 0.9, 100)",
      "ScSetAutoShakeParam(0, 6, 1, 0)", "ScSetSolidEvent('e.sldt', 0, 0, 0, 0)", "ScDelSolidEvent(5)",
      "ScShakeSolidEvent(1, 1, 0, 0.9, 10)", "ScSetSoildClickableFlag(1)", "ScReSizeSolidEvent(1, 2, 3)",
  };
  for (const char* call : calls) EXPECT_EQ(Lua(call), "ok") << call;
  EXPECT_EQ(Pictures().background, nullptr);
  EXPECT_EQ(Pictures().PlainPictureCount(), 0);
  // Arguments are read from the last: surplus leading ones are passed over, a missing one
  // is the script's error.
  EXPECT_EQ(Lua("ScInitSceneSolidChara('ignored', 2)"), "ok");
  EXPECT_EQ(Pictures().standCharCount, 2);
  EXPECT_NE(Lua("ScPutSolidChara(0, 1, 2)").find("error"), std::string::npos);
}

TEST_F(PictureFunctionsTest, SlotCountsAndTheEventPictureOfThem) {
  EXPECT_EQ(Lua("ScInitSceneSolidChara(2)"), "ok");
  ASSERT_NE(Pictures().solidEvent, nullptr);
  EXPECT_EQ(Pictures().solidEvent->parts.size(), 2u);
  EXPECT_EQ(Pictures().standList.size(), 2u);
  // Refused counts leave the slots and their event picture as they are.
  C_SolidEventLayer* event = Pictures().solidEvent;
  for (const char* call : {"ScInitSceneSolidChara(-1)", "ScInitSceneSolidChara(1e9)"}) {
    EXPECT_EQ(Lua(call), "ok") << call;
    EXPECT_EQ(Pictures().standCharCount, 2) << call;
    EXPECT_EQ(Pictures().solidEvent, event) << call;
  }
  // Slot numbers outside the slots do nothing.
  for (const char* call : {"ScSetSolidChara(2, 'st01.sldt', 0, 0, 0, 0)", "ScPutSolidChara(-1, 5, 5, 5)",
                           "ScSetAutoShakeParam(7, 6, 1, 0)"})
    EXPECT_EQ(Lua(call), "ok") << call;
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Slot(i).sldtName.empty());
    EXPECT_EQ(Slot(i).Front()->x, 0.0f);
  }
}

TEST_F(PictureFunctionsTest, TheSixArgumentFormMakesAStandCharacterClickable) {
  textest::WriteSolid("st01_000_0.png", 200, 400, 0xFF808080);
  ASSERT_EQ(Lua("ScInitSceneSolidChara(2)"), "ok");
  Pictures().solidEvent->active = 1;
  ASSERT_EQ(Lua("ScSetSolidChara(1, 'st01_000_0.sldt', 10, 20, 2, 0)"), "ok");
  EXPECT_EQ(Pictures().solidEvent->active, 0);  // stand characters replace an event picture
  EXPECT_EQ(Slot(1).eventStrings, std::vector<std::string>{kStandCharaClickTarget});
  EXPECT_EQ(Slot(1).owner, static_cast<LayerSceneHooks*>(scene.get()));
  EXPECT_FLOAT_EQ(Slot(1).Front()->x, 10 * kScale);
  EXPECT_FLOAT_EQ(Slot(1).Front()->z, 2 * kScale);
  // Nine arguments bring the overlay and no click event; seven or eight are an error.
  Slot(0).AddEventString("kept");
  ASSERT_EQ(Lua("ScSetSolidChara(0, 'st01_000_0.sldt', 0, 0, 0, 0, '2', 3, 4)"), "ok");
  EXPECT_EQ(Slot(0).eventStrings, std::vector<std::string>{"kept"});
  EXPECT_EQ(Slot(0).compositionKey, "2,3,4");
  for (const char* call : {"ScSetSolidChara(0, 'st01_000_0.sldt', 0, 0, 0, 0, '2')",
                           "ScSetSolidChara(0, 'st01_000_0.sldt', 0, 0, 0, 0, '2', 3)"})
    EXPECT_NE(Lua(call).find("error"), std::string::npos) << call;
  // The sway period is the period over 2 pi.
  ASSERT_EQ(Lua("ScSetAutoShakeParam(1, 6, 2, 0.5)"), "ok");
  EXPECT_NEAR(Slot(1).FrontMesh()->swayPeriod, 0.955f, 1e-3f);
  EXPECT_EQ(Slot(1).FrontMesh()->autoSway, 1);
  ASSERT_EQ(Lua("ScResetAutoShakeParam(1)"), "ok");
  EXPECT_EQ(Slot(1).FrontMesh()->autoSway, 0);
  // The switches of every slot.
  ASSERT_EQ(Lua("ScSetSoildClickableFlag(1) ScSetMouseOperate(1)"), "ok");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Slot(i).mouseEnabled + Slot(i).editMode, 2);
}

TEST_F(PictureFunctionsTest, PlainPictureNumbers) {
  textest::WriteSolid("p.png", 100, 50, 0xFFFFFFFF);
  for (int i = 0; i < 2; ++i) Pictures().AppendPlainPicture();
  // One new picture whatever the number: it becomes picture 2.
  ASSERT_EQ(Lua("ScSetPlainChara(5, 'p.png', 4, 8, 0)"), "ok");
  ASSERT_EQ(Pictures().PlainPictureCount(), 3);
  C_BaseCharaLayer* third = Pictures().PlainPicture(2);
  EXPECT_STREQ(third->Front()->name, "p.png");
  EXPECT_FLOAT_EQ(third->Front()->x, 4 * kScale);
  // A number of 0 or less names the first, one past the end none.
  ASSERT_EQ(Lua("ScPutPlainChara(-1, 10, 20) ScPutPlainChara(3, 99, 99)"), "ok");
  EXPECT_FLOAT_EQ(Pictures().PlainPicture(0)->Front()->x, 10 * kScale);
  EXPECT_FLOAT_EQ(Pictures().PlainPicture(0)->Front()->y, 20 * kScale);
  EXPECT_NE(third->Front()->x, 99 * kScale);
  ASSERT_EQ(Lua("ScReSizePlainChara(2, 200, 25) ScUseUVPlainChara(2, 0.1, 0.2, 0.5, 0.5)"), "ok");
  EXPECT_NEAR(third->Front()->scaleX, 2 * kScale, 1e-5f);
  EXPECT_NEAR(third->Front()->scaleY, 0.5f * kScale, 1e-5f);
  EXPECT_EQ(third->Front()->uvTransform, 1);
  EXPECT_FLOAT_EQ(third->Front()->uvOffsetV, 0.2f);
}

TEST_F(PictureFunctionsTest, TheBackgroundCrossFadesAndSizesItsSides) {
  textest::WriteSolid("bg_a.png", 800, 600, 0xFF000000);
  textest::WriteSolid("bg_b.png", 800, 600, 0xFF000000);
  ASSERT_EQ(Lua("ScSetBG('bg_a.png', -1, 300, 10, 20, 0, 100)"), "ok");
  C_BaseCharaLayer* bg = Pictures().background;
  ASSERT_NE(bg, nullptr);
  EXPECT_FLOAT_EQ(bg->Front()->scaleX, kScale);
  EXPECT_FLOAT_EQ(bg->Front()->scaleY, kScale / 2);
  EXPECT_FLOAT_EQ(bg->Front()->x, 10 * kScale);
  EXPECT_EQ(bg->Front()->Alpha(), 0u);  // fading in
  // The next background fades in over the old one, which stays opaque behind it.
  ASSERT_EQ(Lua("ScSetBG('bg_b.png', 400, -1, 0, 0, 0, 100)"), "ok");
  EXPECT_STREQ(bg->Front()->name, "bg_b.png");
  EXPECT_STREQ(bg->Back()->name, "bg_a.png");
  EXPECT_EQ(bg->Back()->Alpha(), 255u);
  EXPECT_FLOAT_EQ(bg->Front()->scaleX, kScale / 2);
  ASSERT_EQ(Lua("ScReSizeBG(1600, 300)"), "ok");
  EXPECT_FLOAT_EQ(bg->Front()->scaleX, 2 * kScale);
  EXPECT_FLOAT_EQ(bg->Front()->scaleY, kScale / 2);
}

TEST_F(PictureFunctionsTest, SizesOfPicturesWithoutASizeKeepTheScale) {
  Pictures().AppendPlainPicture();
  ASSERT_EQ(Lua("ScInitSceneSolidChara(1)"), "ok");
  Pictures().background = new C_BaseCharaLayer();
  for (C_BaseLayer* l : {static_cast<C_BaseLayer*>(Pictures().PlainPicture(0)), static_cast<C_BaseLayer*>(&Slot(0)),
                         static_cast<C_BaseLayer*>(Pictures().background)})
    l->Front()->scaleX = l->Front()->scaleY = 0.25f;
  ASSERT_EQ(Lua("ScReSizePlainChara(0, 100, 100) ScReSizeSolidChara(0, 100, 100) ScReSizeBG(100, 100)"), "ok");
  for (C_BaseLayer* l : {static_cast<C_BaseLayer*>(Pictures().PlainPicture(0)), static_cast<C_BaseLayer*>(&Slot(0)),
                         static_cast<C_BaseLayer*>(Pictures().background)}) {
    EXPECT_FLOAT_EQ(l->Front()->scaleX, 0.25f);
    EXPECT_FLOAT_EQ(l->Front()->scaleY, 0.25f);
  }
}

TEST_F(PictureFunctionsTest, AnEventPictureGoesOnABlackBackgroundOnce) {
  textest::WriteBytes("ev01.sldt", QuadSldt("ev01.png"));
  textest::WriteSolid("ev01.png", 64, 32, 0xFF204060);
  textest::WriteSolid("bg_black.jpg", 8, 8, 0xFF000000);
  textest::WriteSolid("town.png", 8, 8, 0xFF000000);
  ASSERT_EQ(Lua("ScSetBG('town.png', -1, -1, 0, 0, 0, 0)"), "ok");
  ASSERT_EQ(Lua("ScSetSolidEvent('ev01.sldt', 1, 2, 0, 0)"), "ok");  // no slots: nothing
  EXPECT_STREQ(Pictures().background->Front()->name, "town.png");
  ASSERT_EQ(Lua("ScInitSceneSolidChara(3)"), "ok");
  // The function's order: file, x, y, z, time.
  ASSERT_EQ(Lua("ScSetSolidEvent('ev01.sldt', 4, 6, 0, 200)"), "ok");
  C_BaseCharaLayer* bg = Pictures().background;
  EXPECT_STREQ(bg->Front()->name, "bg_black.jpg");
  EXPECT_FLOAT_EQ(bg->Front()->x, 1 * kScale);  // at design position 1, 1
  EXPECT_EQ(Pictures().solidEvent->active, 1);
  EXPECT_FLOAT_EQ(Slot(0).Front()->x, 4 * kScale);
  EXPECT_FLOAT_EQ(Slot(0).Front()->y, 6 * kScale);
  // Already black: the background is not set again.
  const LayerPage* black = bg->Front();
  ASSERT_EQ(Lua("ScSetSolidEvent('ev01.sldt', 0, 0, 0, 200)"), "ok");
  EXPECT_EQ(bg->Front(), black);
  ASSERT_EQ(Lua("ScSetAutoShakeParamEvent(600, 1, 0) ScShakeSolidEvent(1, 2, 0, 0.9, 100)"), "ok");
  EXPECT_EQ(Slot(0).FrontMesh()->autoSway, 1);
  ASSERT_EQ(Lua("ScResetAutoShakeParamEvent() ScDelSolidEvent(0)"), "ok");
  EXPECT_EQ(Slot(0).FrontMesh()->autoSway, 0);
  EXPECT_EQ(Slot(0).FrontMesh()->releasePending, 1);
}

}  // namespace
