// Deformable pictures: a picture mapped onto a triangle mesh whose vertices sway, wobble
// when the picture moves, and spring back after a shake. Stand characters are these, and
// so are the parts of an event picture. The mesh comes from a .sldt file beside the
// picture; without one (or with deformable pictures switched off) the same class shows the
// picture on a flat quad of four vertices and keeps still.
//
// Mesh coordinates are normalised: the larger side of the picture spans -1..1, x right
// and y up. The world matrix scales them by half the larger side in pixels and places them
// in the y-up space of Begin2D(1, ...). Meshes are drawn outside any sprite batch, with the
// device's counter-clockwise culling and the depth test on, so the winding of the file's
// triangles matters.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx2d/base_chara_layer.h"
#include "platform/gpu/device.h"

// The mesh beside one layer page.
struct SolidMeshPage {
  char meshName[128] = {};
  // Multiplier of every v coordinate when the vertex buffer is written: a picture composed
  // from parts fills only the top of its texture.
  float vFactor = 1.0f;
  gpu::VertexBuffer* vertexBuffer = nullptr;
  gpu::IndexBuffer* indexBuffer = nullptr;
  int16_t vertexCount = 0;
  int16_t indexCount = 0;
  std::vector<float> positions;  // rest positions, 3 a vertex
  std::vector<int16_t> indices;
  std::vector<float> uvs;          // 2 a vertex
  std::vector<float> weights;      // times shakeRate; negative weights move
  float shakeRate = 0.5f;
  std::vector<float> displacement;  // 3 a vertex
  std::vector<float> velocity;      // 3 a vertex
  std::vector<float> impulse;       // 3 a vertex
  float impulseDecay = 0;
  int32_t shakeMs = 0;
  std::vector<float> returnRates;  // velocity kept per frame
  uint8_t autoSway = 0;
  float swayPeriod = 0;  // milliseconds / 2 pi
  float swayAmplitude = 0;
  float swayAngle = 0;
  float swayOffset[3] = {0, 0, 0};
  uint8_t usePageZ = 1;
  uint8_t releasePending = 0;
  uint8_t composite = 0;
  gpu::Matrix world = gpu::Matrix::Identity();

  bool HasPositions() const { return !positions.empty(); }
};

// Bytes of one mesh vertex: position, normal, colour, uv.
constexpr uint32_t kSolidVertexBytes = 36;
// Depth of a mesh whose page z is not used. The y-up projection keeps view depths 1..30
// with the eye at -10, so a world z of 20 would sit exactly on the far plane and any
// vertex swaying away from the eye would be clipped; 15 leaves room on both sides.
constexpr float kSolidDefaultDepth = 15.0f;

class C_SolidCharaLayer : public C_BaseCharaLayer {
 public:
  C_SolidCharaLayer();
  // Frees both mesh pages with their arrays and buffers.
  ~C_SolidCharaLayer() override;

  void Init() override {}
  void Clear() override {}
  int Update(int) override;
  int Tick() override { return Update(0); }
  // Never at rest while a mesh is loaded: it may sway or settle at any frame.
  bool AtRest() const override;
  // The layer pages and the mesh pages together; the sway stays with the new front.
  void SwapPages() override;
  bool IsBackPageShown() override;
  const char* GetPictureName() override;
  // The meshes, in the three passes that keep the target's alpha the front picture's own.
  void DrawPages(float z) override;
  int HandleMouse(int) override { return 0; }
  // Around a device reset: the buffers live in the default pool.
  virtual void ReleaseDeviceObjects();
  virtual void RestoreDeviceObjects();

