#pragma once
// The asset library: documents by resource name, parsed once and shared; instantiation of templates;
// scene loading, at once or across frames. The format is in docs/assets.md.
//
// A resource name is a document's path under the asset root without ".json": "levels/Map_001",
// "prefabs/FixedPipe", "missions/001", "scenes/GamePlay". The root is the repository's assets/ folder
// (the SLUICE_ASSET_DIR compile definition), unless the SLUICE_ASSET_DIR environment variable or the
// library's constructor names another.
//
// Every document is read and compiled once per library: the first load parses and validates it (and
// every document it refers to) and keeps the result, good or bad; later loads return the same
// shared Template or asset, or the same faults. A bad document is never half used: the caller gets
// null (or no scene), the faults `FILE: JSON-POINTER: reason` go to the log at error level (or to the
// caller's list, for the overloads that take one), and nothing is left in the world.
//
// Threads: main thread only. LoadSceneAsync reads and parses files on a worker thread of its own.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document.h"

namespace sluice {

class Scene;
class World;

// An asynchronous scene load (LoadSceneAsync). It advances once per frame of the world it loads into:
// the documents are read and parsed on a worker thread, then compiled, then the objects are made a
// slice per frame (all suspended), then their fields are set, and finally the other scenes (except
// the objects kept with DontDestroyOnLoad) are unloaded and the new scene becomes active, its objects
// awoken. Until that last frame the old scenes run as before.
class SceneLoad {
 public:
  ~SceneLoad();
  // 0 at the start, never decreasing, 1 once done (whether it succeeded or not). It changes only at
  // the start of a frame of the world, so it reads the same throughout a frame.
  float Progress() const;
  bool IsDone() const;
  // Done and the scene is active.
  bool Succeeded() const;
  // The fault lines when it failed (also written to the log).
  const std::vector<std::string>& Errors() const;
  // The loaded scene once it has succeeded, else nullptr.
  Scene* GetScene() const;
  const std::string& Name() const;

  struct State;

 private:
  friend class AssetLibrary;
  friend class SceneLoadSystem;
  SceneLoad();
  std::unique_ptr<State> state_;
};

class AssetLibrary : private DocumentResolver {
 public:
  static constexpr size_t kObjectsPerFrame = 256;

  explicit AssetLibrary(std::filesystem::path root = DefaultRoot());
  ~AssetLibrary() override;
  AssetLibrary(const AssetLibrary&) = delete;
  AssetLibrary& operator=(const AssetLibrary&) = delete;

  // $SLUICE_ASSET_DIR when set, else the repository's assets/ folder.
  static std::filesystem::path DefaultRoot();
  // The library game code uses: the one last made current in the current world (or, outside any
  // world, in the outside context) while it still exists, else that world's own default library over
  // DefaultRoot(), made on first use and destroyed with the world.
  static AssetLibrary& Current();
  // Makes this library the current world's (it stays owned by the caller; a world built later starts
  // with its default library again).
  void MakeCurrent();

  const std::filesystem::path& Root() const { return root_; }
  // "prefabs/X.json" and "./prefabs/X" both name "prefabs/X".
  static std::string NormalizeName(std::string_view name);
  std::filesystem::path FileOf(std::string_view name) const;
  // The resource name of a file inside the root, or "" for a file outside it.
  std::string NameOfFile(const std::filesystem::path& file) const;

  // ---- templates (prefabs, levels, scenes) ----
  // The compiled template, or null with the faults logged.
  std::shared_ptr<const Template> LoadTemplate(std::string_view name);
  // The same, with the faults appended to `faults` instead of logged.
  std::shared_ptr<const Template> LoadTemplate(std::string_view name, std::vector<std::string>& faults);
  // A template document by file path (inside the root it is the same as loading its resource name;
  // outside it, the names it refers to are still resource names under the root). Faults not logged.
  std::shared_ptr<const Template> LoadTemplateFile(const std::filesystem::path& file, std::vector<std::string>& faults);

  // ---- data assets ----
  // The shared asset, or null with the faults logged.
  std::shared_ptr<DataAsset> LoadAsset(std::string_view name);
  std::shared_ptr<DataAsset> LoadAsset(std::string_view name, std::vector<std::string>& faults);
  // The asset as T; null (logged) when it is missing, bad, or of another type.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name);

  // Validates a document file of any kind, as a load would, without instantiating anything: its
  // faults and those of every document it refers to (empty when it is good). Used by `sluice lint`.
  std::vector<std::string> Validate(const std::filesystem::path& file);

  // ---- instantiation ----
  // A fresh copy of an object template under `parent` (null: a root of the active scene of the
  // current world), built complete before any of its handlers run (see TemplateBuild). Null, logged,
  // for a scene document.
  GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
  // LoadTemplate then Instantiate; null when the template is bad.
  GameObject* Instantiate(std::string_view name, GameObject* parent = nullptr);

