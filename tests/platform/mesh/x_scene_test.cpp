// The .x reader against Debian's Assimp test models (read where assimp-testmodels puts
// them; the expected counts come from running `assimp info` on the same file), our own
// two-bone model, and the files our checks refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "platform/mesh/x_scene.h"
#include "platform/mesh/two_bone_model.h"

namespace {

const std::string kModels = "/usr/share/assimp/models/";

// A missing file reads as an empty string, which is why several tests assert that the bytes are
// not empty before judging the reader.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// `assimp info` of a file: its "Name: value" lines, and whether the hierarchy starts at
// the importer's own "$dummy_root".
struct Info {
  std::map<std::string, int> counts;
  bool dummyRoot = false;
};
// Runs the command-line tool and reads its output line by line. If the pipe cannot be opened, or
// the tool is not there, the counts stay empty, and the caller looks for "Nodes" to notice.
Info AssimpInfo(const std::string& path) {
  Info info;
  // The quotes keep a path with spaces in one argument, and the tool's error output is dropped so
  // that it does not mix with the test log.
  std::string cmd = "assimp info '" + path + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return info;
  char line[512];
  bool hierarchy = false;
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    // The root's name stands on the line after the heading. The flag is tested before it is set
    // further down, so the heading line is not taken for the root itself.
    if (hierarchy) {
      info.dummyRoot = s.rfind("$dummy_root", 0) == 0;
      hierarchy = false;
    }
    if (s.rfind("Node hierarchy:", 0) == 0) hierarchy = true;
    auto colon = s.find(':');
    // Indented lines are details of some entry and not file totals, so they are skipped along with
    // lines that have no colon.
    if (colon == std::string::npos || s[0] == ' ') continue;
    // stoi skips the blanks after the colon, so "Nodes:   5" stores 5 under "Nodes". It throws
    // when the value does not start with a number or does not fit an int; such lines are dropped
    // and the reading goes on.
    try {
      info.counts[s.substr(0, colon)] = std::stoi(s.substr(colon + 1));
    } catch (...) {
    }
  }
  pclose(p);
  return info;
}

mesh::XCheck Read(const std::string& bytes, mesh::XScene* scene, std::string* message = nullptr) {
  return mesh::ReadXFile(bytes.data(), bytes.size(), scene, message);
}

TEST(XScene, TextTestModelsMatchTheImportersCounts) {
  const char* files[] = {"X/test.x", "X/test_cube_text.x", "X/kwxport_test_cubewithvcolors.x", "X/anim_test.x",
                         "X/Testwuson.X", "X/BCN_Epileptic.X"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    std::string path = kModels + name;
    std::string bytes = ReadAll(path);
    ASSERT_FALSE(bytes.empty()) << "assimp-testmodels is not installed (scripts/setup installs it)";
    Info info = AssimpInfo(path);
    // Indexing the map with a missing key would quietly yield 0, so without this check an absent
    // tool would look like wrong counts from the reader.
    ASSERT_TRUE(info.counts.count("Nodes")) << "assimp-utils is not installed";
    mesh::XScene scene;
    std::string message;
    ASSERT_EQ(Read(bytes, &scene, &message), mesh::XCheck::Ok) << message;
    // Where the file has several top-level frames, the importer puts a node of its own above them.
    // The reader leaves that node out, so one is taken off: anim_test.x has 4 frames where the
    // importer counts 5 nodes.
    EXPECT_EQ(scene.FrameCount(), info.counts["Nodes"] - (info.dummyRoot ? 1 : 0));
    size_t faces = 0, bones = 0, channels = 0;
    // The counts are totals over the file, so faces and bones are added up over all meshes, and
    // channels over all animations.
    for (const auto& m : scene.meshes) faces += m.FaceCount(), bones += m.bones.size();
    for (const auto& a : scene.animations) channels += a.channels.size();
    EXPECT_EQ(faces, size_t(info.counts["Faces"]));
    EXPECT_EQ(bones, size_t(info.counts["Bones"]));
    EXPECT_EQ(scene.animations.size(), size_t(info.counts["Animations"]));
    EXPECT_EQ(channels, size_t(info.counts["Animation Channels"]));
  }
}

