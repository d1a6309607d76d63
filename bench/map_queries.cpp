// The battle maps' per-frame queries on a tiled room of about 4,500 collision faces (a
// 40 x 40 floor of unit tiles, 4-high walls of unit tiles, an event strip and a ramp) and
// on the 20 x 20 built-in grid floor; and loading the demo's battle map.
// Goals: mesh SphereVsMap under 5 us a query, grid SphereVsMap under 1 us, SegmentHit
// under 20 us, a ground ray under 10 us, the load under 20 ms, and 62 units plus the
// camera (cell, push-out, ground ray and move segment each) well under 1 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../tests/world3d/room_files.h"
#include "chara3d/anime_chara_factory.h"
#include "core/mesh_loading.h"
#include "core/render_device.h"
#include "goal_report.h"
#include "platform/gpu/null_device.h"
#include "temp_game_folder.h"
#include "world3d/map_simple_pty.h"

namespace {

std::vector<maptest::Quad> TiledRoom() {
  std::vector<maptest::Quad> q;
  constexpr int kHalf = 20;
  for (int x = -kHalf; x < kHalf; ++x)
    for (int z = -kHalf; z < kHalf; ++z)
      q.push_back({{float(x), 0, float(z)}, {float(x), 0, float(z + 1)}, {float(x + 1), 0, float(z + 1)},
                   {float(x + 1), 0, float(z)}, 0});
  for (int t = -kHalf; t < kHalf; ++t)
    for (int y = 0; y < 4; ++y) {
      const float a = float(t), b = float(t + 1), lo = float(y), hi = float(y + 1), w = kHalf;
      q.push_back({{-w, lo, a}, {-w, hi, a}, {-w, hi, b}, {-w, lo, b}, 0});
      q.push_back({{w, lo, b}, {w, hi, b}, {w, hi, a}, {w, lo, a}, 0});
      q.push_back({{b, lo, -w}, {b, hi, -w}, {a, hi, -w}, {a, lo, -w}, 0});
      q.push_back({{a, lo, w}, {a, hi, w}, {b, hi, w}, {b, lo, w}, 0});
    }
  q.push_back({{19.8f, 0, 0}, {19.8f, 4, 0}, {19.8f, 4, -5}, {19.8f, 0, -5}, 1});
  q.push_back({{0, 0, 1}, {0, 0, 3}, {2, 1, 3}, {2, 1, 1}, 0});
  return q;
}

// A game folder with the room as map and collision model, and a null device.
class Fixture {
 public:
  Fixture() { std::ofstream("room.x") << maptest::QuadsX(TiledRoom(), {"atb_kabe.bmp", "atb_event03.bmp"}); }

