// Fuzz target: the document loader. The input is a document's text, read as a file outside the asset
// root (so the names it refers to resolve to the real assets): it is validated as any document is,
// and a good template is built as a scene in a world with physics, which then runs one frame. A
// crash, a hang or a sanitizer report is a fault; a refused document is the expected answer to most
// inputs.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/document.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"

namespace {
namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.0f / 60.0f;

fs::path File() {
  static const fs::path file =
      fs::temp_directory_path() / ("sluice-fuzz-document-" + std::to_string(::getpid())) / "fuzz.json";
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sluice::Log::SetConsoleEnabled(false);
  fs::create_directories(File().parent_path());
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(File().parent_path(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sluice;
  {
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A fresh library each time: a library keeps every document it has read, good or bad.
  AssetLibrary library(AssetLibrary::DefaultRoot());
  library.MakeCurrent();
  if (!library.Validate(File()).empty()) return 0;
  std::vector<std::string> faults;
  std::shared_ptr<const Template> tmpl = library.LoadTemplateFile(File(), faults);
  if (!tmpl) return 0;

  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  store->MakeCurrent();
  World world;
  PhysicsWorld::Ensure(world);
  if (library.LoadScene(tmpl, &world)) world.Step(kFrameSeconds);
  world.Quit();
  return 0;
}