TEST(XScene, BinaryAndCompressedModelsAreRefusedWithAReason) {
  const char* files[] = {"X/test_cube_binary.x", "X/fromtruespace_bin32.x", "X/test_cube_compressed.x"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    std::string bytes = ReadAll(kModels + name);
    ASSERT_FALSE(bytes.empty());
    mesh::XScene scene;
    EXPECT_EQ(Read(bytes, &scene), mesh::XCheck::BinaryRefused);
    // The text for this refusal must name the form that is accepted, so that whoever sees it knows
    // what to export instead. The compressed file shares the code and thus the text.
    EXPECT_NE(std::string(mesh::XCheckText(mesh::XCheck::BinaryRefused)).find("text .x"), std::string::npos);
  }
}

TEST(XScene, EmptyTestModelIsRefused) {
  std::string bytes = ReadAll(kModels + "invalid/empty.x");
  mesh::XScene scene;
  // Only the refusal is fixed here, not which of the checks makes it.
  EXPECT_NE(Read(bytes, &scene), mesh::XCheck::Ok);
}

TEST(XScene, MeshSplitByMaterialIsJoinedWithOneSubsetEach) {
  mesh::XScene scene;
  ASSERT_EQ(Read(ReadAll(kModels + "X/kwxport_test_cubewithvcolors.x"), &scene), mesh::XCheck::Ok);
  ASSERT_EQ(scene.meshes.size(), 1u);
  const mesh::XMesh& m = scene.meshes[0];
  EXPECT_EQ(m.materials.size(), 3u);
  EXPECT_EQ(m.FaceCount(), 12u);
  // Faces grouped by subset, every subset used.
  for (size_t f = 1; f < m.attributes.size(); ++f) EXPECT_LE(m.attributes[f - 1], m.attributes[f]);
  // As the attributes are in ascending order, the first and last are the smallest and largest: 0
  // and 2 keep every face within the three materials.
  EXPECT_EQ(m.attributes.front(), 0u);
  EXPECT_EQ(m.attributes.back(), 2u);
  EXPECT_FALSE(m.colors.empty());
}

TEST(XScene, SeveralTopLevelFramesBecomeTheRootAndItsSiblings) {
  mesh::XScene scene;
  ASSERT_EQ(Read(ReadAll(kModels + "X/anim_test.x"), &scene), mesh::XCheck::Ok);
  ASSERT_EQ(scene.FrameCount(), 4);
  EXPECT_EQ(scene.frames[0].name, "pCylinder1");
  std::vector<std::string> chain;
  // Frame 0 is the root, and a negative sibling index ends the chain. The chain holds three of the
  // four frames, so the remaining one hangs below another frame and is not a sibling.
  for (int f = 0; f >= 0; f = scene.frames[f].sibling) chain.push_back(scene.frames[f].name);
  EXPECT_EQ(chain, (std::vector<std::string>{"pCylinder1", "joint1", "ikHandle1"}));
  // FindFrame answers -1 for a name it does not find, so the importer's added root must be gone
  // from the frames and not merely be left out of the chain.
  EXPECT_EQ(mesh::FindFrame(scene, "$dummy_root"), -1);
}

TEST(XScene, TwoBoneModelKeepsItsLeftHandedValues) {
  mesh::XScene scene;
  std::string message;
  ASSERT_EQ(Read(kTwoBoneX, &scene, &message), mesh::XCheck::Ok) << message;
  ASSERT_EQ(scene.FrameCount(), 4);
  EXPECT_EQ(scene.frames[0].name, "Root");
  int bone2 = mesh::FindFrame(scene, "Bone2");
  // A missing frame comes back as -1, which must not be used as an index below.
  ASSERT_GE(bone2, 0);
  // Matrices here work on row vectors, so the move sits in the last row: m[3][1] is the 2 units up
  // in y.
  EXPECT_FLOAT_EQ(scene.frames[bone2].transform.m[3][1], 2.0f);
  ASSERT_EQ(scene.meshes.size(), 1u);
  const mesh::XMesh& m = scene.meshes[0];
  ASSERT_EQ(m.positions.size(), 6u);  // joined again after the importer split the corners
  EXPECT_FLOAT_EQ(m.positions[0].x, -0.5f);
  EXPECT_FLOAT_EQ(m.positions[0].z, 0.0f);
  // The first face keeps its corners' order: 0, 2, 1.
  EXPECT_EQ(m.positions[m.indices[1]].y, 2.0f);
  // The third corner is vertex 1 at (0.5, 0, 0). If the winding had been flipped to 0, 1, 2,
  // vertex 2 would stand here with x = -0.5.
  EXPECT_EQ(m.positions[m.indices[2]].x, 0.5f);
  ASSERT_EQ(m.bones.size(), 2u);
  // The offset takes mesh space into the bone's space, so it undoes Bone2's rest position of 2 up
  // with a move of -2.
  EXPECT_FLOAT_EQ(m.bones[1].offset.m[3][1], -2.0f);
  ASSERT_EQ(scene.animations.size(), 2u);
  EXPECT_EQ(scene.animations[0].ticksPerSecond, 4800.0);  // none named in the file
  EXPECT_FLOAT_EQ(m.materials[0].diffuse.y, 0.5f);
}

