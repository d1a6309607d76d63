// The game's whole script-function table: every name scripts may call is registered once,
// and reads its arguments from the end the scripts expect.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <string>

#include "app/game_prog.h"
#include "core/lua_state.h"
#include "script/event_main.h"
#include "script/script_functions.h"

namespace {

// How a function reads its arguments: counting back from the last one, from the first,
// none at all, every one given, or the first tested and the last five read.
enum Style { kLast, kFirst, kNone, kAll, kMixed };

struct Name {
  // Both the key in the registered tables and the Lua global that Probe calls, so the spelling has
  // to match exactly, odd spellings included.
  const char* name;
  // What Probe must find. Probe itself can only answer kFirst, kLast or kNone, so the test maps
  // kAll and kMixed onto one of those before comparing.
  Style style;
};

// The list the test compares with in both directions: a function added to or taken out of the
// game's tables needs the same change here, and the count of 244 in the test has to follow. The
// style is the order in which arguments are refused, not how many there are. Only
// ScSetEnemyInMemory is kAll and only ScMapJump is kMixed.
constexpr Name kNames[] = {
    {"ScSendMessage", kLast}, {"ScJumpURL", kLast}, {"ScSetFastIntVar", kLast}, {"ScGetFastIntVar", kLast},
    {"ScSetFastDblVar", kLast}, {"ScGetFastDblVar", kLast}, {"ScSetFastStrVar", kLast},
    {"ScGetFastStrVar", kLast}, {"ScSetFastSubStrVar", kLast}, {"ScGetFastSubStrVar", kLast},
    {"ScSetTempFlag", kLast}, {"ScGetTempFlagNum", kLast}, {"ScGetTempFlagStr", kLast},
    {"ScSetEventFlag", kLast}, {"ScSetEventFlagNotExist", kLast}, {"ScGetEventFlagNum", kLast},
    {"ScGetEventFlagStr", kLast}, {"ScSetSystemFlag", kLast}, {"ScSetSystemFlagNotExist", kLast},
    {"ScGetSystemFlagNum", kLast}, {"ScGetSystemFlagStr", kLast}, {"ScSetFlag", kLast},
    {"ScGetFlagNum", kLast}, {"ScGetFlagStr", kLast}, {"ScCreateArrayFlag", kLast},
    {"ScCulcNumberDigit", kFirst}, {"ScSetSaveName", kLast}, {"ScWaitClick", kNone}, {"ScWaitKey", kLast},
    {"ScWait", kLast}, {"ScFadeIn", kLast}, {"ScFadeOut", kLast}, {"ScEventJump", kLast},
    {"ScEventCall", kLast}, {"ScReturn", kNone}, {"ScLoop", kLast}, {"ScEndLoop", kNone},
    {"ScCompJump", kLast}, {"ScSetNextScene", kLast}, {"ScGetIsFadeExist", kNone}, {"ScSetBG", kLast},
    {"ScReSizeBG", kLast}, {"ScSetPlainChara", kLast}, {"ScDelPlainChara", kLast}, {"ScPutPlainChara", kLast},
    {"ScReSizePlainChara", kLast}, {"ScReScalePlainChara", kLast}, {"ScMovePlainCharaReset", kLast},
    {"ScMovePlainCharaAdd_REL", kLast}, {"ScMovePlainCharaAdd_ABS", kLast}, {"ScMovePlainCharaSet", kLast},
    {"ScMoveSplinePlainCharaReset", kLast}, {"ScMoveSplinePlainCharaAdd_REL", kLast},
    {"ScMoveSplinePlainCharaAdd_ABS", kLast}, {"ScMoveSplinePlainCharaSet", kLast},
    {"ScUseUVPlainChara", kLast}, {"ScNoUseUVPlainChara", kLast}, {"ScSetWindow", kFirst},
    {"ScSetTextAreaWindow", kLast}, {"ScSetFontWindow", kLast}, {"ScSetFontMargin", kLast},
    {"ScSetFontSpeedWindow", kLast}, {"ScOpenWindow", kLast}, {"ScCloseWindow", kLast},
    {"ScShowWindow", kLast}, {"ScSetTextWindow", kLast}, {"ScBindWindow", kLast}, {"ScResetBindWindow", kLast},
    {"ScSetPopupText", kFirst}, {"ScSetPopupTextSelButton", kFirst}, {"ScSetPickupData", kFirst},
    {"ScClearSelect", kLast}, {"ScAddSelect", kLast}, {"ScCommitSelect", kLast}, {"ScSelectActive", kLast},
    {"ScSelectNotActive", kLast}, {"ScSetSelectButtonLayout", kFirst}, {"ScSetSelectButtonParts", kFirst},
    {"ScAddSelectButtonsItem", kFirst}, {"ScGetSelectButtonLastNo", kFirst}, {"ScOpenHistory", kNone},
    {"ScCloseHistory", kNone}, {"ScAddClickCommand", kLast}, {"ScSetButtonEvent", kLast},
    {"ScWindowActive", kLast}, {"ScWindowNotActive", kLast}, {"ScClearTabStopButton", kNone},
    {"ScAddTabStopButton", kLast}, {"ScSetTabStopButtonKey", kLast}, {"ScSetSlideData", kLast},
    {"ScSetSlideColor", kLast}, {"ScGetSlideValue", kLast}, {"ScSetSlideValue", kLast},
    {"ScSetCheckButtonChecked", kLast}, {"ScGetCheckButtonChecked", kLast}, {"ScSetUVWindow", kLast},
    {"ScInitSceneSolidChara", kLast}, {"ScSetSolidChara", kLast}, {"ScDelSolidChara", kLast},
    {"ScChangeSolidChara", kLast}, {"ScPutSolidChara", kLast}, {"ScReSizeSolidChara", kLast},
    {"ScReScaleSolidChara", kLast}, {"ScMoveSolidCharaReset", kLast}, {"ScMoveSolidCharaAdd_REL", kLast},
    {"ScMoveSolidCharaAdd_ABS", kLast}, {"ScMoveSolidCharaSet", kLast}, {"ScMoveSplineSolidCharaReset", kLast},
    {"ScMoveSplineSolidCharaAdd_REL", kLast}, {"ScMoveSplineSolidCharaAdd_ABS", kLast},
    {"ScMoveSplineSolidCharaSet", kLast}, {"ScSetAutoShakeParam", kLast}, {"ScResetAutoShakeParam", kLast},
    {"ScSetMouseOperate", kLast}, {"ScSetSoildClickableFlag", kLast}, {"ScShakeSolidChara", kLast},
    {"ScSetSolidEvent", kLast}, {"ScDelSolidEvent", kLast}, {"ScChangeSolidEvent", kNone},
    {"ScReSizeSolidEvent", kNone}, {"ScReScaleSolidEvent", kNone}, {"ScShakeSolidEvent", kLast},
    {"ScSetAutoShakeParamEvent", kLast}, {"ScResetAutoShakeParamEvent", kNone}, {"ScPlayBGM", kLast},
    {"ScStopBGM", kLast}, {"ScVolumeBGM", kLast}, {"ScCrossFadeBGM", kLast}, {"ScPlaySE", kLast},
    {"ScStopSE", kLast}, {"ScStopAllSE", kNone}, {"ScVolumeSE", kLast}, {"ScDebugString", kLast},
    {"ScDebugMessageBox", kLast}, {"ScResetSubquestFlag", kNone}, {"ScGetYear", kFirst},
    {"ScGetMonth", kFirst}, {"ScGetDay", kFirst}, {"ScGetYoubi", kFirst}, {"ScGetNowYear", kNone},
    {"ScGetNowMonth", kNone}, {"ScGetNowDay", kNone}, {"ScGetNowYoubi", kNone}, {"ScGetNowYoubiStr", kNone},
    {"ScGetPeriodFromDate", kFirst}, {"ScSetDate", kFirst}, {"ScSetDateNo", kFirst}, {"ScPrevDay", kFirst},
    {"ScCheckDay", kFirst}, {"ScChangeTime", kFirst}, {"ScGetPlaceNo", kNone}, {"ScSetPlaceNo", kFirst},
    {"ScUpdateCharaPlaceTodayData", kNone}, {"ScUpdateCharaPlaceSelDayData", kFirst},
    {"ScGetStayCharaNoInPlace", kFirst}, {"ScSetCharaPlace", kFirst}, {"ScGetPictureGroupCount", kNone},
    {"ScGetPicturePartCountInGroup", kFirst}, {"ScGetPictureAlreadyCountInGroup", kFirst},
    {"ScGetPictureFileName", kFirst}, {"ScGetPictureAlreadyFileName", kFirst},
    {"ScGetPictureThumbFileName", kFirst}, {"ScGetPictureFlagName", kFirst}, {"ScLearnSkill", kFirst},
    {"ScIsLearnedSkill", kFirst}, {"ScGetSkillName", kFirst}, {"ScGetLearnedSkillCount", kFirst},
    {"ScGetSkillNameFromLearnedNo", kFirst}, {"ScGetLearnSkillUseMP", kFirst},
    {"ScGetLearnSkillLearnCost", kFirst}, {"ScCompelAllyLevelUp", kFirst}, {"ScInitAllyStatus", kNone},
    {"ScMapJump", kMixed}, {"ScSetMapMaxEnemyCount", kFirst}, {"ScGetGameWorldTime", kNone},
    {"ScSetMapTimeLimit", kFirst}, {"ScCheckAllEnemyDestroy", kNone}, {"ScCheckAllAllyEnableCombat", kNone},
    {"ScCheckBrokenObjCount", kNone}, {"ScCheckIsDeadChara", kFirst}, {"ScSetEnemyInMemory", kAll},
    {"ScSetEnemy", kFirst}, {"ScSetAlly", kFirst}, {"ScSetObject", kFirst}, {"ScSetEffectObject", kFirst},
    {"ScDeleteEffectObject", kFirst}, {"ScSetGenerator2D", kFirst}, {"ScSetGeneratorItem", kFirst},
    {"ScAddTriggerCharaToGenerator", kFirst}, {"ScAddTriggerAllyToGenerator", kFirst},
    {"ScAddTriggerEnemyToGenerator", kFirst}, {"ScDeleteTriggerToGenerator", kFirst},
    {"ScRemoveGenerator", kFirst}, {"ScSetGeneratorItemMaxLimit", kFirst},
    {"ScSetGeneratorItemEnemyLevel", kFirst}, {"ScSetGeneratorItemActionPattern", kFirst},
    {"ScSetGeneratorItemSubActionPattern", kFirst}, {"ScSetGeneratorItemTargetChara", kFirst},
    {"ScBindGeneratorToChara", kFirst}, {"ScMoveCameraChara", kFirst}, {"ScSetMapBoss", kFirst},
    {"ScSetMapTarget", kFirst}, {"ScSetActionPattarn", kFirst}, {"ScSetSubActionPattarn", kFirst},
    {"ScSetTargetChara", kFirst}, {"ScSetTargetGenerator", kFirst}, {"ScResetCharaTargetPos", kFirst},
    {"ScAddCharaTargetPos", kFirst}, {"ScInitCharaTargetPos", kFirst}, {"ScGetCallCharaID", kNone},
    {"ScRecoverLife", kFirst}, {"ScGetPlayerLevel", kNone}, {"ScGetAllyPartyLevel", kNone},
    {"ScGetNextStatusCharaNo", kFirst}, {"ScGetNextStatusCharaNo2D", kFirst},
    {"ScPlayBattleStartVoice", kNone}, {"ScCheckStatusLimitAll", kNone}, {"ScResetAllyStatus", kNone},
    {"ScSetAutoSkillUseRate", kFirst}, {"ScSetAutoSkillUseFrequency", kFirst},
    {"ScSetAutoSkillHelpTargetChara", kFirst}, {"ScSetAutoSkillAttackSkillNo", kFirst},
    {"ScSetAutoSkillMultiAttackSkillNo", kFirst}, {"ScSetAutoSkillRecoverSkillNo", kFirst},
    {"ScSetAutoSkillMultiRecoverSkillNo", kFirst}, {"ScSetAutoSkillRecStateSkillNo", kFirst},
    {"ScSetAutoSkillMultiRecStateSkillNo", kFirst}, {"ScSetAutoSkillAssistSkillNo", kFirst},
    {"ScSetAutoSkillOtherSkillNo", kFirst}, {"ScSetAutoSkillUseRateGen", kFirst},
    {"ScSetAutoSkillUseFrequencyGen", kFirst}, {"ScSetAutoSkillHelpTargetCharaGen", kFirst},
    {"ScSetAutoSkillAttackSkillNoGen", kFirst}, {"ScSetAutoSkillMultiAttackSkillNoGen", kFirst},
    {"ScSetAutoSkillRecoverSkillNoGen", kFirst}, {"ScSetAutoSkillMultiRecoverSkillNoGen", kFirst},
    {"ScSetAutoSkillRecStateSkillNoGen", kFirst}, {"ScSetAutoSkillMultiRecStateSkillNoGen", kFirst},
    {"ScSetAutoSkillAssistSkillNoGen", kFirst}, {"ScSetAutoSkillOtherSkillNoGen", kFirst},
    {"ScMapInitRandom", kNone}, {"ScMapDestroyRandom", kNone}, {"ScMapExecuteRandom", kNone},
    {"ScGetLastPartyCount", kNone},
};

// What a call with a row of tables (a value no script function takes) shows of the
// function's reading: a function that reads from the first refuses argument 1, one that
// reads from the last refuses a later one, one that takes none refuses nothing.
Style Probe(lua_State* L, const char* name) {
  // Has to be larger than the number of arguments a function reading from the end takes. Such a
  // function with five arguments starts at 16 - 5 + 1 = 12 and so refuses argument 12; with just
  // five tables it would refuse argument 1 and look like kFirst.
  constexpr int kTables = 16;
  // An unknown name pushes nil here. The call then fails without a "bad argument" text and the
  // answer is kNone, so the caller has to make sure first that the name is a function.
  lua_getglobal(L, name);
  for (int i = 0; i < kTables; ++i) lua_newtable(L);
  // The call takes the function and its 16 tables off the stack whether it succeeds or not. With
  // no results asked for, success leaves nothing behind, and failure leaves one error value.
  if (lua_pcall(L, kTables, 0, 0) == 0) return kNone;
  // lua_tostring gives null for an error value that is neither text nor number, and a std::string
  // must not be built from null. The text is copied before the pop, because Lua may free its own
  // string once it is off the stack.
  std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  const size_t at = error.find("bad argument #");
  // A function that failed for some other reason has refused no argument, so it counts as kNone as
  // well.
  if (at == std::string::npos) return kNone;
  // The searched text is 14 characters long, so the number starts at that offset. From "bad
  // argument #12 to ..." stoi reads 12 and stops at the space, which gives kLast; only a 1 gives
  // kFirst.
  return std::stoi(error.substr(at + 14)) == 1 ? kFirst : kLast;
}

// Works in two passes. The first counts the names in the registered tables and checks them against
// kNames. The second goes through kNames, looks each name up as a Lua global and calls it through
// Probe, so a name that stands in a table but never reached the Lua state is found too.
TEST(ScriptFunctionNames, EveryNameIsRegisteredOnceAndReadsItsArgumentsAsScriptsExpect) {
  lua_State* L = NewScriptLuaState();
  // Leaves the test before g_EventMain is changed, so there is nothing to put back at this point.
  ASSERT_NE(L, nullptr);
  RegisterGameScriptFunctions(L);
  // No engine and no scene: every function must cope with neither.
  C_EventMain* engine = g_EventMain;
  // The checks from here to the end are EXPECT and ADD_FAILURE, which carry on after a failure. An
  // ASSERT would return early, leave the pointer null for later tests and skip lua_close.
  g_EventMain = nullptr;

  std::map<std::string, int> registered;
  // One map counts over all tables together, so a name standing in two different tables reaches 2
  // just like one standing twice in the same table. Each list ends with an entry whose name is
  // null.
  for (const luaL_Reg* list : ScriptFunctionTables())
    for (const luaL_Reg* r = list; r->name; ++r) ++registered[r->name];
  std::map<std::string, int> expected;
  for (const Name& n : kNames) ++expected[n.name];
  // The map keeps each name once, so a line entered twice in kNames does not raise the size. This
  // catches a repeated or lost line in the list itself.
  EXPECT_EQ(expected.size(), 244u);
  // First direction: what the game registers must be on the list. Looking up with count() leaves
  // the expected map unchanged, where operator[] would add the unknown name to it.
  for (const auto& [name, count] : registered) {
    EXPECT_EQ(count, 1) << name << " is registered more than once";
    EXPECT_TRUE(expected.count(name)) << name << " is no script function of the game";
  }

  for (const Name& n : kNames) {
    // Second direction: what is on the list must be registered. For a missing name operator[] adds
    // an entry with 0, which fails the comparison; the loop over this map is already finished, so
    // the addition disturbs nothing.
    EXPECT_EQ(registered[n.name], 1) << n.name;
    lua_getglobal(L, n.name);
    // Asks the Lua state rather than the tables. The value is popped straight after the test, so
    // the stack does not grow over the 244 rounds.
    const bool isFunction = lua_iscfunction(L, -1);
    lua_pop(L, 1);
    if (!isFunction) {
      ADD_FAILURE() << n.name << " is not registered";
      // Without this, Probe would call nil and answer kNone, and a missing function listed as
      // kNone would pass.
      continue;
    }
    // "all" tests the first argument before any other. "mixed" tests the first for a
    // name; a row of tables is none, so the last five are read and the fifth from the
    // end is refused.
    const Style want = n.style == kAll ? kFirst : n.style == kMixed ? kLast : n.style;
    // The call is a real one. A function that takes no arguments refuses nothing and runs its
    // whole body, with g_EventMain null.
    EXPECT_EQ(Probe(L, n.name), want) << n.name;
  }
  // Later tests in the same process find the engine pointer as it was before.
  g_EventMain = engine;
  lua_close(L);
}

}  // namespace
