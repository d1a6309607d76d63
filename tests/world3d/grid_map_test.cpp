// The grid battle map: the built-in layouts, the Lua and text readers of map data (on the
// map data's own examples and on cut, oversized and list-less files) and the placement of
// its props.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "world3d/grid_map_fixture.h"

namespace {

using GridMapTest = maptest::GridMapTest;

int Count(const std::vector<int32_t>& v, int32_t value) { return static_cast<int>(std::count(v.begin(), v.end(), value)); }

// 927 blocked and 673 free cells add up to 1600, the whole 40 x 40 grid, so the two counts
// together also prove that no cell holds a value other than 0 or 1.
TEST_F(GridMapTest, TheHandMadeMapsLayoutIsFortyByFortyWith927Blocked) {
  C_MapPty m;
  m.BuildLayoutGrid(3);
  ASSERT_EQ(m.GetLayoutSize()[0], 40);
  ASSERT_EQ(m.GetLayoutSize()[1], 40);
  EXPECT_EQ(Count(m.layoutCells, 1), 927);
  EXPECT_EQ(Count(m.layoutCells, 0), 673);
  // The first and last rows are solid wall. Cells lie row after row, so the last row starts at 39
  // * 40 = 1560.
  for (int c = 0; c < 40; ++c) {
    EXPECT_EQ(m.GetLayoutCells()[c], 1);
    EXPECT_EQ(m.GetLayoutCells()[39 * 40 + c], 1);
  }
}

TEST_F(GridMapTest, WithoutMapDataTheBuiltInFloorHasATreeInEveryWall) {
  C_MapSimplePty m;
  m.BuildLayoutGrid(0);
  ASSERT_EQ(m.gridWidth, 20);
  ASSERT_EQ(m.gridHeight, 20);
  EXPECT_EQ(m.layoutCells, m.wallGrid);
  // The object grid holds indices into placements. Being a copy of the wall grid, it makes a
  // wall's 1 also mean "placement 1", and a free cell's 0 mean placement 0, which is null.
  EXPECT_EQ(m.objectGrid, m.wallGrid);
  EXPECT_EQ(m.wallGrid[0], 1);
  // Index is row * width + column: this is row 2, column 2, and the next check is row 10, column
  // 18.
  EXPECT_EQ(m.wallGrid[2 * 20 + 2], 0);
  EXPECT_EQ(m.wallGrid[10 * 20 + 18], 0);  // the gap on the right
  ASSERT_EQ(m.placements.size(), 100u);
  for (size_t k = 0; k < m.placements.size(); ++k) EXPECT_EQ(m.placements[k] != nullptr, k == 1) << k;
  EXPECT_STREQ(m.placements[1]->modelName, "tree01.x");
  EXPECT_EQ(m.PlacementAt(0, 0), m.placements[1]);
  EXPECT_EQ(m.PlacementAt(2, 2), nullptr);
}

// The list opens with an empty name, which takes index 0 so that a 0 in the object grid means no
// prop. After it come records of nine values: the model name and eight numbers. The two records
// differ in the sixth number, the flip on x, and in the last, which is an angle in degrees or -1
// for the rotation mode that depends on the cell.
const char kLuaMap[] =
    "GridCount_Width = 10\nGridCount_Height = 8\nGridSize_Width = 2.0\nGridSize_Height = 2.0\n"
    "PlacementObjectName = { \"\", \"tree01.x\", 1, 1, 1, 1, 1, 0, 0, 30,\n"
    "  \"tree01.x\", 1, 1, 1, 1, 1, 1, 0, -1 }\n";

// Puts the value in cell 0 and zeros elsewhere, so a reader that shifts or repeats cells shows up
// in the counts. The comma after the last value is legal in a Lua table.
std::string LuaGrid(const char* name, int cells, int value) {
  std::string s = std::string(name) + " = {";
  for (int i = 0; i < cells; ++i) s += std::to_string(i == 0 ? value : 0) + ",";
  return s + "}\n";
}

TEST_F(GridMapTest, LuaMapDataGivesPropsGridsAndBounds) {
  // 80 values fill the 10 x 8 grid exactly.
  C_MapSimplePty& m = MapReading("m.lua", std::string(kLuaMap) + LuaGrid("AtariData", 80, 1) + LuaGrid("ObjectData", 80, 2));
  m.LoadLayoutLua();
  ASSERT_EQ(m.gridWidth, 10);
  ASSERT_EQ(m.gridHeight, 8);
  EXPECT_FLOAT_EQ(m.cellWidth, 2.0f);
  ASSERT_EQ(m.placements.size(), 3u);
  EXPECT_EQ(m.placements[0], nullptr);
  C_OtherChara* tree = m.placements[1];
  ASSERT_NE(tree, nullptr);
  EXPECT_STREQ(tree->modelName, "tree01.x");
  EXPECT_FLOAT_EQ(tree->footprintWidth, 1.0f);
  EXPECT_FLOAT_EQ(tree->footprintDepth, 1.0f);
  EXPECT_EQ(tree->rotationMode, 0);
  // The record's 30 degrees, in radians.
  EXPECT_FLOAT_EQ(tree->rotation.y, 0.5235988f);
  EXPECT_EQ(m.placements[2]->rotationMode, -1);
  EXPECT_FLOAT_EQ(m.placements[2]->footprintWidth, -1.0f);  // flipped on x
  EXPECT_EQ(m.wallGrid[0], 1);
  EXPECT_EQ(m.layoutCells[0], 1);
  EXPECT_EQ(Count(m.wallGrid, 1), 1);
  EXPECT_EQ(m.objectGrid[0], 2);
  // The bounds are centred on the origin: 10 cells of 2.0 span 20, so x runs from -10 to 10, and 8
  // cells of 2.0 span 16, so z runs from -8 to 8.
  EXPECT_FLOAT_EQ(m.minimum.x, -10.0f);
  EXPECT_FLOAT_EQ(m.minimum.z, -8.0f);
  EXPECT_FLOAT_EQ(m.maximum.x, 10.0f);
  EXPECT_FLOAT_EQ(m.maximum.z, 8.0f);
  EXPECT_FLOAT_EQ(m.size.y, 1.0f);
}

TEST_F(GridMapTest, PropsStandAtTheirCellCornerShiftedByHalfTheirFootprint) {
  // The 2 x 2 grid of unit cells spans -1 to 1 on both axes, and rows run towards negative z. Cell
  // (0, 0) has its corner at (-1, 1), and half of the 1 x 1 footprint moves the prop to (-0.5,
  // 0.5). For (1, 1) the corner is (0, 0), and the flipped width of -1 moves it to x = -0.5
  // instead of 0.5.
  C_MapSimplePty& m = MapReading("m.lua", "GridCount_Width = 2 GridCount_Height = 2 GridSize_Width = 1.0 "
                                          "GridSize_Height = 1.0 PlacementObjectName = { '', 'a.x', 1, 1, 1, 1, 1, 0, 0, -1,"
                                          " 'b.x', 1, 1, 1, 1, 1, 1, 0, 0 } ObjectData = { 1, 1, 1, 2 }");
  m.LoadLayoutLua();
  struct Case {
    int32_t column, row;
    float x, z, angle;
  };
  // Rotation mode -1: cells (0, 0) and (1, 1) keep angle 0, the others turn 45 degrees.
  const Case cases[] = {{0, 0, -0.5f, 0.5f, 0}, {1, 0, 0.5f, 0.5f, 0.7853982f}, {0, 1, -0.5f, -0.5f, 0.7853982f},
                        {1, 1, -0.5f, -0.5f, 0}};  // (1, 1) holds b.x, flipped: 0.5 left of the corner
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column * 10 + c.row);
    // Three of the cells share the one a.x object, and placing it for a cell overwrites its world
    // matrix. The matrix must therefore be read before the next cell is placed.
    ASSERT_TRUE(m.PlaceObjectFor(c.column, c.row));
    const C_OtherChara* o = m.PlacementAt(c.column, c.row);
    EXPECT_NEAR(o->world.m[3][0], c.x, 1e-6);
    EXPECT_NEAR(o->world.m[3][2], c.z, 1e-6);
    // The angle about y is recovered from the sine and cosine in the matrix's first column. A
    // mirrored x axis would give pi here, so this also shows that the flip moves b.x without
    // turning its matrix.
    EXPECT_NEAR(std::atan2(o->world.m[2][0], o->world.m[0][0]), c.angle, 1e-6);
  }
}

