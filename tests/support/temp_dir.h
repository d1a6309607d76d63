// Scratch folders for tests: a fresh folder under the system's temporary folder, removed
// with everything in it, and the same made the current folder for its life (the game
// reads its data by relative name, so most tests run inside their game folder).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "orvanta-test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    char* made = mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr) << tmpl;
    path_ = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Enters a folder for the life of the object and goes back where it was.
class CwdGuard {
 public:
  explicit CwdGuard(const std::string& dir) {
    char buf[PATH_MAX];
    EXPECT_NE(getcwd(buf, sizeof buf), nullptr);
    old_ = buf;
    EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
  }
  ~CwdGuard() { EXPECT_EQ(chdir(old_.c_str()), 0); }
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;

 private:
  std::string old_;
};

// A TempDir that is the current folder while it lives; the folder is left before it goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "orvanta-test") : dir_(prefix), cwd_(dir_.path()) {}
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& rel) const { return dir_ / rel; }

 private:
  TempDir dir_;
  CwdGuard cwd_;
};

}  // namespace testsupport
