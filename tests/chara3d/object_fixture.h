// Helpers of the 3D object tests: a battle that records path requests, a map with a
// floor at a given height, and a null device that keeps the vertices drawn from memory.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "chara3d/base_chara.h"
#include "platform/gpu/null_device.h"

namespace charatest {

class RecordingBattle : public BattleServices {
 public:
  void PrependPathRequest(C_BaseChara* o) override { log.push_back("prepend"), queue.insert(queue.begin(), o); }
  void AppendPathRequest(C_BaseChara* o) override { log.push_back("append"), queue.push_back(o); }
  void CancelPathRequests(C_BaseChara* o) override { log.push_back("cancel"); }
  std::vector<std::string> log;
  std::vector<C_BaseChara*> queue;
};

class FloorMap : public MapQueries {
 public:
  explicit FloorMap(float floorY, int32_t wall = 0) : floorY_(floorY), wall_(wall) {}
  bool RayDown(const m3d::Vec3& from, float startOffset, float maxDistance, float* distance,
               m3d::Vec3* point) override {
    const float startY = from.y + startOffset;
    if (startY < floorY_ || startY - floorY_ > maxDistance) return false;
    *distance = startY - floorY_;
    *point = {from.x, floorY_, from.z};
    return true;
  }
  int32_t GetWallAt(const m3d::Vec3&) override { return wall_; }

 private:
  float floorY_;
  int32_t wall_;
};

// Keeps a copy of every DrawPrimitiveUP's vertices.
class VertexKeepingDevice : public gpu::NullDevice {
 public:
  VertexKeepingDevice() : gpu::NullDevice(gpu::PresentParams{}) {}
  gpu::Result DrawPrimitiveUP(gpu::PrimitiveType type, uint32_t count, const void* vertices,
                              uint32_t stride) override {
    const auto* b = static_cast<const uint8_t*>(vertices);
    drawn.emplace_back(b, b + size_t(count) * 3 * stride);
    return gpu::NullDevice::DrawPrimitiveUP(type, count, vertices, stride);
  }
  template <typename V>
  V Vertex(size_t draw, size_t i) const {
    V v;
    std::memcpy(&v, drawn[draw].data() + i * sizeof(V), sizeof(V));
    return v;
  }
  std::vector<std::vector<uint8_t>> drawn;
};

}  // namespace charatest
