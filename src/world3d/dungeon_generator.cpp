#include "world3d/dungeon_generator.h"

#include <algorithm>
#include <cmath>

#include "core/random_source.h"

namespace {

// draw(n): an integer 0 .. n - 1 from one draw.
int32_t Draw(int32_t n) { return RandInt(n); }

// base when size - margin <= base (no draw), else base + draw(size - span). The walls'
// positions and lengths keep their distance from the far border this way.
int32_t Pick(int32_t base, int32_t size, int32_t margin, int32_t span) {
  if (size - margin <= base) return base;
  return base + Draw(size - span);
}

void Border(DungeonLayout* g) {
  for (int32_t c = 0; c < g->width; ++c) {
    g->Set(c, 0);
    g->Set(c, g->height - 1);
  }
  for (int32_t r = 0; r < g->height; ++r) {
    g->Set(0, r);
    g->Set(g->width - 1, r);
  }
}

// A lattice of posts every s cells, each grown by a bar of c cells in one of four ways.
void Maze(DungeonLayout* g, int32_t c, bool gaps) {
  const int32_t w = g->width, h = g->height;
  const int32_t s = c + 1;
  Border(g);
  // The open interior is made to fit the lattice: the rows and columns left over at the
  // bottom and right become wall.
  const int32_t n = (h - 1) % s, m = (w - 1) % s;
  for (int32_t col = 0; col < w; ++col)
    for (int32_t r = h - 2; r >= h - 1 - n; --r) g->Set(col, r);
  for (int32_t r = 0; r < h; ++r)
    for (int32_t col = w - 2; col >= w - 1 - m; --col) g->Set(col, r);
  // The lattice stops before that extra border too. A post standing in it (24 x 24 with
  // corridors of two leaves two extra rows and columns, and the lattice reaches the first
  // of them) grows its bar along the border's inner face and walls off the corridor
  // beside it: a pocket no unit or spawner placed there could leave.
  const int32_t lastRow = std::min(h - 2, h - 1 - n), lastColumn = std::min(w - 2, w - 1 - m);
  for (int32_t r = s; r < lastRow; r += s)
    for (int32_t k = s; k < lastColumn; k += s)
      if (!gaps || Draw(100) < 70) g->Set(k, r);
  for (int32_t r = s; r < lastRow; r += s)
    for (int32_t k = s; k < lastColumn; k += s) {
      if (!g->Wall(k, r)) continue;
      // Only a post of column 2 (there is one only with corridors of one) draws from 40
      // values, so only there can a bar grow to the left, towards the border.
      const int32_t d = Draw(k == 2 ? 40 : 30);
      for (int32_t i = 1; i <= c; ++i) {
        if (d <= 9)
          g->Set(k, r - i);
        else if (d <= 19)
          g->Set(k, r + i);
        else if (d <= 29)
          g->Set(k + i, r);
        else
          g->Set(k - i, r);
      }
    }
}

// Whether every cell of columns c0..c1 and rows r0..r1 is open.
bool Open(const DungeonLayout& g, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c)
      if (g.Wall(c, r)) return false;
  return true;
}

// One room: the first wall is long and fixed; the three after it measure the free run
// beside their side and grow only into open space, so no two walls meet and the room
// stays one.
void WalledRoom(DungeonLayout* g) {
  const int32_t w = g->width, h = g->height;
  Border(g);
  int32_t side = Draw(40) / 10;
  for (int32_t i = 0; i < 4; ++i, side = (side + 1) % 4) {
    if (side == 0) {  // hanging from the top border
      const int32_t x = Pick(3, w, 4, 6);
      int32_t len = 0;
      if (i == 0) {
        len = Pick(4, h, 4, 7);
      } else if (h > 1) {
        int32_t f = 0;
        for (int32_t y = 1; y < h && Open(*g, x - 1, x + 1, y, y + 1); ++y) ++f;
        if (f > 2) len = Pick(2, f, 2, 3);
      }
      for (int32_t y = 1; y <= len; ++y) g->Set(x, y);
    } else if (side == 1) {  // from the left border
      const int32_t y = Pick(3, h, 4, 6);
      int32_t len = 0;
      if (i == 0) {
        len = Pick(4, w, 4, 7);
      } else if (w > 1) {
        int32_t f = 0;
        for (int32_t x = 1; x < w && Open(*g, x, x + 1, y - 1, y + 1); ++x) ++f;
        if (f > 2) len = Pick(2, f, 2, 3);
      }
      for (int32_t x = 1; x <= len; ++x) g->Set(x, y);
    } else if (side == 2) {  // standing on the bottom border: L - 1 cells
      const int32_t x = Pick(3, w, 4, 6);
      int32_t len = 0;
      if (i == 0) {
        len = Pick(4, h, 4, 7);
      } else if (h > 2) {
        int32_t f = 0;
        for (int32_t y = h - 2; f + 2 < h && Open(*g, x - 1, x + 1, y - 1, y); --y) ++f;
        if (f > 2) len = Pick(2, f, 2, 3);
      }
      for (int32_t y = h - 2; len > 0 && y >= h - len; --y) g->Set(x, y);
    } else {  // from the right border
      const int32_t y = Pick(3, h, 4, 6);
      if (i == 0) {
        // The first of these cells is the border itself.
        const int32_t len = Pick(4, w, 4, 7);
        for (int32_t x = w - 1; x >= w - len; --x) g->Set(x, y);
      } else if (w > 2) {
        int32_t f = 0;
        for (int32_t x = w - 2; x > 0 && Open(*g, x - 1, x, y - 1, y + 1); --x) ++f;
        if (f > 2) {
          const int32_t len = Pick(2, f, 2, 3);
          for (int32_t x = w - 2; x >= w - len; --x) g->Set(x, y);
        }
      }
    }
  }
}

