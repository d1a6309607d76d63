// What the benchmarks of the 3D objects share: a game folder in a temporary directory,
// made the working directory for the run with the demo files it asks for, and a null
// device as the engine's device; the end puts the directory back and removes the folder.
// ModelCaches adds the texture and model caches the 3D objects load through.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "chara3d/anime_chara_factory.h"
#include "core/render_device.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/null_device.h"

namespace benchfolder {

class TempGameFolder {
 public:
  explicit TempGameFolder(std::initializer_list<const char*> demoFiles = {}) {
    path_ = (std::filesystem::temp_directory_path() / "orvanta-bench-XXXXXX").string();
    if (!mkdtemp(path_.data())) std::abort();
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(path_.c_str()) != 0) std::abort();
    for (const char* name : demoFiles) CopyDemoFile(name);
    device_ = gpu::CreateNullDevice(gpu::PresentParams{});
    g_Device = device_;
  }
  ~TempGameFolder() {
    g_Device = nullptr;
    device_->Release();
    if (chdir(old_.c_str()) != 0) std::perror("chdir");
    std::filesystem::remove_all(path_);
  }
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;

  static void CopyDemoFile(const std::string& name) {
    std::filesystem::copy_file(std::string(ORVANTA_DEMO_DIR) + "/" + name, name,
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::string path_, old_;
  gpu::Device* device_ = nullptr;
};

// The texture and model caches as the engine's, on the engine's device of the moment.
class ModelCaches {
 public:
  ModelCaches() {
    g_TextureFact = new C_TextureFact();
    g_TextureFact->Init();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
  ~ModelCaches() {
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    delete g_TextureFact;
    g_TextureFact = nullptr;
  }
  ModelCaches(const ModelCaches&) = delete;
  ModelCaches& operator=(const ModelCaches&) = delete;
};

}  // namespace benchfolder
