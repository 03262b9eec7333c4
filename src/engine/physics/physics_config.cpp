/*
 * Turns a JSON document into a layer table and world settings, and keeps one such pair per engine
 * context. The first call to Current or CurrentSettings goes through Loaded, which runs LoadFile
 * and then Parse and stores the result. SetCurrent fills the same slot directly, so the file is
 * not read at all if it comes first. Parse builds into locals and hands them over only at its end.
 */
#include "engine/physics/physics_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/assets.h"
#include "engine/engine_context.h"
#include "engine/log.h"

namespace sluice {

namespace {

struct Config {
  PhysicsLayers layers;
  PhysicsSettings settings;
};

// The current world's configuration; empty until it is first used or set.
std::optional<Config>& Slot() { return EngineContext::Current().Get<std::optional<Config>>(); }

// Returns a reference into the slot, so a later SetCurrent changes what holders of an earlier
// result see.
Config& Loaded() {
  auto& slot = Slot();
  if (!slot) {
    Config c;
    std::string error;
    if (!PhysicsLayers::LoadFile(PhysicsLayers::DefaultPath(), c.layers, c.settings, error)) {
      Log::Error(error);
      // Defaults are stored after a failure too. The slot is then filled, so a bad file is tried
      // and logged once per context, not on every lookup.
      c = Config{};
    }
    slot = std::move(c);
  }
  return *slot;
}

// An absent key is a success that leaves `out` at its default. The range is checked as long long
// before narrowing to int, so 4294967297 is rejected instead of wrapping to 1. A number written as
// 8.0 is not an integer here and fails.
bool ReadInt(const nlohmann::json& j, const char* key, int lo, int hi, int& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
    error = std::string("/") + key + ": expected an integer from " + std::to_string(lo) + " to " +
            std::to_string(hi);
    return false;
  }
  out = it->get<int>();
  return true;
}

bool ReadBool(const nlohmann::json& j, const char* key, bool& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_boolean()) {
    error = std::string("/") + key + ": expected true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

}  // namespace

PhysicsLayers::PhysicsLayers() {
  names_[0] = "Default";
  masks_.fill(0xFFFFFFFFu);
}

const PhysicsLayers& PhysicsLayers::Current() { return Loaded().layers; }
const PhysicsSettings& PhysicsLayers::CurrentSettings() { return Loaded().settings; }

void PhysicsLayers::SetCurrent(const PhysicsLayers& layers, const PhysicsSettings& settings) {
  Slot() = Config{layers, settings};
}

int PhysicsLayers::IndexOf(std::string_view name) { return Current().Find(name); }

// Sets one bit per name found: names at layers 0 and 3 give 1 | 8 = 9.
uint32_t PhysicsLayers::MaskOf(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto n : names)
    if (int i = IndexOf(n); i >= 0) mask |= 1u << i;
  return mask;
}

const std::string& PhysicsLayers::NameOf(int layer) const {
  // Static, because the function returns a reference that must stay valid when no layer matches
  // the index.
  static const std::string none;
  return layer >= 0 && layer < kCount ? names_[layer] : none;
}

int PhysicsLayers::Find(std::string_view name) const {
  // Unnamed layers hold "", so without this test an empty name would match the first unused layer.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

void PhysicsLayers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) names_[layer] = std::move(name);
}

// Updates both rows to keep the matrix symmetric; the contact filter reads only one of them.
// Separating 1 and 3 clears bit 3 of row 1 and bit 1 of row 3. Index clamps its argument, so layer
// 40 edits layer 31, whereas SetName ignores such an index.
void PhysicsLayers::SetCollides(int a, int b, bool collide) {
  a = Index(a);
  b = Index(b);
  if (collide) {
    masks_[a] |= 1u << b;
    masks_[b] |= 1u << a;
  } else {
    masks_[a] &= ~(1u << b);
    masks_[b] &= ~(1u << a);
  }
}

