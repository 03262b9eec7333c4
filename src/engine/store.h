#pragma once
// The preference store: ints and floats by string key, kept across runs in one SQLite file
// (`prefs.sqlite` in the user's data folder), with defaults for keys that were never written.
//
// Each key holds one value of one type. Writing a key with the other type replaces its value and its
// type; reading a key as the type it does not hold returns the default (an int key read with GetFloat
// gives the default, as does a float key read with GetInt). HasKey and DeleteKey ignore the type.
//
// Every write goes to the file at once (WAL, synchronous=NORMAL): a value survives the game being killed
// right after the write, though not necessarily a power cut. Keys are bound as statement parameters,
// so any text (quotes, SQL, an empty string) is an ordinary key.
//
// Bad data never stops the game. A file that is not a readable store (not a database, damaged, or
// another program's database) is renamed aside to `<file>.broken-<UTC timestamp>` (kept, never deleted),
// a fresh store is made in its place and an error naming the file is written to the debug log. When
// the folder or the file cannot be used at all (the folder cannot be made, the path names a folder, a
// FIFO or another thing that is not a regular file, which is left alone), the store works in memory for
// this run and says so in the log.
//
// A write never looks done when it was not: when the file can be read but not written (a read-only
// file, a full disk), the store moves to memory for the rest of the run, keeping every value read from
// the file, logs one error naming the file, and the write is made there. A read-only file is noticed at
// open; any other failure at the first write that fails.
//
// Thread safety: every member function may be called from any thread; calls are serialised. Current()
// and MakeCurrent() are the exception: main thread only. The write
// listener runs on the writing thread, after the write, outside the store's lock.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sluice {

enum class PrefType { Int, Float };

// One stored key with its value; only the member named by `type` is meaningful.
struct PrefEntry {
  std::string key;
  PrefType type = PrefType::Int;
  int intValue = 0;
  float floatValue = 0;
};

// One change made through a store, in the order made.
struct PrefWrite {
  enum class Op {
    SetInt,     // `key` now holds `intValue`
    SetFloat,   // `key` now holds `floatValue`
    Delete,     // `key` was deleted (recorded even when it did not exist)
    DeleteAll,  // every key was deleted; `key` is empty
  };
  Op op = Op::SetInt;
  std::string key;
  int intValue = 0;
  float floatValue = 0;
};

class PrefStore {
 public:
  // Name of the store's file inside a data folder.
  static constexpr const char* kFileName = "prefs.sqlite";

  // Opens (or creates) `dataDir`/prefs.sqlite, creating the folder if needed. Never fails: see the top
  // of this file for what happens to a bad file or an unusable folder. The result is never null.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& dataDir);
  // Same, for a store file at an exact path (its folder is created if needed).
  static std::unique_ptr<PrefStore> OpenFile(const std::filesystem::path& file);
  // A store that keeps its values in memory only; they are gone when it is destroyed.
  static std::unique_ptr<PrefStore> InMemory();

  // The store that game code uses: the one made current in the current world (or, outside any world,
  // in the outside context), or null when none is. Whoever opens the game's store makes it current
  // after building the world (the app at start-up; a test with its own store); a fresh world has none.
  // The world holds a weak reference: destroying the current store makes Current() null again.
  // Main thread only (they read World::Current()).
  static PrefStore* Current();
  // Makes this store the current world's (replacing any other; the other stays open).
  void MakeCurrent();

  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // The value of an int key; `defaultValue` when the key is missing or holds a float.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  // Stores an int under `key`, replacing any value (of either type) it had.
  void SetInt(std::string_view key, int value);
  // The value of a float key; `defaultValue` when the key is missing or holds an int.
  // Floats round-trip exactly, including infinities, -0 and NaN (a NaN comes back as a quiet NaN).
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  // Stores a float under `key`, replacing any value (of either type) it had.
  void SetFloat(std::string_view key, float value);
  // True when `key` holds a value of either type.
  bool HasKey(std::string_view key) const;
  // Removes `key` and its value; nothing happens when it is missing.
  void DeleteKey(std::string_view key);
  // Removes every key.
  void DeleteAll();
  // Writes are already on disk when the setters return; this only folds the write-ahead log into the
  // main file (a passive checkpoint). Harmless to call at any time; the game need never call it.
  void Save();

  // Every stored key with its value, sorted by key (byte order).
  std::vector<PrefEntry> Entries() const;

  // Every write made through this store since it was opened (or since ClearJournal), oldest first.
  // Recording is on by default; it costs one small record per write.
  std::vector<PrefWrite> Journal() const;
  void ClearJournal();
  void SetJournalEnabled(bool enabled);
  // Called after each write with the record of it (also when the journal is off). Pass an empty
  // function to remove it. The listener may use the store. A write that did not take effect (only when
  // not even memory can hold it; the log says so) is neither journaled nor passed to the listener.
  void SetWriteListener(std::function<void(const PrefWrite&)> listener);

  // The store's file, or an empty path for a store in memory (asked for, or fallen back to, at open or
  // at a failed write).
  std::filesystem::path File() const;
  bool IsInMemory() const;

 private:
  PrefStore() = default;
  // Opens `where` (":memory:" for memory) and prepares the statements. On failure returns false,
  // leaves the store closed, sets `reason`, and sets `badContent` when the file itself is at fault (so
  // that moving it aside can help) rather than the folder, permissions or a lock.
  bool Connect(const std::string& where, bool inMemory, std::string& reason, bool& badContent);
  void Close();
  void Record(PrefWrite write);
  // Makes one write through the open database, falling back to memory when the file refuses it.
  void Write(PrefWrite write);
  enum class Outcome { Done, BadKey, Failed };
  // Runs `write` on the open database (lock held); `error` says why when it is not Done.
  Outcome Apply(const PrefWrite& write, std::string& error);
  // Replaces the file's connection by one in memory holding the same values, and logs one error (lock
  // held).
  void FallBackToMemory(const std::string& why);
  std::vector<PrefEntry> EntriesLocked() const;
  // Reports a failed statement on an open store (once per store, so a broken disk cannot flood the log).
  void ReportFailure(const char* what) const;
  void ReportFailure(const char* what, const std::string& detail) const;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* list_ = nullptr;

  mutable std::mutex mutex_;
  mutable bool failureReported_ = false;
  bool journalEnabled_ = true;
  std::vector<PrefWrite> journal_;
  std::function<void(const PrefWrite&)> listener_;
};

}  // namespace sluice
