#pragma once
// A fresh folder in the temporary directory (an asset root for a test), removed afterwards. Unique
// per process and per instance, so tests may run in parallel.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sluice::testing_support {

class TempRoot {
 public:
  TempRoot() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("sluice_test_root_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempRoot() { std::filesystem::remove_all(path_); }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  // Writes `text` to the file `name` below the folder, making its folders.
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sluice::testing_support