TEST(XScene, ChecksRefuseWhatTheImporterWouldMishandle) {
  // The braces balance, so depth alone must cause this refusal; the "unbalanced" case below
  // reaches the same code with a frame that is left open.
  std::string deep = "xof 0303txt 0032\n";
  for (int i = 0; i < 200; ++i) deep += "Frame f {\n";
  for (int i = 0; i < 200; ++i) deep += "}\n";
  std::string twoBone = kTwoBoneX;
  // Makes a copy of the good model with one spot changed, so a refusal can be put down to that
  // change. The search text must match the model exactly, leading blanks included: if it is not
  // found, replace throws out_of_range.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = twoBone;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  std::string bin = "xof 0303bin 0032";
  // The length is given explicitly because the bytes include zeros, and building the string from a
  // plain literal would stop at the first one.
  std::string pastEnd = bin + std::string("\x06\x00\x10\x00\x00\x00\x01\x00", 8);  // 16 ints, one byte
  std::string unknownToken = bin + std::string("\x77\x00", 2);
  // The edited counts contradict what follows them: four billion vertices where six are written,
  // two materials where one is listed, and a face that names material 3 when only 0 exists.
  struct Case {
    const char* what;
    std::string bytes;
    mesh::XCheck expected;
  } cases[] = {
      {"no bytes", "", mesh::XCheck::Empty},
      {"no header", "Frame x {}", mesh::XCheck::NotXFile},
      {"unknown format", "xof 0303abc 0032 ", mesh::XCheck::NotXFile},
      {"nested too deep", deep, mesh::XCheck::TooDeep},
      {"unbalanced", "xof 0303txt 0032\nFrame a { ", mesh::XCheck::TooDeep},
      {"vertex count beyond the file", replaced("   6;\n", "   4000000000;\n"), mesh::XCheck::HugeCount},
      {"material list short of its count", replaced("    1; 4; 0,0,0,0;;", "    2; 4; 0,0,0,0;;"),
       mesh::XCheck::BadMaterials},
      {"material index past the list", replaced("    1; 4; 0,0,0,0;;", "    1; 4; 0,0,3,0;;"),
       mesh::XCheck::BadMaterials},
      {"unknown object in place of the material", replaced("Material {", "Materia\xfe\xfe{"),
       mesh::XCheck::BadMaterials},
      {"binary list past the end", pastEnd, mesh::XCheck::BadToken},
      {"binary unknown token", unknownToken, mesh::XCheck::BadToken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mesh::XScene scene;
    // The exact code is compared, so an input refused by a different check than the intended one
    // fails as well.
    EXPECT_EQ(Read(c.bytes, &scene), c.expected);
  }
}

TEST(XScene, ImporterCrashCostsOnlyTheFile) {
  // Inputs the fuzz target found to crash the importer past our checks: a text one is
  // read in the child and refused there; the binary one never reaches the importer.
  struct Case {
    const char* file;
    mesh::XCheck expected;
  } cases[] = {{"text_importer_crash.x", mesh::XCheck::ImporterCrashed},
               {"binary_importer_crash.x", mesh::XCheck::BinaryRefused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string bytes = ReadAll(std::string(ORVANTA_SOURCE_DIR) + "/fuzz/corpus/xfile/" + c.file);
    ASSERT_FALSE(bytes.empty());
    mesh::XScene scene;
    std::string message;
    // Getting a result back is part of the test: a crash inside this process would end the whole
    // run, so ImporterCrashed has to arrive as an ordinary return value.
    EXPECT_EQ(Read(bytes, &scene, &message), c.expected);
  }
}

}  // namespace
