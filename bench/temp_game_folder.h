// What the benchmarks of the 3D objects share: a game folder in a temporary directory,
// made the working directory for the run with the demo files it asks for, and a null
// device as the engine's device; the end puts the directory back and removes the folder.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/render_device.h"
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

}  // namespace benchfolder