bool PhysicsLayers::Parse(std::string_view text, PhysicsLayers& layersOut, PhysicsSettings& settingsOut,
                          std::string& error) {
  // The last argument turns exceptions off: bad text comes back as a discarded value, tested next.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = ": not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    error = ": expected an object";
    return false;
  }
  PhysicsLayers layers;
  PhysicsSettings settings;
  if (auto it = j.find("layers"); it != j.end()) {
    // Drops the constructor's "Default" as well, so once a document has "layers", only the names
    // it lists exist.
    layers.names_.fill("");
    auto setName = [&](int index, const std::string& name, const std::string& where) {
      // Skipped before the duplicate test, so that several layers may be left unused.
      if (name.empty()) return true;
      if (layers.Find(name) >= 0) {
        error = where + ": layer name '" + name + "' is used twice";
        return false;
      }
      layers.names_[index] = name;
      return true;
    };
    if (it->is_array()) {
      if (it->size() > kCount) {
        error = "/layers: more than 32 layers";
        return false;
      }
      for (size_t i = 0; i < it->size(); ++i) {
        std::string where = "/layers/" + std::to_string(i);
        if (!(*it)[i].is_string()) {
          error = where + ": expected a layer name (\"\" for an unused layer)";
          return false;
        }
        if (!setName(static_cast<int>(i), (*it)[i].get<std::string>(), where)) return false;
      }
    } else if (it->is_object()) {
      for (auto& [name, index] : it->items()) {
        std::string where = "/layers/" + name;
        if (!index.is_number_integer() || index.get<long long>() < 0 || index.get<long long>() >= kCount) {
          error = where + ": expected a layer index from 0 to 31";
          return false;
        }
        // Only the object form can give one index two names; the array form visits each index
        // once.
        if (!layers.names_[index.get<int>()].empty()) {
          error = where + ": layer " + std::to_string(index.get<int>()) + " is named twice";
          return false;
        }
        if (!setName(index.get<int>(), name, where)) return false;
      }
    } else {
      error = "/layers: expected an array of names or an object of name: index";
      return false;
    }
  }
  if (auto it = j.find("ignore"); it != j.end()) {
    if (!it->is_array()) {
      error = "/ignore: expected an array of [layer, layer] pairs";
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& pair = (*it)[i];
      std::string where = "/ignore/" + std::to_string(i);
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        error = where + ": expected a pair of layer names";
        return false;
      }
      // Names resolve against the table just read, not the one in force, so "layers" has to be
      // handled first. Without that key, only "Default" can be found here.
      int a = layers.Find(pair[0].get<std::string>()), b = layers.Find(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        // Names the first element that failed: 0 if `a` is unknown, even when `b` is unknown too.
        error = where + "/" + (a < 0 ? "0" : "1") + ": unknown layer '" +
                pair[a < 0 ? 0 : 1].get<std::string>() + "'";
        return false;
      }
      // A pair may name the same layer twice, which stops that layer's colliders from hitting each
      // other.
      layers.SetCollides(a, b, false);
    }
  }
  if (auto it = j.find("gravity"); it != j.end()) {
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
      error = "/gravity: expected [x, y]";
      return false;
    }
    settings.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  }
  // The chain stops at the first failure, so `error` describes that key and is not overwritten by
  // a later one.
  if (!ReadInt(j, "velocityIterations", 1, 100, settings.velocityIterations, error) ||
      !ReadInt(j, "positionIterations", 0, 100, settings.positionIterations, error) ||
      !ReadBool(j, "continuous", settings.continuous, error) ||
      !ReadBool(j, "allowSleep", settings.allowSleep, error))
    return false;
  layersOut = std::move(layers);
  settingsOut = settings;
  return true;
}

bool PhysicsLayers::LoadFile(const std::string& path, PhysicsLayers& layers, PhysicsSettings& settings,
                             std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!Parse(ss.str(), layers, settings, error)) {
    // Errors from Parse start with a JSON pointer or a colon, so plain joining gives
    // "physics.json/gravity: expected [x, y]".
    error = path + error;
    return false;
  }
  return true;
}

std::string PhysicsLayers::DefaultPath() { return (AssetLibrary::DefaultRoot() / "config" / "physics.json").string(); }

}  // namespace sluice