 private:
  benchfolder::TempGameFolder folder_{"map_floor.x", "map_atari.x", "map_wall01.x", "map_0000.lua"};
};

Fixture& Folder() {
  static Fixture f;
  return f;
}

C_MapPty& Room() {
  Folder();
  static C_MapPty* map = [] {
    auto* m = new C_MapPty();
    if (m->Create(0, "room.x", "room.x", "") != 0) std::abort();
    m->LockCollisionMesh();
    return m;
  }();
  return *map;
}

C_MapSimplePty& Floor() {
  static C_MapSimplePty* map = [] {
    auto* m = new C_MapSimplePty();
    m->BuildLayoutGrid(0);
    return m;
  }();
  return *map;
}

// Positions spread over the room, some against its walls.
m3d::Vec3 Spot(int i) { return {float((i * 7) % 39) - 19.3f, 0.45f, float((i * 13) % 39) - 19.6f}; }

void BM_MeshSphereVsMap(benchmark::State& state) {
  C_MapPty& m = Room();
  int i = 0;
  for (auto _ : state) {
    const m3d::Vec3 c = Spot(i++);
    m3d::Vec3 push;
    int32_t event;
    benchmark::DoNotOptimize(m.SphereVsMap(&push, nullptr, c, 0.5f, m.CellIndex(c), &event, 1));
  }
}
BENCHMARK(BM_MeshSphereVsMap);

void BM_GridSphereVsMap(benchmark::State& state) {
  C_MapSimplePty& m = Floor();
  int i = 0;
  for (auto _ : state) {
    const m3d::Vec3 c = {float((i * 7) % 19) - 9.3f, 0, float((i * 13) % 19) - 9.6f};
    ++i;
    m3d::Vec3 push;
    benchmark::DoNotOptimize(m.SphereVsMap(&push, nullptr, c, 0.3f, 0, nullptr, 0));
  }
}
BENCHMARK(BM_GridSphereVsMap);

void BM_SegmentHit(benchmark::State& state) {
  C_MapPty& m = Room();
  int i = 0;
  for (auto _ : state) {
    const m3d::Vec3 a = Spot(i++);
    m3d::Vec3 point;
    benchmark::DoNotOptimize(m.SegmentHit(&point, &m, {a.x, 1, a.z}, {a.x + 0.3f, 1, a.z + 0.2f}, 0.1f));
  }
}
BENCHMARK(BM_SegmentHit);

void BM_GroundRay(benchmark::State& state) {
  C_MapPty& m = Room();
  int i = 0;
  for (auto _ : state) {
    float d;
    benchmark::DoNotOptimize(m.RayDown(Spot(i++), 0.08f, 99999.9f, &d));
  }
}
BENCHMARK(BM_GroundRay);

// The demo's battle map as the battle loads it: both models, the cells, the Lua map data
// with its grids and the wall block it places.
void BM_LoadMap(benchmark::State& state) {
  Folder();
  g_AnimeCharaFactory = new C_AnimeCharaFactory();
  for (auto _ : state) {
    C_MapSimplePty m;
    m.Create(0, "map_floor.x", "map_atari.x", "map_0000.lua");
    m.LoadLayoutLua();
    benchmark::DoNotOptimize(m.cellTotal);
  }
  delete g_AnimeCharaFactory;
  g_AnimeCharaFactory = nullptr;
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

// One model read alone, through the child process that guards the importer.
void BM_ReadOneModel(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    std::vector<mesh::MeshMaterial> materials;
    mesh::Mesh* m = nullptr;
    LoadMeshFromPackage("map_atari.x", g_Device, &materials, &m);
    if (m) m->Release();
  }
}
BENCHMARK(BM_ReadOneModel)->Unit(benchmark::kMillisecond);

// One frame's map work of 62 units and the camera.
void BM_UnitsFrame(benchmark::State& state) {
  C_MapPty& m = Room();
  for (auto _ : state) {
    for (int u = 0; u < 63; ++u) {
      const m3d::Vec3 c = Spot(u);
      m3d::Vec3 push, point;
      int32_t event;
      float d;
      m.SphereVsMap(&push, nullptr, c, u == 62 ? 0.2f : 0.5f, m.CellIndex(c), &event, u != 62);
      if (u == 62) continue;
      m.RayDown(c, 0.08f, 99999.9f, &d);
      benchmark::DoNotOptimize(m.SegmentHit(&point, &m, {c.x, 1, c.z}, {c.x + 0.1f, 1, c.z + 0.1f}, 0.1f));
    }
  }
}
BENCHMARK(BM_UnitsFrame)->Unit(benchmark::kMicrosecond);

const bool kGoals[] = {
    goal::AtMost("map: mesh SphereVsMap a query", {"BM_MeshSphereVsMap", "", 1e6, "us"}, 5),
    goal::AtMost("map: grid SphereVsMap a query", {"BM_GridSphereVsMap", "", 1e6, "us"}, 1),
    goal::AtMost("map: SegmentHit a query", {"BM_SegmentHit", "", 1e6, "us"}, 20),
    goal::AtMost("map: ground ray", {"BM_GroundRay", "", 1e6, "us"}, 10),
    goal::AtMost("map: load both models, cells and grids", {"BM_LoadMap", "", 1e3, "ms"}, 20),
    goal::AtMost("map: 62 units and the camera a frame", {"BM_UnitsFrame", "", 1e3, "ms"}, 0.5, "<= 0.5 ms (well under 1)"),
};

// The load reads three models (map, collision, wall block), each imported in a child
// process; how much of the load that is, measured in the same run.
const bool kWhy = [] {
  goal::Goals().push_back([](const goal::Results& r) {
    auto load = r.find("BM_LoadMap"), one = r.find("BM_ReadOneModel");
    if (load == r.end() || one == r.end() || load->second.realSeconds <= 20e-3) return;
    goal::Why("map: load both models, cells and grids",
              "its three model reads alone take about " + goal::Figure(3 * one->second.realSeconds * 1e3, "ms") +
                  " (each model is imported in a child process that guards against the importer, and the "
                  "read waits for it); the map's own cells and grids add little");
  });
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
