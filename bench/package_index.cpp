// Start-up index build of a full archive and the read of one large packaged entry.
// Goals: a 77,101-entry index in under 50 ms; packaged reads at 2 GB/s or more. The index
// is built for archives of 1k to 77k entries, so a cost that grows faster than the
// entries shows.
#include <benchmark/benchmark.h>

#include "goal_report.h"
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/package_index.h"

namespace {

constexpr uint32_t kKey = 0x13572468u;

void PutWord(std::string& s, size_t at, uint32_t v) {
  v ^= kKey;
  std::memcpy(&s[at], &v, 4);
}

// Writes an archive of count small entries, plus one entry of bigSize bytes when asked.
void WriteArchive(const std::string& path, int count, size_t bigSize) {
  const int entries = count + (bigSize ? 1 : 0);
  std::string bytes(kArchiveHeaderBytes + static_cast<size_t>(entries) * kArchiveEntryBytes, '\0');
  std::string data;
  for (int e = 0; e < entries; ++e) {
    char name[kArchiveNameBytes] = {};
    size_t size = e < count ? 16 : bigSize;
    if (e < count) std::snprintf(name, sizeof name, "chara\\face%02d\\pic_%06d.png", e % 40, e);
    else std::snprintf(name, sizeof name, "movie\\big.bin");
    size_t at = kArchiveHeaderBytes + static_cast<size_t>(e) * kArchiveEntryBytes;
    uint32_t offset = static_cast<uint32_t>(bytes.size() + data.size() + (e < count ? 0 : 12345));
    if (e == count) data.append(12345, '\0');  // an entry at an offset that is not page-aligned
    std::string d(size, '\0');
    for (size_t i = 0; i < size; ++i) d[i] = static_cast<char>(i * 31 + e);
    DescramblePackageData(reinterpret_cast<uint8_t*>(d.data()), d.size(), kKey);
    data += d;
    for (size_t w = 0; w < kArchiveNameBytes; w += 4) {
      uint32_t v;
      std::memcpy(&v, name + w, 4);
      PutWord(bytes, at + w, v);
    }
    PutWord(bytes, at + 128, static_cast<uint32_t>(size));
    PutWord(bytes, at + 132, offset);
  }
  bytes += data;
  PutWord(bytes, 0, static_cast<uint32_t>(bytes.size()));
  PutWord(bytes, 4, static_cast<uint32_t>(entries));
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A game folder for one benchmark; the process works in it while the benchmark runs.
class GameFolder {
 public:
  GameFolder(int count, size_t bigSize) {
    path_ = (std::filesystem::temp_directory_path() / "orvanta-bench-XXXXXX").string();
    if (!mkdtemp(path_.data())) std::abort();
    WriteArchive(path_ + "/data.pkg", count, bigSize);
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(path_.c_str()) != 0) std::abort();
    SetPackageKey(kKey);
  }
  ~GameFolder() {
    ResetPackageIndexes();
    SetPackageKey(std::nullopt);
    if (chdir(old_.c_str()) != 0) std::perror("chdir");
    std::filesystem::remove_all(path_);
  }

 private:
  std::string path_, old_;
};

void BM_BuildIndex(benchmark::State& state) {
  GameFolder folder(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) {
    ResetPackageIndexes();
    if (BuildPackageIndex() != 0) state.SkipWithError("index build failed");
    benchmark::DoNotOptimize(g_PackageIndex.size());
  }
  state.counters["entries"] = static_cast<double>(g_PackageIndex.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildIndex)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(77101)->Unit(benchmark::kMillisecond);

void BM_ReadPackaged10MiB(benchmark::State& state) {
  const size_t size = 10u << 20;
  GameFolder folder(0, size);
  if (BuildPackageIndex() != 0) state.SkipWithError("index build failed");
  for (auto _ : state) {
    // A fresh buffer each time, as every loader gets one.
    std::vector<uint8_t> out;
    if (ReadPackagedFile("big.bin", out) != PackageRead::Ok || out.size() != size) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_ReadPackaged10MiB)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kIndexGoal =
    goal::AtMost("package index, 77,101 entries", {"BM_BuildIndex/77101", "", 1e3, "ms"}, 50);
[[maybe_unused]] const bool kReadGoal =
    goal::AtLeast("packaged read, 10 MiB entry", {"BM_ReadPackaged10MiB", "bytes_per_second", 1e-9, "GB/s"}, 2);

}  // namespace

ORVANTA_BENCH_MAIN()