void PillarRoom(DungeonLayout* g, int32_t spacing) {
  const int32_t s = spacing + 1;
  Border(g);
  for (int32_t r = s; r < g->height - 2; r += s)
    for (int32_t k = s; k < g->width - 2; k += s) g->Set(k, r);
}

// One channel 0 .. trunc(q + 1.0) from one draw.
uint32_t Channel(float q) { return static_cast<uint32_t>((q + 1.0f) * (NextRandom() * (1.0f / 32768.0f))) & 0xFFu; }

uint32_t Colour(float q) {
  const uint32_t r = Channel(q);
  const uint32_t g = Channel(q);
  const uint32_t b = Channel(q);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

}  // namespace

void GenerateDungeonLayout(DungeonLayout* out, int32_t width, int32_t height, int32_t kind) {
  out->width = width > 0 ? width : 0;
  out->height = height > 0 ? height : 0;
  out->cells.assign(size_t(out->width) * size_t(out->height), 0);
  if (out->cells.empty()) return;
  switch (kind) {
    case kDungeonMaze1: Maze(out, 1, false); break;
    case kDungeonMaze2: Maze(out, 2, false); break;
    case kDungeonMazeGaps1: Maze(out, 1, true); break;
    case kDungeonMazeGaps2: Maze(out, 2, true); break;
    case kDungeonWalledRoom: WalledRoom(out); break;
    case kDungeonPillarRoom: {
      // Two spacings are drawn and the first is thrown away: the floors of a seed depend
      // on the draw it takes.
      RandRangeInt(3, 2);
      PillarRoom(out, RandRangeInt(3, 2));
      break;
    }
    default: break;
  }
}

float DungeonBrightness(int32_t floor) {
  float b = static_cast<float>(10 - floor / 10) * 0.1f;
  if (b < 0.1f) b = 0.1f;
  if (b >= 1.0f) b = 0.95f;
  return b;
}

DungeonLighting LightDungeonFloor(int32_t floor) {
  const float b = DungeonBrightness(floor);
  DungeonLighting out;
  gpu::Light& l = out.light;
  l = gpu::Light{};
  l.type = gpu::LightType::Directional;
  // A channel can pass 1.0: the deepest floors stay dark through the ambient colour.
  const float h = b * 0.5f;
  l.diffuse.r = h + NextRandom() * (1.0f / 32768.0f) * (b - h + 1.0f);
  l.diffuse.g = h + NextRandom() * (1.0f / 32768.0f) * (b - h + 1.0f);
  l.diffuse.b = h + NextRandom() * (1.0f / 32768.0f) * (b - h + 1.0f);
  l.diffuse.a = 0;
  l.specular = {1.0f, 1.0f, 1.0f, 0};
  const float len = std::sqrt(1.0f + 0.64f + 0.64f);
  l.direction = {1.0f / len, -0.8f / len, 0.8f / len};
  l.range = 1000.0f;
  const float q = b * 255.0f;
  out.ambient = Colour(q);
  out.fogColour = Colour(q);
  return out;
}

const char* DungeonCaption(int32_t kind) {
  static const char* const kCaptions[kDungeonKindCount] = {
      // 道幅1mの入り組んだダンジョン
      "\x93\xB9\x95\x9D" "1m\x82\xCC\x93\xFC\x82\xE8\x91g\x82\xF1\x82\xBE\x83_\x83\x93\x83W\x83\x87\x83\x93\n",
      // 道幅2mの入り組んだダンジョン
      "\x93\xB9\x95\x9D" "2m\x82\xCC\x93\xFC\x82\xE8\x91g\x82\xF1\x82\xBE\x83_\x83\x93\x83W\x83\x87\x83\x93\n",
      // 道幅1mで隙間のあるダンジョン
      "\x93\xB9\x95\x9D" "1m\x82\xC5\x8C\x84\x8A\xD4\x82\xCC\x82\xA0\x82\xE9\x83_\x83\x93\x83W\x83\x87\x83\x93\n",
      // 道幅2mで隙間のあるダンジョン
      "\x93\xB9\x95\x9D" "2m\x82\xC5\x8C\x84\x8A\xD4\x82\xCC\x82\xA0\x82\xE9\x83_\x83\x93\x83W\x83\x87\x83\x93\n",
      // 一つの大きな部屋から、4つの壁を伸ばしたダンジョン
      "\x88\xEA\x82\xC2\x82\xCC\x91\xE5\x82\xAB\x82\xC8\x95\x94\x89\xAE\x82\xA9\x82\xE7\x81" "A4\x82\xC2\x82\xCC"
      "\x95\xC7\x82\xF0\x90L\x82\xCE\x82\xB5\x82\xBD\x83_\x83\x93\x83W\x83\x87\x83\x93\n",
      // 一つの大きな部屋で、ランダムに柱があるダンジョン
      "\x88\xEA\x82\xC2\x82\xCC\x91\xE5\x82\xAB\x82\xC8\x95\x94\x89\xAE\x82\xC5\x81" "A\x83\x89\x83\x93\x83_"
      "\x83\x80\x82\xC9\x92\x8C\x82\xAA\x82\xA0\x82\xE9\x83_\x83\x93\x83W\x83\x87\x83\x93\n",
  };
  return kind >= 0 && kind < kDungeonKindCount ? kCaptions[kind] : nullptr;
}
