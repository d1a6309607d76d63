// The mesh file readers: what a well-formed file gives, the reading rules of the text
// variant (keys in order, "f," ending a float, the brace line skipped), and the files
// both readers refuse instead of reading past their lists or their end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx2d/sldt_file.h"
#include "sldt_fixture.h"

namespace {

using sldttest::Mesh;
using sldttest::Quad;

// Passes the byte count explicitly, so a text can be cut or padded anywhere. solid defaults to
// true, which makes the reader take the lists as well as the size and picture.
SldtError ParseText(const std::string& s, SldtMesh* out, bool solid = true) {
  return ParseSldtText(s.data(), s.size(), solid, out);
}

TEST(SldtText, ReadsEveryKeyOfAWellFormedFile) {
  Mesh q = Quad();
  // One rate a vertex. The list must be non-empty, because the fixture leaves the key out for an
  // empty one.
  q.returnRates = {-1, 1, 0, 0.5f};
  // Differs from the 0.5 a file without the key gives, so a reader that skipped the key would fail
  // here.
  q.shakeRate = 0.75f;
  SldtMesh m;
  ASSERT_EQ(ParseText(sldttest::Text(q), &m), SldtError::kOk);
  EXPECT_EQ(m.vertexCount, 4);
  EXPECT_EQ(m.indexCount, 6);
  EXPECT_FLOAT_EQ(m.shakeRate, 0.75f);
  EXPECT_EQ(m.picture, "pic.png");
  EXPECT_EQ(m.positions, q.positions);
  // Spelled out again because the fixture keeps its indices as int and the parsed mesh as int16_t,
  // and vectors of different types do not compare.
  EXPECT_EQ(m.indices, (std::vector<int16_t>{0, 1, 2, 3, 0, 2}));
  EXPECT_EQ(m.uvs, q.uvs);
  EXPECT_EQ(m.weights, q.weights);
  EXPECT_EQ(m.returnRates, q.returnRates);
}

TEST(SldtText, AbsentOptionalKeysTakeTheirDefaults) {
  Mesh q = Quad();
  std::string s = sldttest::Text(q);
  // The second argument of erase is a length, so the start is subtracted from the position just
  // past the semicolon: "shakeRate = 0.5f;" loses 17 characters and leaves an empty line.
  s.erase(s.find("shakeRate"), s.find(';', s.find("shakeRate")) + 1 - s.find("shakeRate"));
  SldtMesh m;
  ASSERT_EQ(ParseText(s, &m), SldtError::kOk);
  EXPECT_FLOAT_EQ(m.shakeRate, 0.5f);
  // No return rates in the file: the rate that becomes 0.95 at load.
  EXPECT_EQ(m.returnRates, (std::vector<float>(4, -1.0f)));
}

TEST(SldtText, AFloatEndsAtTheNextFComma) {
  // Values packed without spaces, over uneven lines, with exponents.
  const std::string s =
      "vertexCount = 3;\nindexCount = 3;\npicFileName = \"a.png\";\n"
      "position = {\n1f,-2.5f,3e-1f,\n0f,0f,0f,1f,1f,\n1f,\n};\n"
      "index = {\n0,1,2,\n};\n"
      "uv = {\n0f,0f,1f,\n0f,1f,1f,\n};\n"
      "shakeWeights = {\n-1f, -1f, -1f,\n};\n";
  SldtMesh m;
  ASSERT_EQ(ParseText(s, &m), SldtError::kOk);
  // Nine floats, three for each of three vertices, gathered from lines of 3, 5 and 1 values: line
  // ends carry no meaning in a list. The third, 3e-1f, must come out as 0.3.
  EXPECT_EQ(m.positions, (std::vector<float>{1, -2.5f, 0.3f, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(m.weights, (std::vector<float>{-1, -1, -1}));
}

TEST(SldtText, ValuesOnTheBraceLineAreNotRead) {
  // What stands on the brace's own line is passed over; the list is the lines after it.
  const std::string s =
      "vertexCount = 3;\nindexCount = 3;\n"
      "position = { 9f, 9f, 9f,\n1f,2f,3f,4f,5f,6f,7f,8f,9f,\n};\n"
      "index = { 7,\n0,1,2,\n};\nuv = {\n0f,0f,1f,0f,1f,1f,\n};\n";
  SldtMesh m;
  // Had the brace lines counted, position would hold 12 values for 9 and index 4 for 3. The text
  // has no shakeWeights, so this also shows that the weights may be absent.
  ASSERT_EQ(ParseText(s, &m), SldtError::kOk);
  EXPECT_EQ(m.positions, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(m.indices, (std::vector<int16_t>{0, 1, 2}));
}

TEST(SldtText, KeysAreSearchedAfterThePreviousOne) {
  // The picture's name holds the word of a later key; the list is still found after it.
  Mesh q = Quad();
  // The name stands before the lists in the file, so a search for "position", "uv" or "index" that
  // began at the top would stop inside it.
  q.picture = "position_uv_index.png";
  SldtMesh m;
  ASSERT_EQ(ParseText(sldttest::Text(q), &m), SldtError::kOk);
  EXPECT_EQ(m.picture, "position_uv_index.png");
  EXPECT_EQ(m.positions, q.positions);
}

TEST(SldtText, FilesThatDoNotHoldWhatTheyDeclareAreRefused) {
  struct Case {
    const char* what;
    std::string text;
    SldtError expected;
  };
  // Builds the text from a fresh quad for each edit, so no case sees another's change. Setting
  // vertexCount or indexCount alters the declared number and leaves the lists as they are.
  auto with = [](auto edit) {
    Mesh q = Quad();
    edit(q);
    return sldttest::Text(q);
  };
  const std::string good = sldttest::Text(Quad());
  std::string lastValueWithoutSeparator = good;
  // The first "0.5f," is the last weight, since the shakeRate line ends in a semicolon. Without
  // its comma that value does not count, leaving 3 weights for 4 vertices.
  lastValueWithoutSeparator.replace(lastValueWithoutSeparator.find("0.5f,"), 5, "0.5f");
  // Each text should break one rule, so the expected error has one cause. With 3 vertices
  // declared, the indices are reduced to 0, 1, 2 to stay in range, and the 12 position floats are
  // then too many for 9. The uv cut keeps "uv = {", the line end and "1f, 1": one finished value
  // of the 8 needed. 70000 does not fit an int16_t and is refused as a value instead of being
  // wrapped into a wrong index.
  const Case cases[] = {
      {"more vertices declared than the lists hold", with([](Mesh& q) { q.vertexCount = 5; }),
       SldtError::kShortList},
      {"more indices declared than listed", with([](Mesh& q) { q.indexCount = 9; }), SldtError::kShortList},
      {"fewer vertices declared than listed", with([](Mesh& q) { q.vertexCount = 3; q.indices = {0, 1, 2}; }),
       SldtError::kLongList},
      {"cut off inside the uv list", good.substr(0, good.find("uv = {") + 12), SldtError::kShortList},
      {"cut off before the indices", good.substr(0, good.find("index = {")), SldtError::kMissingList},
      {"last weight without its separator", lastValueWithoutSeparator, SldtError::kShortList},
      {"index past the vertices", with([](Mesh& q) { q.indices[4] = 4; }), SldtError::kBadIndex},
      {"negative index", with([](Mesh& q) { q.indices[0] = -1; }), SldtError::kBadIndex},
      {"index past 16 bits", with([](Mesh& q) { q.indices[0] = 70000; }), SldtError::kBadValue},
      {"vertex count 0", with([](Mesh& q) { q.vertexCount = 0; }), SldtError::kBadCount},
      {"negative index count", with([](Mesh& q) { q.indexCount = -6; }), SldtError::kBadCount},
      {"vertex count past 16 bits", with([](Mesh& q) { q.vertexCount = 40000; }), SldtError::kBadCount},
      {"no vertex count", good.substr(good.find("indexCount")), SldtError::kBadCount},
      {"a coordinate that is no number", with([](Mesh& q) { q.positions[3] = NAN; }), SldtError::kBadValue},
      {"an infinite coordinate", with([](Mesh& q) { q.uvs[1] = INFINITY; }), SldtError::kBadValue},
      {"over the size limit", good + std::string(kSldtTextMaxBytes + 1 - good.size(), ' '), SldtError::kTooLarge},
  };
  for (const Case& c : cases) {
    SldtMesh m;
    EXPECT_EQ(ParseText(c.text, &m), c.expected) << c.what;
  }
  // The limit itself is still read.
  SldtMesh m;
  // Exactly kSldtTextMaxBytes long, one byte less than the refused case. The blanks after the last
  // list do no harm.
  EXPECT_EQ(ParseText(good + std::string(kSldtTextMaxBytes - good.size(), ' '), &m), SldtError::kOk);
}

TEST(SldtText, WithDeformablePicturesOffOnlyTheSizeAndPictureAreRead) {
  // No vertex count and a position list of one float: with solid true this text would be refused,
  // so success shows that the lists are not looked at.
  const std::string s = "picWidth = 400;\npicHeight = 800;\npicFileName = \"bs01_0.png\";\nposition = {\n1f,\n};\n";
  SldtMesh m;
  ASSERT_EQ(ParseText(s, &m, false), SldtError::kOk);
  EXPECT_EQ(m.picWidth, 400);
  EXPECT_EQ(m.picHeight, 800);
  EXPECT_EQ(m.picture, "bs01_0.png");
  EXPECT_TRUE(m.positions.empty());
  // The size is still checked in this mode, and a width of 0 is refused.
  EXPECT_EQ(ParseText("picWidth = 0;\npicHeight = 8;\n", &m, false), SldtError::kBadCount);
}

TEST(SldtFixed, ReadsTheLayoutWithAndWithoutReturnRates) {
  Mesh q = Quad();
  q.returnRates = {-1, 1, 0, 0.5f};
  q.shakeRate = 2.0f;
  q.picture = "chara.png";
  SldtMesh m;
  // 276 header bytes, then 48 of positions, 12 of indices, 32 of uvs, 16 of weights and 16 of
  // rates: 400 in all, or 384 without the rates.
  const auto full = sldttest::Fixed(q, true);
  ASSERT_EQ(ParseSldtFixed(full.data(), full.size(), &m), SldtError::kOk);
  EXPECT_EQ(m.vertexCount, 4);
  EXPECT_EQ(m.indexCount, 6);
  EXPECT_FLOAT_EQ(m.shakeRate, 2.0f);
  EXPECT_EQ(m.picture, "chara.png");
  EXPECT_EQ(m.positions, q.positions);
  EXPECT_EQ(m.uvs, q.uvs);
  EXPECT_EQ(m.weights, q.weights);
  EXPECT_EQ(m.returnRates, q.returnRates);
  const auto noRates = sldttest::Fixed(q, false);
  // Parses into the mesh that still holds the first file's rates, so the defaults must replace
  // them. They are 1.0 here, while the text variant defaults to -1.
  ASSERT_EQ(ParseSldtFixed(noRates.data(), noRates.size(), &m), SldtError::kOk);
  // Too short for the rates: every rate 1.0 (0.75 after load).
  EXPECT_EQ(m.returnRates, (std::vector<float>(4, 1.0f)));
}

TEST(SldtFixed, FilesShorterThanTheirCountsOrWithBadIndicesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    SldtError expected;
  };
  auto with = [](auto edit) {
    Mesh q = Quad();
    edit(q);
    return sldttest::Fixed(q, false);
  };
  std::vector<uint8_t> cut = sldttest::Fixed(Quad(), false);
  // 383 bytes, one less than the shortest complete file for this quad. Missing rates are allowed,
  // a missing weight byte is not.
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> unterminated = sldttest::Fixed(Quad(), false);
  // Bytes 20 to 275 are the name field. Filling all 256 leaves no zero to end the name, and a
  // reader looking for one would run on into the positions.
  for (size_t i = 20; i < 276; ++i) unterminated[i] = 'a';
  // 275 bytes fail on length before the counts matter, while 276 zero bytes pass that check and
  // fail on a vertex count of 0. The fixture stores 65535 in 16 bits, where it reads back as -1.
  const Case cases[] = {
      {"one byte short of the weights", cut, SldtError::kTruncated},
      {"header only", std::vector<uint8_t>(276, 0), SldtError::kBadCount},
      {"shorter than the header", std::vector<uint8_t>(275, 1), SldtError::kTruncated},
      {"more vertices declared than stored", with([](Mesh& q) { q.vertexCount = 1000; }), SldtError::kTruncated},
      {"negative vertex count", with([](Mesh& q) { q.vertexCount = 65535; }), SldtError::kBadCount},
      {"index past the vertices", with([](Mesh& q) { q.indices[2] = 4; }), SldtError::kBadIndex},
      {"negative index", with([](Mesh& q) { q.indices[2] = -3; }), SldtError::kBadIndex},
      {"picture name without its end", unterminated, SldtError::kBadName},
  };
  for (const Case& c : cases) {
    SldtMesh m;
    EXPECT_EQ(ParseSldtFixed(c.bytes.data(), c.bytes.size(), &m), c.expected) << c.what;
  }
}

TEST(SldtName, TheLastCharacterChoosesTheVariant) {
  EXPECT_TRUE(IsSldtTextName("bs01.sldt"));
  // A single character is enough, so neither a dot nor a full extension is needed. Empty and null
  // names must give false without a last character being read.
  EXPECT_TRUE(IsSldtTextName("t"));
  EXPECT_FALSE(IsSldtTextName("bs01.sld"));
  EXPECT_FALSE(IsSldtTextName(""));
  EXPECT_FALSE(IsSldtTextName(nullptr));
}

}  // namespace
