#pragma once
// The level catalogue as tests see it: the repository's asset root, the levels its catalogue
// (data/ReferenceData.json) lists, and a temporary asset root holding a known catalogue of the first
// three levels, for tests whose expectations name the catalogue's size or a level it lacks.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json_value.h"
#include "support/temp_root.h"

namespace sluice::testing_support {

inline std::filesystem::path RepositoryAssets() {
  return std::filesystem::path(SLUICE_TEST_DIR).parent_path() / "assets";
}

inline std::optional<JsonValue> ReadJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return JsonValue::Parse(text.str());
}

// The number of entries in the catalogue of the asset root `assets`; -1 when it cannot be read.
inline int CatalogueLevelCount(const std::filesystem::path& assets = RepositoryAssets()) {
  std::optional<JsonValue> doc = ReadJsonFile(assets / "data" / "ReferenceData.json");
  const JsonValue* fields = doc ? doc->Find("fields") : nullptr;
  const JsonValue* maps = fields ? fields->Find("stringOfMaps") : nullptr;
  return maps && maps->IsArray() ? static_cast<int>(maps->Size()) : -1;
}

// A level's number as its files carry it: 7 -> "007".
inline std::string Padded(int level) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", level);
  return buf;
}

// A copy of the repository's assets cut down to levels 1 to 3: the catalogue lists those three, the
// hint records are theirs alone, and the level files and mission sets of later levels are gone, so
// that lint finds the root as clean as the repository's.
class ThreeLevelAssets : public TempRoot {
 public:
  static constexpr int kLevels = 3;
  // A level number the root's catalogue lacks. (The repository's catalogue may hold every number a
  // level may have, so a level outside the catalogue needs a root of its own.)
  static constexpr int kUncatalogued = kLevels + 1;

  ThreeLevelAssets() {
    namespace fs = std::filesystem;
    fs::copy(RepositoryAssets(), Path(), fs::copy_options::recursive);
    std::string entries;
    for (int level = 1; level <= kLevels; ++level)
      entries += std::string(level > 1 ? ", " : "") + "\"levels/Map_" + Padded(level) + "\"";
    Write("data/ReferenceData.json",
          R"({"dataAsset": "ReferenceData", "fields": {"stringOfMaps": [)" + entries + "]}}");

    std::optional<JsonValue> hints = ReadJsonFile(Path() / "data/HintParameter.json");
    const JsonValue* fields = hints ? hints->Find("fields") : nullptr;
    const JsonValue* records = fields ? fields->Find("mapHints") : nullptr;
    JsonValue kept = JsonValue::Array();
    if (records)
      for (const JsonValue& record : records->Items())
        if (const JsonValue* id = record.Find("mapId"); id && id->AsInt() >= 1 && id->AsInt() <= kLevels)
          kept.Push(record);
    JsonValue doc = JsonValue::Object();
    doc["dataAsset"] = "HintParameter";
    doc["fields"]["mapHints"] = kept;
    Write("data/HintParameter.json", doc.Dump(2));

    for (int level = kLevels + 1; level <= CatalogueLevelCount(); ++level) {
      fs::remove(Path() / ("levels/Map_" + Padded(level) + ".json"));
      fs::remove(Path() / ("missions/" + Padded(level) + ".json"));
    }
  }
};

}  // namespace sluice::testing_support