TEST_F(GridMapTest, LuaMapDataThatIsCutRefusedOrListLess) {
  struct Case {
    const char* what;
    std::string text;
    int32_t width, height;
    size_t placements;
  };
  // A refused file leaves a fresh map at 0 x 0 with empty grids. A record that is cut short still
  // takes its slot, which gives two placements with the empty first one, and a grid given as a
  // plain number counts as no list.
  const std::vector<Case> cases = {
      {"no lists: grids of the size, empty", "GridCount_Width = 3 GridCount_Height = 2 GridSize_Width = 1 GridSize_Height = 1", 3, 2, 0},
      {"a record cut by the table's end", "GridCount_Width = 3 GridCount_Height = 2 GridSize_Width = 1 GridSize_Height = 1 "
                                          "PlacementObjectName = { '', 't.x', 1 } AtariData = 5", 3, 2, 2},
      {"a side beyond 256 is refused", "GridCount_Width = 300 GridCount_Height = 2 GridSize_Width = 1 GridSize_Height = 1 "
                                       "AtariData = {1,1,1}", 0, 0, 0},
      {"a cell without a size is refused", "GridCount_Width = 3 GridCount_Height = 2 GridSize_Width = 0 GridSize_Height = 1", 0, 0, 0},
      {"a value that is not a number", "GridCount_Width = '3' GridCount_Height = 2 GridSize_Width = 1 GridSize_Height = 1", 0, 0, 0},
      {"a chunk that does not compile", "GridCount_Width = ", 0, 0, 0},
      {"a list longer than the grid", "GridCount_Width = 1 GridCount_Height = 1 GridSize_Width = 1 GridSize_Height = 1 "
                                      "AtariData = {7, 8, 9} ObjectData = {1e300, 2}", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a new map, so the zeros expected after a refusal are not left over from the
    // case before. The call destroys the previous map, and references to it must not outlive their
    // pass.
    C_MapSimplePty& m = MapReading("m.lua", c.text);
    m.LoadLayoutLua();
    EXPECT_EQ(m.gridWidth, c.width);
    EXPECT_EQ(m.gridHeight, c.height);
    EXPECT_EQ(m.wallGrid.size(), size_t(c.width * c.height));
    EXPECT_EQ(m.objectGrid.size(), size_t(c.width * c.height));
    EXPECT_EQ(m.placements.size(), c.placements);
    // Starts at 1 because cell 0 may rightly hold a value: the 7 of the list that is longer than
    // its grid.
    for (size_t i = 1; i < m.wallGrid.size(); ++i) EXPECT_EQ(m.wallGrid[i], 0);
    // The bounds follow the grid in every case.
    EXPECT_FLOAT_EQ(m.maximum.x, c.width * m.cellWidth / 2);
  }
}

// Spaces, tabs and the two bytes before rock.x have to be dropped from the names. A \x escape
// swallows every hex digit that follows it, so a name put directly after \x40 must not begin with
// a digit or a letter from a to f.
const char kTextMap[] =
    "GridCount_Width = 3;\r\nGridCount_Height = 2;\r\nGridSize_Width = 1.5;\r\nGridSize_Height = 2.5;\r\n"
    "PlacementObjectName = {\r\n \"\",\r\n\t\"tree01.x\",\r\n \"\x81\x40rock.x\",\r\n \"last.x\"\r\n}\r\n"
    "AtariData = {\r\n1,0,1,\r\n0,0,1,\r\n}\r\nObjectData = {\r\n1,0,2,\r\n0,0,9,\r\n}\r\n";

TEST_F(GridMapTest, TextMapDataOnTheFormsExample) {
  C_MapSimplePty& m = MapReading("m.lua", kTextMap);
  // Mode 1 reads the file named in mapDataName as text, while LoadLayoutLua in the tests above
  // runs it as Lua.
  m.BuildLayoutGrid(1);
  EXPECT_EQ(m.gridWidth, 3);
  EXPECT_EQ(m.gridHeight, 2);
  EXPECT_EQ(m.GetLayoutSize()[0], 3);
  EXPECT_FLOAT_EQ(m.cellWidth, 1.5f);
  EXPECT_FLOAT_EQ(m.cellDepth, 2.5f);
  // The last name has no "," after it and is not read.
  ASSERT_EQ(m.placements.size(), 3u);
  EXPECT_EQ(m.placements[0], nullptr);
  EXPECT_STREQ(m.placements[1]->modelName, "tree01.x");
  EXPECT_STREQ(m.placements[2]->modelName, "rock.x");
  // The text form carries names without the numbers of a Lua record, so the footprint stays 0.
  EXPECT_FLOAT_EQ(m.placements[1]->footprintWidth, 0.0f);
  EXPECT_EQ(m.wallGrid, (std::vector<int32_t>{1, 0, 1, 0, 0, 1}));
  EXPECT_EQ(m.layoutCells, m.wallGrid);
  // The 9 is stored as it was read; an index past the end of placements is dealt with at lookup,
  // not on loading.
  EXPECT_EQ(m.objectGrid, (std::vector<int32_t>{1, 0, 2, 0, 0, 9}));
  // Index 9 names no entry: the cell stands empty.
  EXPECT_EQ(m.PlacementAt(2, 1), nullptr);
  EXPECT_FALSE(m.PlaceObjectFor(2, 1));
  EXPECT_EQ(m.PlacementAt(2, 0), m.placements[2]);
}

TEST_F(GridMapTest, TextMapDataThatIsCutOversizedOrWithoutLists) {
  const std::string longName(300, 'n');
  std::string huge = "GridCount_Width = 2;GridCount_Height = 1;AtariData = {\n1,";
  // The filler brings the text to one byte short of the limit, so the next 1 is the last byte
  // inside it and its comma falls outside. A value counts once its comma is seen, so cell 1 stays
  // 0.
  huge += std::string(kMapTextMaxBytes - huge.size() - 1, ' ') + "1,1,}";  // the "1," at the end is cut
  struct Case {
    const char* what;
    std::string text;
    int32_t width, height;
    std::vector<int32_t> walls;
    std::vector<std::string> names;
  };
  // An accepted side clears the grids but leaves the props, and a refused one changes nothing. In
  // the 254 character case the 7 lies behind 260 spaces and is cut off, so the width reads as 0
  // and stays 3, while the height of 1 is taken. A list that is present replaces the old contents
  // from the start: 7,8 leaves zeros behind it, not the example's walls. With the keys swapped the
  // width is found, but the height before it is not, so it stays 2.
  const std::vector<Case> cases = {
      {"a size without lists clears the grids", "GridCount_Width = 2;GridCount_Height = 2;", 2, 2, {0, 0, 0, 0}, {"", "tree01.x", "rock.x"}},
      {"a side out of range keeps the old side", "GridCount_Width = 999;GridCount_Height = 0;", 3, 2, {1, 0, 1, 0, 0, 1}, {"", "tree01.x", "rock.x"}},
      {"a value over 254 characters is cut", "GridCount_Width = " + std::string(260, ' ') + "7;GridCount_Height = 1;", 3, 1, {0, 0, 0}, {"", "tree01.x", "rock.x"}},
      {"a name over 127 bytes is cut", "PlacementObjectName = {\n" + longName + ",\n}", 3, 2, {1, 0, 1, 0, 0, 1}, {std::string(127, 'n')}},
      {"more values than cells", "GridCount_Width = 1;GridCount_Height = 1;AtariData = {\n4,5,6,\n}", 1, 1, {4}, {"", "tree01.x", "rock.x"}},
      {"a list without its closing brace", "AtariData = {\n7,8,", 3, 2, {7, 8, 0, 0, 0, 0}, {"", "tree01.x", "rock.x"}},
      {"text beyond its largest size", huge, 2, 1, {1, 0}, {"", "tree01.x", "rock.x"}},
      {"keys out of order are not found", "GridCount_Height = 5;GridCount_Width = 4;", 4, 2, {0, 0, 0, 0, 0, 0, 0, 0}, {"", "tree01.x", "rock.x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each starts from the example map, so that what a file leaves alone shows.
    C_MapSimplePty& m = MapReading("a.lua", kTextMap);
    // The second build runs on the same map object and the same file name, with the file's
    // contents replaced in between.
    m.BuildLayoutGrid(1);
    textest::WriteBytes("a.lua", c.text);
    m.BuildLayoutGrid(1);
    EXPECT_EQ(m.gridWidth, c.width);
    EXPECT_EQ(m.gridHeight, c.height);
    EXPECT_EQ(m.wallGrid, c.walls);
    EXPECT_EQ(m.objectGrid.size(), c.walls.size());
    EXPECT_EQ(m.layoutCells.size(), c.walls.size());
    std::vector<std::string> names;
    // A null placement is written as an empty name, so the expected lists can show the empty slot
    // 0.
    for (C_OtherChara* o : m.placements) names.push_back(o ? o->modelName : "");
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(GridMapTest, AMissingTextFileChangesNothing) {
  C_MapSimplePty& m = MapReading("m.lua", kTextMap);
  m.BuildLayoutGrid(1);
  // No file of this name is written, so the second build finds nothing to read and the first
  // build's grids and props must survive it.
  std::strcpy(m.mapDataName, "gone.lua");
  m.BuildLayoutGrid(1);
  EXPECT_EQ(m.gridWidth, 3);
  EXPECT_EQ(m.wallGrid, (std::vector<int32_t>{1, 0, 1, 0, 0, 1}));
  EXPECT_EQ(m.placements.size(), 3u);
}

// Reading skips leading blanks, takes one sign and stops at the first character that is not a
// digit. Text without digits gives 0, which the map reader refuses as a side, and large numbers
// are held at 1000000000 so that they fit in 32 bits.
TEST(MapTextParse, LeadingIntegers) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {" 20", 20}, {"\t-3x", -3}, {"+7", 7}, {"abc", 0}, {"", 0}, {"99999999999999", 1000000000}, {"12 34", 12}};
  for (const auto& [text, want] : cases) EXPECT_EQ(LeadingInt(text), want) << text;
}

}  // namespace
