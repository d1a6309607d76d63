// Helpers for the archive and lookup tests: temporary game folders and hand-made archives.
#pragma once
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/package_index.h"
#include "platform/debug_out.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"
#include "support/debug_capture.h"

namespace pkgtest {

constexpr uint32_t kKey = 0x44332211u;

using testsupport::CwdGuard;
using testsupport::TempDir;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Builds an archive byte by byte, scrambled with the given key, with knobs to break it.
struct ArchiveBuilder {
  struct Entry {
    std::string name;  // code-page-932 bytes, may use "\" or "/"
    std::string data;  // plain
    int64_t offset = -1;            // where to put the data; -1: after the previous one
    int64_t sizeOverride = -1;      // a size word that lies
    int64_t offsetOverride = -1;    // an offset word that lies
    bool unterminated = false;      // fill all 128 name bytes
  };
  uint32_t key = kKey;
  std::vector<Entry> entries;
  int64_t sizeWordOverride = -1;
  int64_t countOverride = -1;

  ArchiveBuilder& Add(std::string name, std::string data, int64_t offset = -1) {
    entries.push_back({std::move(name), std::move(data), offset});
    return *this;
  }

  static void Scramble(std::string& data, uint32_t key) {
    DescramblePackageData(reinterpret_cast<uint8_t*>(data.data()), data.size(), key);
  }

  std::string Build() const {
    size_t pos = kArchiveHeaderBytes + entries.size() * kArchiveEntryBytes;
    std::string out(pos, '\0');
    auto put = [&](size_t at, uint32_t v) {
      v ^= key;
      std::memcpy(&out[at], &v, 4);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      size_t at = e.offset >= 0 ? static_cast<size_t>(e.offset) : out.size();
      if (out.size() < at) out.resize(at, '\0');
      std::string data = e.data;
      Scramble(data, key);
      if (out.size() < at + data.size()) out.resize(at + data.size(), '\0');
      std::memcpy(&out[at], data.data(), data.size());
      std::string name(kArchiveNameBytes, '\0');
      if (e.unterminated) name.assign(kArchiveNameBytes, 'n');
      else std::memcpy(name.data(), e.name.data(), std::min(e.name.size(), kArchiveNameBytes - 1));
      size_t ix = kArchiveHeaderBytes + i * kArchiveEntryBytes;
      for (size_t w = 0; w < kArchiveNameBytes; w += 4) {
        uint32_t v;
        std::memcpy(&v, &name[w], 4);
        put(ix + w, v);
      }
      put(ix + 128, static_cast<uint32_t>(e.sizeOverride >= 0 ? e.sizeOverride : static_cast<int64_t>(data.size())));
      put(ix + 132, static_cast<uint32_t>(e.offsetOverride >= 0 ? e.offsetOverride : static_cast<int64_t>(at)));
    }
    put(0, static_cast<uint32_t>(sizeWordOverride >= 0 ? sizeWordOverride : static_cast<int64_t>(out.size())));
    put(4, static_cast<uint32_t>(countOverride != -1 ? countOverride : static_cast<int64_t>(entries.size())));
    return out;
  }

  void WriteTo(const std::string& path) const { WriteBytes(path, Build()); }
};

// Resets the lookup state around each test and records message boxes and debug output.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPackageIndexes();
    SetPackageKey(kKey);
    savedGranularity_ = g_AllocGranularity;
    sys::SetMessageBoxHook([this](const sys::MessageBoxRequest& r) {
      boxes.push_back(r);
      return 0;
    });
    debugCapture_.emplace(debug);
  }
  void TearDown() override {
    ResetPackageIndexes();
    SetPackageKey(std::nullopt);
    g_AllocGranularity = savedGranularity_;
    sys::SetMessageBoxHook(nullptr);
    debugCapture_.reset();
  }

  // Builds both indexes of a game folder the way start-up does.
  int BuildIn(const std::string& dir) {
    CwdGuard cwd(dir);
    int r = BuildPackageIndex();
    g_LooseFileIndex.clear();
    BuildLooseFileIndex(dir, nullptr);
    return r;
  }

  std::string Read(const char* name) {
    std::vector<uint8_t> out;
    if (!ReadGameFile(name, out)) return "<none>";
    return AsString(out);
  }

  std::vector<sys::MessageBoxRequest> boxes;
  std::vector<std::string> debug;
  std::optional<testsupport::DebugCapture> debugCapture_;

 private:
  uint32_t savedGranularity_ = 0;
};

}  // namespace pkgtest
