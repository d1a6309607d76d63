// The battle's mesh effects at their worst: all 128 effect objects in use, loaded from the
// demo's eight EffectInit files in turn, half of them riding on a unit, every one
// spinning, growing and changing colour. One update of all of them must stay under 1 ms
// of the frame. Beside it the same arithmetic written plainly over an array of structs
// (no objects, no virtual calls), measured in the same run: the effects' own step should
// cost little more than the work it has to do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chara3d/fx_chara.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/texture_fact.h"
#include "goal_report.h"
#include "platform/gpu/null_device.h"

namespace {

constexpr int kEffects = 128;
const char* const kFiles[] = {"EffectInit_0001.lua",      "EffectInit_0002.lua",      "EffectInit_0003.lua",
                              "EffectInit_Wind.lua",      "EffectInit_GrvHi_Ora.lua", "EffectInit_GrvHi_Spe.lua",
                              "EffectInit_zako0_at1.lua", "EffectInit_StatusUp.lua"};

// A game folder with the demo's effects, a null device and the caches.
class Folder {
 public:
  Folder() {
    path_ = (std::filesystem::temp_directory_path() / "orvanta-bench-XXXXXX").string();
    if (!mkdtemp(path_.data())) std::abort();
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(path_.c_str()) != 0) std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(ORVANTA_DEMO_DIR)) {
      const std::string n = entry.path().filename().string();
      if (n.rfind("EffectInit_", 0) == 0 || n.rfind("fx_", 0) == 0 || n == "weaponLine.bmp")
        std::filesystem::copy_file(entry.path(), n);
    }
    device_ = gpu::CreateNullDevice(gpu::PresentParams{});
    g_Device = device_;
    g_TextureFact = new C_TextureFact();
    g_TextureFact->Init();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
    g_FrameMs = 17;
    g_FrameFactor = g_FrameFactorCopy = 1.0f;
  }
  ~Folder() {
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    delete g_TextureFact;
    g_TextureFact = nullptr;
    g_Device = nullptr;
    device_->Release();
    if (chdir(old_.c_str()) != 0) std::perror("chdir");
    std::filesystem::remove_all(path_);
  }

 private:
  std::string path_, old_;
  gpu::Device* device_ = nullptr;
};

Folder& SharedFolder() {
  static Folder f;
  return f;
}

// The units half the effects ride on, walking and turning so the followers move too.
struct Riders {
  std::vector<std::unique_ptr<C_BaseChara>> units;
  Riders() {
    for (int i = 0; i < kEffects / 2; ++i) {
      auto u = std::make_unique<C_BaseChara>();
      u->position = {float(i % 8), 0, float(i / 8)};
      units.push_back(std::move(u));
    }
  }
  void Step() {
    for (auto& u : units) {
      u->position.x += 0.01f;
      u->rotation.y += 0.02f;
    }
  }
};

struct Effects {
  Riders riders;
  std::vector<std::unique_ptr<C_FXChara>> fx;
  Effects() {
    SharedFolder();
    for (int i = 0; i < kEffects; ++i) {
      auto e = std::make_unique<C_FXChara>();
      e->Load(kFiles[i % 8]);
      e->lifeTime = -1;  // kept alive: every timed step does the work of all 128
      e->colourMoving = 1;
      e->colourMove[0] = -0.001f;
      e->moveScale = {0.0001f, 0.0001f, 0.0001f};
      if (i % 2) e->SetTarget(riders.units[i / 2].get());
      fx.push_back(std::move(e));
    }
  }
  void Step() {
    riders.Step();
    const PadInput none{};
    for (auto& e : fx) e->Update(none);
  }
};

// The same step written plainly: spin, growth, the clamped colour and its packing, the
// ride on the unit, the turn about up, the move and the world matrix.
struct Plain {
  struct Item {
    m3d::Vec3 position, rotation, rotationSpeed, scale{1, 1, 1}, moveScale;
    float rgba[4] = {1, 1, 1, 1}, move[4] = {};
    uint32_t colour = 0;
    float speed = 0, verticalSpeed = 0, animTime = 0;
    m3d::Mat4 rotationMatrix, world;
    const C_BaseChara* target = nullptr;
  };
  Riders riders;
  std::vector<Item> items;
  Plain() {
    Effects loaded;  // the same starting values as the objects
    for (int i = 0; i < kEffects; ++i) {
      const C_FXChara& e = *loaded.fx[i];
      Item it;
      it.rotationSpeed = e.rotationSpeed;
      it.scale = e.scale;
      it.moveScale = e.moveScale;
      it.rgba[0] = e.red, it.rgba[1] = e.green, it.rgba[2] = e.blue, it.rgba[3] = e.alpha;
      for (int k = 0; k < 4; ++k) it.move[k] = e.colourMove[k];
      if (i % 2) it.target = riders.units[i / 2].get();
      items.push_back(it);
    }
  }
  void Step() {
    riders.Step();
    const float u = g_FrameFactorCopy;
    for (Item& it : items) {
      it.rotation += it.rotationSpeed * u;
      it.scale += it.moveScale * u;
      for (int k = 0; k < 4; ++k) it.rgba[k] = std::clamp(it.rgba[k] + it.move[k] * u, 0.0f, 1.0f);
      it.colour = uint32_t(it.rgba[3] * 255) << 24 | uint32_t(it.rgba[0] * 255) << 16 |
                  uint32_t(it.rgba[1] * 255) << 8 | uint32_t(it.rgba[2] * 255);
      if (it.target) {
        it.position = it.target->position;
        it.rotation.y = it.target->rotation.y;
      }
      const m3d::Vec3 axis{it.rotationMatrix.m[1][0], it.rotationMatrix.m[1][1], it.rotationMatrix.m[1][2]};
      it.rotationMatrix = m3d::RotationAxis(m3d::Normalize(axis), it.rotation.y);
      it.position += m3d::TransformNormal({0, it.verticalSpeed * g_FrameFactor, it.speed * g_FrameFactor},
                                          it.rotationMatrix);
      it.world = m3d::Scaling(it.scale) * m3d::RotationY(it.rotation.y + m3d::kPi) * m3d::Translation(it.position);
      it.animTime += u * 0.000125f;
    }
  }
};

void BM_FxCharaUpdate(benchmark::State& state) {
  Effects effects;
  int inUse = 0;
  for (auto& e : effects.fx) inUse += e->InUse();
  for (auto _ : state) {
    effects.Step();
    benchmark::ClobberMemory();
  }
  state.counters["in_use"] = inUse;
}
BENCHMARK(BM_FxCharaUpdate)->Unit(benchmark::kMicrosecond);

void BM_FxPlainUpdate(benchmark::State& state) {
  Plain plain;
  for (auto _ : state) {
    plain.Step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FxPlainUpdate)->Unit(benchmark::kMicrosecond);

const bool kGoals[] = {
    goal::AtMost("mesh effects: update of 128 effect objects in use", {"BM_FxCharaUpdate", "", 1e3, "ms"}, 1.0),
    goal::AtMost("mesh effects: the same step written plainly (baseline)", {"BM_FxPlainUpdate", "", 1e3, "ms"}, 1.0),
    goal::RatioAtMost("mesh effects: objects over the plain step", {"BM_FxCharaUpdate"}, {"BM_FxPlainUpdate"}, 1.5),
};

}  // namespace

ORVANTA_BENCH_MAIN()
