// Running Lua data files from archives and loose files.
#include <lua.hpp>

#include "support/package_fixture.h"
#include "platform/text.h"

using namespace pkgtest;

namespace {

class LuaFileTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    L = luaL_newstate();
    luaL_openlibs(L);
  }
  void TearDown() override {
    lua_close(L);
    PackageTest::TearDown();
  }
  double Global(const char* name) {
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
  }
  lua_State* L = nullptr;
  TempDir dir;
};

}  // namespace

TEST_F(LuaFileTest, RunsPackagedAndLooseFiles) {
  ArchiveBuilder().Add("packed.lua", "g_Packed = 41 + 1").WriteTo(dir / "data.pkg");
  WriteBytes(dir / "scripts/loose.lua", "g_Loose = 7");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  lua_pushinteger(L, 99);  // something of the caller's already on the stack
  EXPECT_EQ(RunLuaFile(L, "packed.lua"), 0);
  EXPECT_EQ(RunLuaFile(L, "loose.lua"), 0);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(Global("g_Packed"), 42);
  EXPECT_EQ(Global("g_Loose"), 7);
}

TEST_F(LuaFileTest, FailuresReturnMinusOneReportAndLeaveTheStackAsItWas) {
  WriteBytes(dir / "syntax.lua", "g_x = = 1");
  WriteBytes(dir / "runtime.lua", "g_before = 1\nerror('stop here')\ng_after = 1");
  WriteBytes(dir / "table_error.lua", "error({})");
  ArchiveBuilder b;
  b.Add("broken_pkg.lua", "return (").Add("cut.lua", "g_cut = 1");
  b.entries[1].sizeOverride = 100000;  // runs past the end of the archive
  b.WriteTo(dir / "data.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  const std::string cannotOpen = *sys::Utf8ToCp932(" を開けませんでした。");
  // A file that cannot be had says so and why; one that was read and failed gives the
  // Lua message, which names the file and the line.
  struct Case {
    const char* name;
    std::string report;
  };
  const Case cases[] = {
      {"missing.lua", "missing.lua" + cannotOpen + " (no such file)\n"},
      {"syntax.lua", "syntax.lua: error: " + (dir / "syntax.lua") + ":1: unexpected symbol near '='\n"},
      {"runtime.lua", "runtime.lua: error: " + (dir / "runtime.lua") + ":2: stop here\n"},
      {"table_error.lua", "table_error.lua: error: (error object is not a string)\n"},
      {"broken_pkg.lua", "broken_pkg.lua: error: broken_pkg.lua:1: unexpected symbol near '<eof>'\n"},
      {"cut.lua", "cut.lua" + cannotOpen + " (the packaged data cannot be read)\n"},
      {"../outside.lua", "../outside.lua" + cannotOpen + " (refused (outside the game folder))\n"},
  };
  for (const Case& c : cases) {
    const char* name = c.name;
    debug.clear();
    lua_pushstring(L, "mine");
    EXPECT_EQ(RunLuaFile(L, name), -1) << name;
    ASSERT_EQ(lua_gettop(L), 1) << name;
    EXPECT_STREQ(lua_tostring(L, -1), "mine") << name;
    lua_pop(L, 1);
    ASSERT_FALSE(debug.empty()) << name;
    EXPECT_EQ(debug.back(), c.report);
  }
  EXPECT_EQ(Global("g_before"), 1);  // ran up to the error
  EXPECT_EQ(Global("g_after"), 0);
  EXPECT_EQ(Global("g_cut"), 0);
}

TEST_F(LuaFileTest, TheCallersLibrariesAreKept) {
  // A state whose caller took io away must not get it back from a loose file run.
  WriteBytes(dir / "check.lua", "g_ioGone = (io == nil) and 1 or 0");
  ArchiveBuilder().Add("check_pkg.lua", "g_ioGonePkg = (io == nil) and 1 or 0").WriteTo(dir / "data.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  lua_pushnil(L);
  lua_setglobal(L, "io");
  EXPECT_EQ(RunLuaFile(L, "check.lua"), 0);
  EXPECT_EQ(RunLuaFile(L, "check_pkg.lua"), 0);
  EXPECT_EQ(Global("g_ioGone"), 1);
  EXPECT_EQ(Global("g_ioGonePkg"), 1);
}