  // ---- scenes ----
  // Loads a scene document (or an object template, as a scene of one root) at once: the loaded
  // scenes are replaced (World::ReplaceScenes) by one of the document's scene name, holding a fresh
  // copy of its roots. `world` null: the current world. On a bad document nothing changes and null is
  // returned (faults logged).
  Scene* LoadScene(std::string_view name, World* world = nullptr);
  Scene* LoadScene(std::shared_ptr<const Template> scene, World* world = nullptr);
  // Starts loading a scene across frames (see SceneLoad). The result is never null; a bad document
  // makes it finish unsuccessfully with the old scenes untouched.
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name, World* world = nullptr,
                                            size_t objectsPerFrame = kObjectsPerFrame);

  // With `wait`, a scene load's reading phase ends in the first frame it advances: that frame waits
  // for the worker's reads, so the load's frames and progress figures are the same on every machine
  // (the headless tools, for repeatable runs). Off by default: a game's frames never wait on files.
  void SetWaitForReads(bool wait) { waitForReads_ = wait; }
  bool WaitsForReads() const { return waitForReads_; }

  // Documents parsed so far (each document is parsed at most once).
  size_t ParseCount() const { return parseCount_.load(); }

  // Maps layer names in documents to physics layers (-1: not a layer). By default the names come
  // from config/physics.json under the root: {"layers": ["Default", ...]} (index = layer) or
  // {"layers": {"Default": 0, ...}}.
  void SetLayerResolver(std::function<int(std::string_view)> resolver);

 private:
  friend class SceneLoadSystem;
  struct Entry {
    bool done = false;     // false while it is being compiled (a reference back to it is a cycle)
    bool missing = false;  // no such file
    DocumentKind kind = DocumentKind::Object;
    std::shared_ptr<const Template> tmpl;
    std::shared_ptr<DataAsset> asset;
    std::vector<std::string> faults;
  };

  Entry& Load(const std::string& key, const std::string& name, const std::filesystem::path& file,
              const std::string& display);
  Entry& LoadName(const std::string& name);
  std::string Cycle(const std::string& key) const;
  // Adds the faults that keep `e` from serving as a template (or, with wantAsset, a data asset);
  // true when it can.
  bool Usable(const Entry& e, const std::string& key, const std::string& display, bool wantAsset,
              std::vector<std::string>& faults) const;
  void WrongAssetType(std::string_view name, const char* actual, const char* wanted);
  void Advance(SceneLoad& op);
  void Fail(SceneLoad& op, std::vector<std::string> errors);

  DocumentLink ResolveTemplate(const std::string& name) override;
  DocumentLink ResolveAsset(const std::string& name) override;
  DocumentLink Resolve(const std::string& name, bool wantAsset);
  bool ResolveLayer(const std::string& name, int& layer, std::string& reason) override;

  std::filesystem::path root_;
  std::map<std::string, Entry> entries_;
  std::vector<std::string> loading_;  // keys being compiled, outermost first
  std::map<std::string, ParseResult> preparsed_;  // read ahead by scene loads, not compiled yet
  std::vector<std::weak_ptr<SceneLoad>> loads_;
  std::atomic<size_t> parseCount_{0};
  std::function<int(std::string_view)> layers_;
  bool layersRead_ = false;
  bool waitForReads_ = false;
  std::map<std::string, int, std::less<>> layerNames_;
};

// Shorthands for the current library.
namespace Assets {
inline AssetLibrary& Library() { return AssetLibrary::Current(); }
inline std::shared_ptr<const Template> LoadTemplate(std::string_view name) { return Library().LoadTemplate(name); }
template <class T>
std::shared_ptr<T> LoadAsset(std::string_view name) { return Library().LoadAsset<T>(name); }
inline GameObject* Instantiate(std::string_view name, GameObject* parent = nullptr) {
  return Library().Instantiate(name, parent);
}
inline GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr) {
  return Library().Instantiate(tmpl, parent);
}
inline Scene* LoadScene(std::string_view name) { return Library().LoadScene(name); }
inline std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name) { return Library().LoadSceneAsync(name); }
}  // namespace Assets

// ---- templates ----

template <class T>
std::shared_ptr<T> AssetLibrary::LoadAsset(std::string_view name) {
  std::shared_ptr<DataAsset> a = LoadAsset(name);
  if (!a) return nullptr;
  std::shared_ptr<T> t = std::dynamic_pointer_cast<T>(a);
  if (!t) WrongAssetType(name, a->TypeName(), T::kTypeName);
  return t;
}

}  // namespace sluice
