/*
 * Turns named JSON documents under a root folder into shared templates and data assets, and fills
 * scenes from them either at once or spread over frames. Each document is compiled through Load,
 * which caches the outcome, failures included, under the document's key and uses the unfinished
 * entry to detect reference cycles. An asynchronous load first reads and parses files on a worker
 * thread, and its results go to preparsed_ for Load to consume. After that a world system calls
 * Advance once per frame for each load, taking it through creating, applying and activating. The
 * library, the world and the worker can end in different orders, so the destructors wait for the
 * worker and cut the remaining pointers.
 */
#include "engine/assets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/world.h"

#ifndef SLUICE_ASSET_DIR
#define SLUICE_ASSET_DIR "assets"
#endif

namespace sluice {

namespace fs = std::filesystem;

namespace {

// A context's library: the one made current in it (not owned), else its own default one.
struct CurrentLibrary {
  AssetLibrary* current = nullptr;
  std::unique_ptr<AssetLibrary> fallback;
};

// Returns false and leaves `text` untouched when the path is absent or not a regular file. An
// empty file counts as read, so it goes on to the parser instead of being reported as not found.
bool ReadFile(const fs::path& file, std::string& text) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// The worker's result: every document a scene needs that the library did not know yet, parsed.
using ReadAhead = std::map<std::string, ParseResult>;

// Runs on a worker thread: reads and parses `first` and, breadth first, every document it refers to.
// Touches nothing but its arguments and the files.
ReadAhead ReadDocuments(fs::path root, std::string first, std::set<std::string> known,
                        std::atomic<float>* progress, std::atomic<size_t>* parseCount) {
  // `known` is this thread's own copy of the names the library already had. A name enters it when
  // queued, so references that form a ring still end: if a refers to b and c, and b back to a, the
  // queue is a, b, c and no more.
  ReadAhead out;
  std::vector<std::string> queue{first};
  known.insert(first);
  size_t done = 0;
  while (done < queue.size()) {
    // Copied, not referenced: the push_back below can reallocate the queue while the name is still
    // needed.
    std::string name = queue[done++];
    std::string text;
    // An unreadable file gets no result here. Load then finds nothing preparsed, tries the file
    // itself and records it as missing.
    if (ReadFile(root / (name + ".json"), text)) {
      ParseResult r = ParseDocument(text, name + ".json");
      ++*parseCount;
      if (r.document)
        for (std::string ref : ReferencedNames(*r.document)) {
          ref = AssetLibrary::NormalizeName(ref);
          if (!ref.empty() && known.insert(ref).second) queue.push_back(ref);
        }
      out.emplace(name, std::move(r));
    }
    // The queue grows while it is worked off, so the ratio can fall: 2 of 4 done is 0.5, but if
    // the third document adds four names it becomes 3 of 8, 0.375. The stored figure keeps the
    // highest value reached.
    float p = static_cast<float>(done) / static_cast<float>(queue.size());
    if (p > progress->load()) progress->store(p);
  }
  progress->store(1.0f);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The asynchronous load

struct SceneLoad::State {
  // A load moves through these in order, and Fail jumps straight to Done from any of them. Done
  // therefore means finished, not successful; `ok` tells the two apart.
  enum class Phase { Reading, Creating, Applying, Activating, Done };
  // Set to null by the library's destructor; the load system checks it before each step.
  AssetLibrary* library = nullptr;
  World* world = nullptr;
  std::string name;
  size_t perFrame = AssetLibrary::kObjectsPerFrame;
  Phase phase = Phase::Reading;
  std::atomic<float> readProgress{0};
  std::future<ReadAhead> reading;  // after readProgress: it must finish before that goes
  std::shared_ptr<const Template> tmpl;
  // Owned by the world, which may unload it between frames. Its address is looked up with Present
  // before it is used again.
  Scene* scene = nullptr;
  std::unique_ptr<TemplateBuild> build;
  float progress = 0;
  bool ok = false;
  std::vector<std::string> errors;
};

// Phase weights of the progress figure: reading 0-0.3, compiling 0.4, making objects 0.4-0.8, setting
// fields 0.8-0.95, activation 1.
namespace {
constexpr float kRead = 0.3f, kCompiled = 0.4f, kCreated = 0.8f, kApplied = 0.95f;
}

SceneLoad::SceneLoad() : state_(std::make_unique<State>()) {}
SceneLoad::~SceneLoad() = default;

float SceneLoad::Progress() const { return state_->progress; }
bool SceneLoad::IsDone() const { return state_->phase == State::Phase::Done; }
bool SceneLoad::Succeeded() const { return IsDone() && state_->ok; }
const std::vector<std::string>& SceneLoad::Errors() const { return state_->errors; }
Scene* SceneLoad::GetScene() const { return Succeeded() ? state_->scene : nullptr; }
const std::string& SceneLoad::Name() const { return state_->name; }

// Advances the world's scene loads once per frame, before anything else of the frame runs.
class SceneLoadSystem : public EngineSystem {
 public:
  // Callers may still hold a load after its world has gone. Marking it Done keeps the dangling
  // world pointer from being used, and waiting first means no worker is left running for it. The
  // future is no longer valid once Advance has taken its result, hence the valid() test.
  ~SceneLoadSystem() override {
    for (auto& op : ops_) {
      SceneLoad::State& s = *op->state_;
      if (s.phase == SceneLoad::State::Phase::Done) continue;
      if (s.reading.valid()) s.reading.wait();
      s.build.reset();
      s.phase = SceneLoad::State::Phase::Done;
      s.progress = 1;
      s.errors.push_back(s.name + ".json: : the world was destroyed while the scene loaded");
    }
  }
  void Add(std::shared_ptr<SceneLoad> op) { ops_.push_back(std::move(op)); }
  // Scenes still being filled by a load other than `op`.
  bool Building(const Scene* scene, const SceneLoad* op) const {
    // Lets one load that is activating spare the half-filled scenes of others when it unloads the
    // old ones.
    for (auto& o : ops_)
      if (o.get() != op && o->state_->scene == scene && o->state_->phase != SceneLoad::State::Phase::Done) return true;
    return false;
  }
  void BeginFrame(World&) override {
    // Advancing may run handlers that start another load: work on a snapshot.
    std::vector<std::shared_ptr<SceneLoad>> ops = ops_;
    for (auto& op : ops) {
      SceneLoad::State& s = *op->state_;
      if (s.phase == SceneLoad::State::Phase::Done) continue;
      if (!s.library) {
        s.build.reset();
        s.phase = SceneLoad::State::Phase::Done;
        s.progress = 1;
        s.errors.push_back(s.name + ".json: : the asset library was destroyed while the scene loaded");
        continue;
      }
      s.library->Advance(*op);
    }
    // Removed only after the loop, and from the live list, so loads added by handlers during this
    // frame stay queued for the next one.
    std::erase_if(ops_, [](auto& op) { return op->state_->phase == SceneLoad::State::Phase::Done; });
  }

 private:
  std::vector<std::shared_ptr<SceneLoad>> ops_;
};

namespace {
// Compares addresses without dereferencing `scene`, so it may be given a pointer to a scene that
// no longer exists.
bool Present(const World& world, const Scene* scene) {
  auto& scenes = world.Scenes();
  return std::any_of(scenes.begin(), scenes.end(), [&](auto& p) { return p.get() == scene; });
}
}  // namespace

// Common end for every failed load, also one that never got a world, template or scene. The build
// is aborted before the scene is looked at, because the emptiness test below relies on its objects
// being gone.
void AssetLibrary::Fail(SceneLoad& op, std::vector<std::string> errors) {
  SceneLoad::State& s = *op.state_;
  if (s.build) s.build->Abort();
  s.build.reset();
  // The scene was made by this load and is empty now; but when the load was disturbed from outside,
  // the address may already belong to someone else's scene: leave any scene with objects (or the
  // active one) alone.
  if (s.scene && s.world && Present(*s.world, s.scene) && s.scene->Roots().empty() && s.scene != s.world->ActiveScene())
    s.world->UnloadScene(s.scene);
  s.scene = nullptr;
  for (auto& e : errors) Log::Error(e);
  s.errors = std::move(errors);
  s.progress = 1;
  s.phase = SceneLoad::State::Phase::Done;
}

// Does at most one slice of work per call, and each phase change takes effect on the next frame.
// The scenes already loaded stay in place until Activating, so a failure before that leaves them
// as they were.
void AssetLibrary::Advance(SceneLoad& op) {
  using Phase = SceneLoad::State::Phase;
  SceneLoad::State& s = *op.state_;
  World& world = *s.world;
  switch (s.phase) {
    case Phase::Reading: {
      // With waitForReads_ set the frame blocks here until the worker ends, so reading never
      // stretches over several frames.
      if (waitForReads_) s.reading.wait();
      // Sampled once a frame, so that the figure stays put while a frame runs.
      s.progress = std::max(s.progress, kRead * s.readProgress.load());
      // A zero timeout only polls; while the worker is busy the frame goes on without it.
      if (s.reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      // get() empties the future, so this happens once per load. A document that a direct load or
      // another asynchronous one brought in meanwhile wins, and the duplicate parse is dropped.
      for (auto& [key, result] : s.reading.get())
        if (!entries_.count(key) && !preparsed_.count(key)) preparsed_.emplace(key, std::move(result));
      std::vector<std::string> faults;
      // Compiles the template and what it refers to in this one frame, mostly from the preparsed
      // documents. The scene is made only once this has succeeded.
      s.tmpl = LoadTemplate(s.name, faults);
      if (!s.tmpl) return Fail(op, std::move(faults));
      s.scene = world.CreateScene(s.tmpl->SceneName());
      s.build = std::make_unique<TemplateBuild>(s.tmpl, world, s.scene);
      s.progress = kCompiled;
      s.phase = Phase::Creating;
      return;
    }
    case Phase::Creating:
    case Phase::Applying: {
      if (!Present(world, s.scene) || !s.build->Intact())
        return Fail(op, {s.tmpl->File() + ": : the scene was unloaded while it loaded"});
      // The minimum of 1 avoids dividing by zero for an empty build. With a total of 250 and 100
      // created, progress is 0.4 + 0.4 * 100 / 250 = 0.56.
      float total = std::max<size_t>(s.build->Total(), 1);
      if (s.phase == Phase::Creating) {
        bool done = s.build->CreateObjects(s.perFrame);
        s.progress = kCompiled + (kCreated - kCompiled) * (s.build->Created() / total);
        if (done) s.phase = Phase::Applying;
      } else {
        bool done = s.build->ApplyFields(s.perFrame);
        s.progress = kCreated + (kApplied - kCreated) * (s.build->Applied() / total);
        if (done) {
          s.progress = kApplied;
          s.phase = Phase::Activating;
        }
      }
      return;
    }
    case Phase::Activating: {
      if (!Present(world, s.scene) || !s.build->Intact())
        return Fail(op, {s.tmpl->File() + ": : the scene was unloaded while it loaded"});
      auto* system = world.GetSystem<SceneLoadSystem>();
      // Collected first because unloading changes the list being walked. The persistent scene, the
      // new scene and scenes that other loads are still filling are kept.
      std::vector<Scene*> old;
      for (auto& sc : world.Scenes())
        if (sc.get() != s.scene && sc.get() != world.PersistentScene() && !(system && system->Building(sc.get(), &op)))
          old.push_back(sc.get());
      for (Scene* sc : old) world.UnloadScene(sc);
      world.SetActiveScene(s.scene);
      // Activation can run handlers, which may ask about this load or start another. The build is
      // moved to a local and the state completed beforehand, so they see a finished load with its
      // scene available.
      std::unique_ptr<TemplateBuild> build = std::move(s.build);
      s.ok = true;
      s.progress = 1;
      s.phase = Phase::Done;
      build->Activate();
      return;
    }
    case Phase::Done: return;
  }
}

// ---------------------------------------------------------------------------------------------
// The library

AssetLibrary::AssetLibrary(fs::path root) : root_(std::move(root)) {}

// A running worker writes to this library's parseCount_, so it has to finish before the members
// go. The loads themselves live on, and the world's load system ends them with an error on its
// next frame.
AssetLibrary::~AssetLibrary() {
  for (auto& weak : loads_)
    if (auto op = weak.lock()) {
      if (op->state_->reading.valid()) op->state_->reading.wait();
      op->state_->library = nullptr;
    }
  // A context that had this library as current falls back to its own default one at the next
  // Current().
  EngineContext::ForEach([this](EngineContext& c) {
    if (auto* slot = c.Find<CurrentLibrary>(); slot && slot->current == this) slot->current = nullptr;
  });
}

fs::path AssetLibrary::DefaultRoot() {
  // A non-empty environment variable wins over the folder compiled in.
  if (const char* env = std::getenv("SLUICE_ASSET_DIR"); env && *env) return env;
  return SLUICE_ASSET_DIR;
}

AssetLibrary& AssetLibrary::Current() {
  CurrentLibrary& slot = EngineContext::Current().Get<CurrentLibrary>();
  if (slot.current) return *slot.current;
  // Made on first need, so a context that always has a current library never creates a default
  // one.
  if (!slot.fallback) slot.fallback = std::make_unique<AssetLibrary>();
  return *slot.fallback;
}

void AssetLibrary::MakeCurrent() { EngineContext::Current().Get<CurrentLibrary>().current = this; }

// Gives the different spellings of a document one cache key: ".\maps\a.json" becomes
// "./maps/a.json", then "maps/a.json", then "maps/a". One extension is removed at most, a bare
// ".json" stays, and ".." parts are not resolved.
std::string AssetLibrary::NormalizeName(std::string_view name) {
  std::string n(name);
  std::replace(n.begin(), n.end(), '\\', '/');
  while (n.rfind("./", 0) == 0) n.erase(0, 2);
  if (n.size() > 5 && n.ends_with(".json")) n.resize(n.size() - 5);
  return n;
}

fs::path AssetLibrary::FileOf(std::string_view name) const { return root_ / (NormalizeName(name) + ".json"); }

// Both paths are made canonical so that relative spellings and links compare equal. With root
// /g/assets, /g/assets/maps/a.json gives "maps/a", while /g/other/b.json gives "../other/b.json"
// and so the empty string, meaning outside the library.
std::string AssetLibrary::NameOfFile(const fs::path& file) const {
  std::error_code ec;
  fs::path f = fs::weakly_canonical(fs::absolute(file, ec), ec);
  fs::path r = fs::weakly_canonical(fs::absolute(root_, ec), ec);
  fs::path rel = f.lexically_relative(r);
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return "";
  return NormalizeName(rel.generic_string());
}

AssetLibrary::Entry& AssetLibrary::LoadName(const std::string& name) {
  return Load(name, name, FileOf(name), name + ".json");
}

// Each key is read and compiled at most once; a missing or faulty document is remembered and not
// tried again. `display` is only for messages.
AssetLibrary::Entry& AssetLibrary::Load(const std::string& key, const std::string& name, const fs::path& file,
                                        const std::string& display) {
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  // The entry exists with `done` unset while its document compiles. A reference leading back to it
  // finds it in that state, which is how callers recognise a cycle. Nested loads add entries while
  // `e` is held, so entries_ needs a container whose elements do not move.
  Entry& e = entries_[key];
  ParseResult parsed;
  if (auto it = preparsed_.find(key); it != preparsed_.end()) {
    parsed = std::move(it->second);
    preparsed_.erase(it);
  } else {
    std::string text;
    if (!ReadFile(file, text)) {
      e.missing = true;
      e.done = true;
      return e;
    }
    parsed = ParseDocument(text, display);
    ++parseCount_;
  }
  if (!parsed.document) {
    e.faults = std::move(parsed.faults);
    e.done = true;
    return e;
  }
  e.kind = KindOf(*parsed.document);
  // The stack of documents being compiled, outermost first, which Cycle prints. The matching pop
  // stands after the catch so that it also runs when compiling throws.
  loading_.push_back(key);
  try {
    if (e.kind == DocumentKind::Asset) {
      e.asset = CompileAsset(*parsed.document, display, *this, e.faults);
      if (e.asset) e.asset->assetName_ = name;
    } else {
      e.tmpl = CompileTemplate(*parsed.document, name, display, *this, e.faults);
    }
  } catch (const std::exception& ex) {
    // Bad data must never take the game down; this is only a net under the compiler's own checks.
    e.tmpl.reset();
    e.asset.reset();
    e.faults.push_back(FaultLine(display, "", std::string("cannot be loaded: ") + ex.what()));
  }
  loading_.pop_back();
  e.done = true;
  return e;
}

// With a, b and c being compiled and c referring to b, the search starts at b and gives "b -> c ->
// b"; a is not part of the ring and is left out.
std::string AssetLibrary::Cycle(const std::string& key) const {
  auto it = std::find(loading_.begin(), loading_.end(), key);
  std::string chain;
  for (; it != loading_.end(); ++it) chain += *it + " -> ";
  return "reference cycle: " + chain + key;
}

DocumentLink AssetLibrary::ResolveTemplate(const std::string& raw) { return Resolve(raw, false); }

DocumentLink AssetLibrary::ResolveAsset(const std::string& raw) { return Resolve(raw, true); }

// Used for references between documents: a failure comes back as a reason in the link instead of
// being logged. On success the reason stays empty and just one of `asset` and `tmpl` is set.
DocumentLink AssetLibrary::Resolve(const std::string& raw, bool wantAsset) {
  DocumentLink link;
  const std::string what = wantAsset ? "asset" : "template";
  std::string name = NormalizeName(raw);
  if (name.empty()) {
    link.reason = "empty " + what + " name";
    return link;
  }
  // An unfinished entry has to be ruled out first, since its kind and faults are not settled yet.
  Entry& e = LoadName(name);
  if (!e.done) link.reason = Cycle(name);
  else if (e.missing) link.reason = what + " '" + name + "' not found";
  else if (!e.faults.empty()) {
    link.reason = what + " '" + name + "' has faults";
    link.faults = e.faults;
  } else if ((e.kind == DocumentKind::Asset) != wantAsset) {
    link.reason = wantAsset ? "'" + name + "' is a template, not a data asset"
                            : "'" + name + "' is a data asset, not a template";
  } else if (wantAsset) {
    link.asset = e.asset;
  } else {
    link.tmpl = e.tmpl;
  }
  return link;
}

void AssetLibrary::SetLayerResolver(std::function<int(std::string_view)> resolver) { layers_ = std::move(resolver); }

bool AssetLibrary::ResolveLayer(const std::string& name, int& layer, std::string& reason) {
  // A resolver, once set, replaces the config file completely. Layers are numbered 0 to 31, and a
  // result outside that range counts as unknown.
  if (layers_) {
    layer = layers_(name);
    if (layer >= 0 && layer < 32) return true;
    reason = "unknown layer '" + name + "'";
    return false;
  }
  if (!layersRead_) {
    // Set before reading, so an absent or malformed file is not tried again for every lookup.
    layersRead_ = true;
    std::string text;
    if (ReadFile(root_ / "config" / "physics.json", text)) {
      // Values nested too deep are dropped while parsing (nothing here reads below the second level):
      // a deep tree would overflow the stack when it is destroyed.
      auto shallow = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        return depth < static_cast<int>(kMaxDocumentDepth);
      };
      // The last argument turns exceptions off: malformed text yields a discarded value, which is
      // not an object, and no layer names result.
      auto j = nlohmann::json::parse(text, shallow, false);
      if (j.is_object() && j.contains("layers")) {
        const auto& l = j["layers"];
        if (l.is_array()) {
          // In the array form the position is the layer number, and an empty string just holds its
          // place: ["Default", "", "Water"] makes Water layer 2. Entries from index 32 on are
          // ignored.
          for (size_t i = 0; i < l.size() && i < 32; ++i)
            if (l[i].is_string() && !l[i].get<std::string>().empty()) layerNames_[l[i].get<std::string>()] = static_cast<int>(i);
        } else if (l.is_object()) {
          // In the object form each name maps to its number directly; values that are not integers
          // from 0 to 31 are skipped.
          for (auto& [k, v] : l.items())
            if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32) layerNames_[k] = v.get<int>();
        }
      }
    }
  }
  if (auto it = layerNames_.find(name); it != layerNames_.end()) {
    layer = it->second;
    return true;
  }
  reason = layerNames_.empty() ? "unknown layer '" + name + "' (config/physics.json names no layers)"
                               : "unknown layer '" + name + "'";
  return false;
}

// ---- public loads ----

std::shared_ptr<const Template> AssetLibrary::LoadTemplate(std::string_view name) {
  std::vector<std::string> faults;
  auto t = LoadTemplate(name, faults);
  for (auto& f : faults) Log::Error(f);
  return t;
}

// Appends the faults to the caller's list and logs nothing, unlike the overload above.
std::shared_ptr<const Template> AssetLibrary::LoadTemplate(std::string_view raw, std::vector<std::string>& faults) {
  std::string name = NormalizeName(raw);
  Entry& e = LoadName(name);
  std::string display = name + ".json";
  return Usable(e, name, display, false, faults) ? e.tmpl : nullptr;
}

std::shared_ptr<const Template> AssetLibrary::LoadTemplateFile(const fs::path& file, std::vector<std::string>& faults) {
  std::string name = NameOfFile(file);
  // A file inside the root shares its cache entry with loads by name. One outside is keyed by
  // absolute path with a "file:" prefix, though the names it refers to are still looked up under
  // the root.
  if (!name.empty()) return LoadTemplate(name, faults);
  std::error_code ec;
  std::string key = "file:" + fs::absolute(file, ec).lexically_normal().string();
  std::string display = file.string();
  Entry& e = Load(key, display, file, display);
  return Usable(e, key, display, false, faults) ? e.tmpl : nullptr;
}

std::shared_ptr<DataAsset> AssetLibrary::LoadAsset(std::string_view name) {
  std::vector<std::string> faults;
  auto a = LoadAsset(name, faults);
  for (auto& f : faults) Log::Error(f);
  return a;
}

// Callers asking for the same name get the same object, so a change made through one pointer is
// seen by all.
std::shared_ptr<DataAsset> AssetLibrary::LoadAsset(std::string_view raw, std::vector<std::string>& faults) {
  std::string name = NormalizeName(raw);
  Entry& e = LoadName(name);
  std::string display = name + ".json";
  return Usable(e, name, display, true, faults) ? e.asset : nullptr;
}

// Tests in the same order as Resolve, but reports failures as full fault lines, added to what
// `faults` already holds.
bool AssetLibrary::Usable(const Entry& e, const std::string& key, const std::string& display, bool wantAsset,
                          std::vector<std::string>& faults) const {
  if (!e.done) faults.push_back(FaultLine(display, "", Cycle(key)));
  else if (e.missing) faults.push_back(FaultLine(display, "", "file not found"));
  else if (!e.faults.empty()) faults.insert(faults.end(), e.faults.begin(), e.faults.end());
  else if ((e.kind == DocumentKind::Asset) != wantAsset)
    faults.push_back(FaultLine(display, "", wantAsset ? "a template, not a data asset" : "a data asset, not a template"));
  else return true;
  return false;
}

void AssetLibrary::WrongAssetType(std::string_view name, const char* actual, const char* wanted) {
  Log::Error(NormalizeName(name) + ".json: : asset is a " + actual + "; expected " + wanted);
}

// Accepts a template or a data asset alike, since the kind is not compared. The answer comes from
// the cache: a file changed after its first load is still judged by what was read then.
std::vector<std::string> AssetLibrary::Validate(const fs::path& file) {
  std::vector<std::string> faults;
  std::string name = NameOfFile(file);
  if (!name.empty()) {
    Entry& e = LoadName(name);
    if (e.missing) faults.push_back(name + ".json: : file not found");
    else faults = e.faults;
    return faults;
  }
  std::error_code ec;
  std::string key = "file:" + fs::absolute(file, ec).lexically_normal().string();
  std::string display = file.string();
  Entry& e = Load(key, display, file, display);
  if (e.missing) faults.push_back(FaultLine(display, "", "file not found"));
  else faults = e.faults;
  return faults;
}

// ---- instantiation and scenes ----

GameObject* AssetLibrary::Instantiate(const Template& tmpl, GameObject* parent) {
  return InstantiateTemplate(tmpl, parent);
}

GameObject* AssetLibrary::Instantiate(std::string_view name, GameObject* parent) {
  std::shared_ptr<const Template> t = LoadTemplate(name);
  return t ? InstantiateTemplate(*t, parent) : nullptr;
}

Scene* AssetLibrary::LoadScene(std::string_view name, World* world) {
  // Loaded before the world is touched, so a failed load leaves the current scenes standing.
  std::shared_ptr<const Template> t = LoadTemplate(name);
  return t ? LoadScene(std::move(t), world) : nullptr;
}

Scene* AssetLibrary::LoadScene(std::shared_ptr<const Template> tmpl, World* world) {
  if (!tmpl) return nullptr;
  World* w = world ? world : World::Current();
  if (!w) {
    Log::Error(tmpl->File() + ": : no world to load the scene into");
    return nullptr;
  }
  // Here the old scenes go first and the new one is filled at once; SIZE_MAX lifts the per-call
  // limit. The steps keep the order of the asynchronous path: all objects, then their fields, then
  // activation.
  Scene* scene = w->ReplaceScenes(tmpl->SceneName());
  TemplateBuild build(tmpl, *w, scene);
  build.CreateObjects(SIZE_MAX);
  build.ApplyFields(SIZE_MAX);
  build.Activate();
  return scene;
}

std::shared_ptr<SceneLoad> AssetLibrary::LoadSceneAsync(std::string_view raw, World* world, size_t objectsPerFrame) {
  std::shared_ptr<SceneLoad> op(new SceneLoad());
  SceneLoad::State& s = *op->state_;
  s.library = this;
  s.name = NormalizeName(raw);
  // A budget of zero would never get past creating objects.
  s.perFrame = std::max<size_t>(objectsPerFrame, 1);
  s.world = world ? world : World::Current();
  if (!s.world) {
    // The returned load is already Done with its error and is not handed to any system, so callers
    // never get null.
    Fail(*op, {s.name + ".json: : no world to load the scene into"});
    return op;
  }
  // Copied here because the worker must not look at the library's maps while this thread changes
  // them. Missing and faulty documents count as known too.
  std::set<std::string> known;
  for (auto& [key, e] : entries_) known.insert(key);
  for (auto& [key, p] : preparsed_) known.insert(key);
  if (known.count(s.name)) {
    // Nothing to read ahead: a future that is already ready lets Advance take its usual path
    // without a thread.
    s.readProgress.store(1.0f);
    std::promise<ReadAhead> none;
    none.set_value({});
    s.reading = none.get_future();
  } else {
    // The async policy is required: a deferred task would never report ready to the zero-time poll
    // in Advance, and the load would hang in Reading.
    s.reading = std::async(std::launch::async, ReadDocuments, root_, s.name, std::move(known), &s.readProgress,
                           &parseCount_);
  }
  SceneLoadSystem* system = s.world->GetSystem<SceneLoadSystem>();
  if (!system) system = s.world->AddSystem<SceneLoadSystem>();
  system->Add(op);
  std::erase_if(loads_, [](auto& w) { return w.expired(); });
  // Held weakly, only so that the destructor can find running loads; the library does not keep
  // finished ones alive.
  loads_.push_back(op);
  return op;
}

}  // namespace sluice