  // Loads a picture with its mesh onto the page backPage selects and cross-fades to it.
  // overlay (null or empty: none) is an expression picture composed at (overlayX,
  // overlayY); partNames with partPositions (empty: none) compose an event picture;
  // pictureOverride (null or empty: none) shows another picture on the file's mesh.
  void LoadStandChara(const char* sldtName, const char* overlay, int32_t overlayX, int32_t overlayY,
                      uint32_t fadeMs, const std::vector<std::string>& partNames,
                      const std::vector<std::pair<int32_t, int32_t>>& partPositions, int backPage,
                      const char* pictureOverride);
  // An immediate change of picture and mesh.
  void ChangeStandChara(const char* sldtName);
  // Reads the mesh into the mesh page and sets the page's picture. False only for a
  // fixed-layout file that is missing or refused.
  bool LoadSldt(const char* sldtName, const char* pictureOverride, const std::vector<std::string>& partNames,
                const std::vector<std::pair<int32_t, int32_t>>& partPositions, const char* overlay,
                int32_t overlayX, int32_t overlayY, int backPage);
  void CreateMeshBuffers(int backPage);
  void FreeMesh(int backPage);
  void FadeOutSolidChara(uint32_t fadeMs);
  void ScaleMesh(float factor);

  // Motion.
  void AddShakeForce(float dx, float dy, float dz, float decay, int32_t durationMs);
  void StartMeshSway(int32_t periodMs, float amplitude, float angle);
  void StopMeshSway();
  void WriteRestVertices(int backPage);
  void SpringStep(int backPage);
  // The world matrix of a page's mesh from the page's placement.
  void UpdateWorld(int backPage);

  // One part of an event picture (front 1: the front page), drawn as one indexed list.
  void DrawPartMesh(uint8_t front);

  SolidMeshPage* Mesh(int backPage) { return meshPages[backPage ? pageIndex ^ 1 : pageIndex]; }
  SolidMeshPage* FrontMesh() { return meshPages[pageIndex]; }
  SolidMeshPage* BackMesh() { return meshPages[pageIndex ^ 1]; }
  // Either mesh page holds a mesh (a slot nothing was loaded into holds none).
  bool HasMesh() const { return meshPages[0]->HasPositions() || meshPages[1]->HasPositions(); }

  std::string compositionKey;
  uint8_t meshFromFile = 1;
  SolidMeshPage* meshPages[2];
  std::string sldtName;
  std::string overlayName;

 private:
  // The flat quad of a picture width x height.
  void BuildFlatQuad(SolidMeshPage* m, int32_t width, int32_t height);
  // Sets the page's picture: override, parts, overlay or plain, in that order.
  void SetUpPicture(const std::string& picture, const char* pictureOverride,
                    const std::vector<std::string>& partNames,
                    const std::vector<std::pair<int32_t, int32_t>>& partPositions, const char* overlay,
                    int32_t overlayX, int32_t overlayY, int backPage);
  void DrawMesh(SolidMeshPage* m, LayerPage* p);
  void ReleaseBuffers(SolidMeshPage* m);
  // The owner scene lets pictures shake (its user setting); on without a scene.
  bool ShakeAllowed() const;
  // Advances the shake clock of one mesh (after its vertices were written).
  static void StepShakeClock(SolidMeshPage* m);
};

// The picture of an expression: the base picture's name with its last character before
// the extension replaced by the overlay text (bs01_0.png with 2 gives bs01_2.png). A name
// without an extension or an empty base gives the base unchanged.
std::string ExpressionPictureName(const std::string& base, const std::string& overlay);

// The device states meshes are drawn with, for the life of the object, then put back:
// the depth test on (the parts of one mesh cover each other by depth) and faces wound
// counter-clockwise on screen culled, so a mesh shows only the side its file faces to the
// viewer.
class MeshDrawStates {
 public:
  MeshDrawStates();
  ~MeshDrawStates();
  MeshDrawStates(const MeshDrawStates&) = delete;
  MeshDrawStates& operator=(const MeshDrawStates&) = delete;

 private:
  uint32_t saved_[4] = {};
};

// Texture stages of the stand characters: the texture's colour blended over the vertex
// colour by the texture's alpha, alpha from both, separate alpha blending on.
void SetBlendTextureStages();
// Stage 0 back to texture x diffuse, separate alpha blending off.
void ResetTextureStages();
void DisableSeparateAlpha();
// The states the parts of an event picture are drawn with into the shared target.
void SetEventBlendStates();
