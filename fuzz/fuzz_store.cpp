// Fuzz target: the preference store's opener. The input is the whole content of prefs.sqlite; the
// store opens it (moving it aside, or falling back to memory, when it is not a good store), then must
// answer reads and take a write. A crash, a hang or a sanitizer report is a fault.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace {
namespace fs = std::filesystem;

fs::path Folder() {
  static const fs::path dir = fs::temp_directory_path() / ("sluice-fuzz-store-" + std::to_string(::getpid()));
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sluice::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sluice::PrefStore;
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  fs::create_directories(Folder());
  {
    std::ofstream out(Folder() / PrefStore::kFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto store = PrefStore::Open(Folder());
  for (const sluice::PrefEntry& e : store->Entries()) {
    (void)store->GetInt(e.key);
    (void)store->GetFloat(e.key);
  }
  store->SetInt("IsUnlockedLevel1", 1);
  if (store->GetInt("IsUnlockedLevel1") != 1) std::abort();  // a write must be readable at once
  store->DeleteKey("IsUnlockedLevel1");
  if (store->HasKey("IsUnlockedLevel1")) std::abort();
  store->Save();
  store.reset();
  fs::remove_all(Folder(), ec);
  return 0;
}
