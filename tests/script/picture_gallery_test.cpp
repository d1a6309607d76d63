/*
 * Checks how a flat list of picture names becomes numbered groups, how system flags mark pictures
 * as seen, and how both are read back from C++ and from Lua. Each test builds a gallery of its own
 * with Build. Where seen marks matter it then fills a ScriptFlags and calls UpdatePictureSeen, and
 * asks for counts and seen entries after that. The script test also hands its gallery to the
 * script functions through SetScriptFunctionGallery, a link that it has to undo before it ends.
 */
#include "script/picture_gallery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/flag_store.h"
#include "core/lua_state.h"

namespace {
// Reduces the groups to bare names so that one comparison covers a whole result. A group without
// pictures would appear as an empty inner list and fail the separator rows.
std::vector<std::vector<std::string>> Names(const PictureGallery& g) {
  std::vector<std::vector<std::string>> out;
  for (const CgGroup& group : g.Groups()) {
    out.emplace_back();
    for (const CgEntry& e : group) out.back().push_back(e.name);
  }
  return out;
}
using Groups = std::vector<std::vector<std::string>>;
}  // namespace

TEST(PictureGallery, GroupsFromTheList) {
  struct Case { const char* what; std::vector<std::string> list; Groups want; };
  // Names open groups, separators do not: leading, doubled and trailing separators leave no empty
  // group. A separator may also have text in front, as "-----/////" shows.
  const Case cases[] = {
      {"separators around and doubled", {"/////", "ev01a", "ev01b", "/////", "-----/////", "ev02a", "/////"},
       {{"ev01a", "ev01b"}, {"ev02a"}}},
      {"no separators", {"a", "b"}, {{"a", "b"}}},
      {"only separators", {"/////", "/////"}, {}},
      {"empty", {}, {}},
      // Cut, the name would never meet its seen mark nor the picture shown.
      {"long names are kept whole", {"abcdefghijklmno"}, {{"abcdefghijklmno"}}},
  };
  for (const auto& c : cases) {
    PictureGallery g;
    g.Build(c.list);
    EXPECT_EQ(Names(g), c.want) << c.what;
  }
  PictureGallery g;
  g.Build({"a", "b", "/////", "c"});
  // The overall number counts pictures through all groups and passes over separators: a is 0, b is
  // 1 and c is 2, although c is the first of its own group.
  const CgEntry* c = g.Entry(1, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->group, 1);
  EXPECT_EQ(c->index, 0);
  EXPECT_EQ(c->overall, 2);
}

TEST(PictureGallery, ReadsTheListFromADataState) {
  lua_State* L = NewDataLuaState();
  ASSERT_EQ(luaL_dostring(L, "g_EventCG_List = { 'ev01a', '/////', 'ev02a', 'ev02b' }"), 0);
  std::vector<std::string> values;
  EXPECT_TRUE(PictureGallery::ReadList(L, values));
  EXPECT_EQ(values, (std::vector<std::string>{"ev01a", "/////", "ev02a", "ev02b"}));
  // The vector still holds four names from the read before, so this also shows that a failed read
  // empties it.
  ASSERT_EQ(luaL_dostring(L, "g_EventCG_List = 5"), 0);
  EXPECT_FALSE(PictureGallery::ReadList(L, values));
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(lua_gettop(L), 0);
  lua_close(L);
}

TEST(PictureGallery, SeenMarksAndLookups) {
  PictureGallery g;
  g.Build({"ev01a", "ev01b", "ev01c", "/////", "ev02a"});
  ScriptFlags flags;
  flags.SetSystemFlagNum("S_PicShow_ev01b", 1);
  flags.SetSystemFlagNum("S_PicShow_ev01c", 0.5);  // not above 0.5: not seen
  // A mark stored as text counts as well; group 1 has its one seen picture through this flag.
  flags.SetSystemFlagStr("S_PicShow_ev02a", "1");
  g.UpdatePictureSeen(flags);
  EXPECT_EQ(g.SeenCount(0), 1);
  EXPECT_EQ(g.SeenCount(1), 1);
  EXPECT_EQ(g.SeenCount(5), 0);
  // Seen lookups number the seen pictures alone: index 0 is ev01b, the second picture of its
  // group, and index 1 finds nothing.
  ASSERT_NE(g.SeenEntry(0, 0), nullptr);
  EXPECT_EQ(g.SeenEntry(0, 0)->name, "ev01b");
  EXPECT_EQ(g.SeenEntry(0, 1), nullptr);
  EXPECT_EQ(g.GetPictureFlagName(0, 2), "S_PicShow_ev01c");
  EXPECT_EQ(g.GetPictureFlagName(0, 99), "");
  EXPECT_EQ(g.ThumbFileName(0), "ev01_thumb.jpg");
  EXPECT_EQ(g.ThumbFileName(2), "");
  EXPECT_EQ(g.GetAlreadyPicture(0, 0), -1);

  // Folders, with either slash, and the extension do not count, but the rest must be a whole name:
  // "ev01" does not find ev01a, and 26 letters in front of ev01b without a slash spoil the match.
  struct Case { std::string file; bool found; int group, index; };
  const Case cases[] = {
      {"ev02a.sldt", true, 1, 0},
      {"ev01c", true, 0, 2},
      {"ev01", false, 0, 0},
      {std::string(40, 'x') + "/ev01b.png", true, 0, 1},  // found from a long path
      {"event\\ev02a.sldt", true, 1, 0},
      {std::string(26, 'x') + "ev01b.png", false, 0, 0},
      {std::string(40, 'x') + "ev01b.sldt.bak.old.x.y.z.w.v.u", false, 0, 0},
  };
  for (const auto& c : cases) {
    int group = -1, index = -1;
    EXPECT_EQ(g.FindPicture(c.file, group, index), c.found) << c.file;
    if (c.found) {
      EXPECT_EQ(group, c.group) << c.file;
      EXPECT_EQ(index, c.index) << c.file;
    }
  }
}

TEST(PictureGallery, ScriptFunctions) {
  PictureGallery g;
  g.Build({"ev01a", "ev01b", "ev01c", "/////", "ev02a"});
  ScriptFlags flags;
  flags.SetSystemFlagNum("S_PicShow_ev01c", 1);
  g.UpdatePictureSeen(flags);
  SetScriptFunctionGallery(&g);
  lua_State* L = NewScriptLuaState();
  RegisterGalleryScriptFunctions(L);
  struct Case { const char* code; const char* want; };
  const Case cases[] = {
      {"return ScGetPictureGroupCount()", "2"},
      {"return ScGetPicturePartCountInGroup(0)", "3"},
      {"return ScGetPicturePartCountInGroup(7)", "0"},
      {"return ScGetPictureAlreadyCountInGroup(0)", "1"},
      {"return ScGetPictureFlagName(1, 0)", "S_PicShow_ev02a"},
      {"return ScGetPictureFlagName(0, 99)", ""},
      {"return ScGetPictureFileName(0, 1)", "ev01b.sldt"},
      {"return tostring(ScGetPictureFileName(0, 99))", "nil"},
      {"return ScGetPictureAlreadyFileName(0, 0)", "ev01c.sldt"},
      {"return ScGetPictureAlreadyFileName(0, 1)", ""},
      {"return ScGetPictureThumbFileName(0)", "ev01_thumb.jpg"},
      {"return ScGetPictureThumbFileName(-1)", ""},
      {"return select('#', pcall(ScGetPictureFlagName, 0))", "2"},  // missing index: a script error
  };
  for (const auto& c : cases) {
    ASSERT_EQ(luaL_loadstring(L, c.code), 0) << c.code;
    // Each chunk leaves one result, and lua_tostring turns a number into text, so counts and names
    // fit one table. It gives null for nil, which is why that row calls tostring in Lua.
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << c.code << ": " << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), c.want) << c.code;
    lua_pop(L, 1);
  }
  lua_close(L);
  // The gallery is a local of this test, so the script functions must not keep its address.
  SetScriptFunctionGallery(nullptr);
}

// A name past the 11 bytes older data allow still meets its seen mark and the picture a
// script shows.
TEST(PictureGallery, ALongNameMeetsItsSeenMarkAndItsPicture) {
  PictureGallery g;
  // The name has 16 letters. Cut to 11 it would be "ev_longpict", which matches neither the flag
  // nor the file below.
  g.Build({"ev_longpicture01"});
  ScriptFlags flags;
  flags.SetSystemFlagNum("S_PicShow_ev_longpicture01", 1);
  g.UpdatePictureSeen(flags);
  EXPECT_EQ(g.SeenCount(0), 1);
  EXPECT_EQ(g.GetPictureFlagName(0, 0), "S_PicShow_ev_longpicture01");
  int group = -1, index = -1;
  EXPECT_TRUE(g.FindPicture("ev_longpicture01.sldt", group, index));
}
