/*
 * Keeps typed key-value pairs in a SQLite table behind one mutex. Opening checks the path, then
 * Connect verifies the content and prepares the statements; a file with bad content is renamed
 * away and replaced, and other trouble ends in a database in memory. Reads step a shared prepared
 * statement. The setters build a PrefWrite that passes through Write and Apply and, once done,
 * Record, which journals it and calls the listener. An empty file_ is what marks a store as being
 * in memory.
 */
#include "engine/store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/engine_context.h"
#include "engine/log.h"

namespace sluice {
namespace fs = std::filesystem;

namespace {

// Written into the database header so that another program's SQLite file is recognised as not ours.
constexpr int kApplicationId = 0x536C6365;  // "Slce"
constexpr int kSchemaVersion = 1;
// These two codes are stored in the type column, so changing them would make existing files read
// as the wrong type.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;

// A context's current store (not owned).
struct CurrentStore {
  PrefStore* store = nullptr;
};

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// The error codes that mean the file's content is at fault, so that moving it aside can help.
bool IsContentError(int rc) {
  // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
  // 779 & 0xff is 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Resets a prepared statement when the scope that used it ends, whatever happened.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() {
    if (s_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  sqlite3_stmt* s_;
};

bool BindKey(sqlite3_stmt* s, std::string_view key) {
  // The length is passed as an int; a larger size could turn negative, which SQLite takes to mean
  // text up to the first zero byte.
  if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  // A null pointer would bind SQL NULL; an empty key is the empty text.
  const char* data = key.data() ? key.data() : "";
  return sqlite3_bind_text(s, 1, data, static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

float ColumnFloat(sqlite3_stmt* s, int column) {
  // SQLite stores a NaN as NULL.
  if (sqlite3_column_type(s, column) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sqlite3_column_double(s, column));
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A name beside `file` that nothing uses yet: <file>.broken-<stamp>, then -2, -3, ...
fs::path AsidePath(const fs::path& file) {
  std::string base = file.string() + ".broken-" + UtcStamp();
  fs::path candidate = base;
  std::error_code ec;
  // The log name is tested too because OpenFile moves the log along under that name, and the
  // rename could replace an older one.
  for (int n = 2; fs::exists(candidate, ec) || fs::exists(candidate.string() + "-wal", ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

// False for a file that exists and does not start as every SQLite database does. Checking this before
// SQLite sees the file keeps it from deleting a write-ahead log beside a file that is not a database.
bool HasDatabaseHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return true;  // missing or unreadable: SQLite creates it or says why it cannot
  char header[16] = {};
  in.read(header, sizeof header);
  if (in.gcount() == 0) return true;  // an empty file is an empty database
  // The literal is 15 characters plus its terminating zero, 16 bytes in all, so a file of 1 to 15
  // bytes is refused by its length alone.
  return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0;
}

// quick_check lists problems on several lines; a log line is one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

// ---- opening ---------------------------------------------------------------------------------------

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& dataDir) { return OpenFile(dataDir / kFileName); }

// The store is returned even if Connect fails; its statements are then null, so reads give their
// defaults and writes are reported as failed.
std::unique_ptr<PrefStore> PrefStore::InMemory() {
  std::unique_ptr<PrefStore> store(new PrefStore);
  std::string reason;
  bool badContent = false;
  if (!store->Connect(":memory:", true, reason, badContent))
    Log::Error("Preference store: cannot make a store in memory (" + reason + "); nothing will be kept");
  return store;
}

std::unique_ptr<PrefStore> PrefStore::OpenFile(const fs::path& file) {
  const std::string inMemory = "; keeping preferences in memory for this run";
  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      Log::Error("Preference store " + Quoted(file) + ": cannot create its folder (" + ec.message() + ")" +
                 inMemory);
      return InMemory();
    }
  }

  // Opening a FIFO blocks until a writer comes and a device may never end: only a regular file (or
  // none) is a store, and its side files likewise.
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    fs::path p = file.string() + side;
    fs::file_status status = fs::status(p, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      std::string what = *side ? ": its side file " + Quoted(p) : std::string();
      Log::Error("Preference store " + Quoted(file) + what + " is not a regular file; left it alone" + inMemory);
      return InMemory();
    }
  }

  std::unique_ptr<PrefStore> store(new PrefStore);
  std::string reason;
  bool badContent = false;
  // Finishes a successful Connect. The store is given its path only here, so one whose opening
  // failed never claims a file. FallBackToMemory expects the lock to be held, and the lock ends
  // before the store is moved out.
  auto opened = [&] {
    store->file_ = file;
    if (sqlite3_db_readonly(store->db_, "main") == 1) {
      std::lock_guard lock(store->mutex_);
      store->FallBackToMemory("the file is read-only");
    }
    return std::move(store);
  };
  if (!HasDatabaseHeader(file)) {
    reason = "file is not a database";
    badContent = true;
  } else if (store->Connect(file.string(), false, reason, badContent)) {
    return opened();
  }
  // A lock or a permission problem says nothing against the content, so the file stays where it
  // is.
  if (!badContent) {
    Log::Error("Preference store " + Quoted(file) + " cannot be opened (" + reason + ")" + inMemory);
    return InMemory();
  }

  fs::path aside = AsidePath(file);
  fs::rename(file, aside, ec);
  if (ec) {
    Log::Error("Preference store " + Quoted(file) + " is not a readable store (" + reason +
               ") and cannot be moved aside (" + ec.message() + ")" + inMemory);
    return InMemory();
  }
  // A write-ahead log left beside the old file would otherwise be replayed into the fresh one.
  for (const char* side : {"-wal", "-journal"}) {
    fs::path from = file.string() + side;
    if (fs::exists(from, ec)) fs::rename(from, aside.string() + side, ec);
  }
  fs::remove(file.string() + "-shm", ec);  // only an index into the log; SQLite rebuilds it
  Log::Error("Preference store " + Quoted(file) + " is not a readable store (" + reason + "); moved it to " +
             Quoted(aside) + " and started a fresh store");

  if (store->Connect(file.string(), false, reason, badContent)) return opened();
  Log::Error("Preference store " + Quoted(file) + " cannot be created (" + reason + ")" + inMemory);
  return InMemory();
}

// The order matters: content and owner are checked before the journal mode and the schema are
// written, so those steps never alter a database that is to be moved aside as foreign.
bool PrefStore::Connect(const std::string& where, bool inMemory, std::string& reason, bool& badContent) {
  badContent = false;
  // SQLITE_OPEN_NOMUTEX turns off SQLite's own lock on the connection, so mutex_ must guard each
  // use once other threads can reach the store.
  int rc = sqlite3_open_v2(where.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);

  auto fail = [&](int code, std::string text, bool content) {
    reason = std::move(text);
    badContent = content || IsContentError(code);
    Close();
    return false;
  };
  // Runs a statement that yields at most one row and hands back its first column as text.
  auto scalar = [&](const char* sql, std::string& out, int& code) {
    sqlite3_stmt* s = nullptr;
    code = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    if (code == SQLITE_OK) {
      code = sqlite3_step(s);
      if (code == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
        code = SQLITE_OK;
      } else if (code == SQLITE_DONE) {
        out.clear();
        code = SQLITE_OK;
      }
    }
    std::string message = code == SQLITE_OK ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(s);
    if (code != SQLITE_OK) out = message;
    return code == SQLITE_OK;
  };
  auto exec = [&](const char* sql, int& code) {
    code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK;
  };

  // The first statement is where a file that is not a database shows itself (opening it succeeds).
  std::string out;
  if (!scalar("PRAGMA quick_check(1)", out, rc)) return fail(rc, out, false);
  if (out != "ok") return fail(SQLITE_CORRUPT, "damaged: " + OneLine(out), true);

  std::string appId, tables;
  if (!scalar("PRAGMA application_id", appId, rc)) return fail(rc, appId, false);
  if (!scalar("SELECT count(*) FROM sqlite_schema", tables, rc)) return fail(rc, tables, false);
  bool fresh = appId == "0" && tables == "0";
  if (!fresh && appId != std::to_string(kApplicationId))
    return fail(SQLITE_OK, "another program's database, application id " + appId, true);

  // A file the process may not write is still read (its values are handed to the store in memory that
  // takes over), so nothing that writes may run on it.
  const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
  // An empty file that cannot be written has no table to read. SQLITE_READONLY is not a content
  // error, so OpenFile leaves the file in place.
  if (readOnly && fresh) return fail(SQLITE_READONLY, "the file is read-only", false);

  if (!inMemory && !readOnly) {
    std::string mode;
    if (!scalar("PRAGMA journal_mode=WAL", mode, rc)) return fail(rc, mode, false);
    if (mode != "wal")
      Log::Warning("Preference store \"" + where + "\": write-ahead log unavailable, journal mode is " + mode);
    if (!exec("PRAGMA synchronous=NORMAL", rc)) return fail(rc, sqlite3_errmsg(db_), false);
  }

  // One transaction makes the table and the application id appear together. If a crash left the
  // table alone, the next open would see id 0 with 1 table, take the file for another program's
  // and move it aside. In a store that already has the table, the CREATE does nothing.
  std::string schema = "BEGIN;"
                       "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                       " value) WITHOUT ROWID;";
  if (fresh)
    schema += "PRAGMA application_id=" + std::to_string(kApplicationId) +
              "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
  schema += "COMMIT;";
  if (!readOnly && !exec(schema.c_str(), rc)) {
    // sqlite3_exec stops at the first failing statement, possibly with the transaction still open;
    // the message is copied first because ROLLBACK would replace it.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(rc, message, false);
  }

  // A store of ours whose table has another shape cannot be used as it is: treat it as damaged.
  auto prepare = [&](const char* sql, sqlite3_stmt*& stmt) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return rc == SQLITE_OK;
  };
  // Preparing also checks the layout: a missing column, or a key without a unique constraint,
  // fails to compile. Close finalizes the statements made before a failure.
  if (!prepare("SELECT type, value FROM prefs WHERE key = ?1", get_) ||
      !prepare("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
               " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
               set_) ||
      !prepare("SELECT 1 FROM prefs WHERE key = ?1", has_) ||
      !prepare("DELETE FROM prefs WHERE key = ?1", delete_) ||
      !prepare("DELETE FROM prefs", deleteAll_) ||
      !prepare("SELECT key, type, value FROM prefs ORDER BY key", list_))
    return fail(rc, std::string("unexpected layout: ") + sqlite3_errmsg(db_), true);
  return true;
}

// Works on a partly opened or already closed store, since finalizing null does nothing. The nulls
// left behind are what the readers and Apply test for, and they let Connect run again.
void PrefStore::Close() {
  for (sqlite3_stmt** s : {&get_, &set_, &has_, &delete_, &deleteAll_, &list_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

PrefStore::~PrefStore() {
  EngineContext::ForEach([this](EngineContext& c) {
    if (auto* slot = c.Find<CurrentStore>(); slot && slot->store == this) slot->store = nullptr;
  });
  std::lock_guard lock(mutex_);
  Close();
}

PrefStore* PrefStore::Current() {
  const auto* slot = EngineContext::Current().Find<CurrentStore>();
  return slot ? slot->store : nullptr;
}

fs::path PrefStore::File() const {
  std::lock_guard lock(mutex_);
  return file_;
}

bool PrefStore::IsInMemory() const {
  std::lock_guard lock(mutex_);
  return file_.empty();
}

void PrefStore::MakeCurrent() { EngineContext::Current().Get<CurrentStore>().store = this; }

// ---- reading ---------------------------------------------------------------------------------------

void PrefStore::ReportFailure(const char* what) const {
  ReportFailure(what, db_ ? sqlite3_errmsg(db_) : "not open");
}

void PrefStore::ReportFailure(const char* what, const std::string& detail) const {
  // Callers hold mutex_, which guards this flag and file_; calling File() here would lock the same
  // mutex twice. The flag is mutable because const reads report failures too.
  if (failureReported_) return;
  failureReported_ = true;
  std::string where = file_.empty() ? std::string("(in memory)") : Quoted(file_);
  Log::Error("Preference store " + where + ": " + what + " failed (" + detail + "); later failures are not logged");
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  if (!get_) return defaultValue;
  // Declared after the lock, so the shared statement is reset before another thread can use it.
  Use use(get_);
  if (!BindKey(get_, key)) return defaultValue;
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    return sqlite3_column_int(get_, 0) == kTypeInt ? sqlite3_column_int(get_, 1) : defaultValue;
  }
  // SQLITE_DONE only means that the key is missing; any other code here is a real failure.
  if (rc != SQLITE_DONE) ReportFailure("reading a key");
  return defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  if (!get_) return defaultValue;
  Use use(get_);
  if (!BindKey(get_, key)) return defaultValue;
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) return sqlite3_column_int(get_, 0) == kTypeFloat ? ColumnFloat(get_, 1) : defaultValue;
  if (rc != SQLITE_DONE) ReportFailure("reading a key");
  return defaultValue;
}

bool PrefStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (!has_) return false;
  Use use(has_);
  if (!BindKey(has_, key)) return false;
  int rc = sqlite3_step(has_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) ReportFailure("looking up a key");
  return rc == SQLITE_ROW;
}

std::vector<PrefEntry> PrefStore::Entries() const {
  std::lock_guard lock(mutex_);
  return EntriesLocked();
}

// Expects mutex_ to be held, so that FallBackToMemory can list the values inside a write that
// already holds it. If a step fails, the rows read so far are returned.
std::vector<PrefEntry> PrefStore::EntriesLocked() const {
  std::vector<PrefEntry> out;
  if (!list_) return out;
  Use use(list_);
  int rc;
  while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
    PrefEntry e;
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(list_, 0));
    // The byte count belongs to the text fetched just before; using it keeps keys that contain
    // zero bytes whole.
    e.key.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(list_, 0)));
    if (sqlite3_column_int(list_, 1) == kTypeFloat) {
      e.type = PrefType::Float;
      e.floatValue = ColumnFloat(list_, 2);
    } else {
      e.type = PrefType::Int;
      e.intValue = sqlite3_column_int(list_, 2);
    }
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) ReportFailure("listing the keys");
  return out;
}

// ---- writing ---------------------------------------------------------------------------------------

void PrefStore::Record(PrefWrite write) {
  std::function<void(const PrefWrite&)> listener;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock and called after it: mutex_ is not recursive, so a listener that used
    // the store would otherwise deadlock.
    listener = listener_;
    if (journalEnabled_) journal_.push_back(write);
  }
  if (listener) listener(write);
}

PrefStore::Outcome PrefStore::Apply(const PrefWrite& w, std::string& error) {
  sqlite3_stmt* s = w.op == PrefWrite::Op::Delete ? delete_ : w.op == PrefWrite::Op::DeleteAll ? deleteAll_ : set_;
  if (!s) {
    error = "not open";
    return Outcome::Failed;
  }
  Use use(s);
  bool bound = w.op == PrefWrite::Op::DeleteAll || BindKey(s, w.key);
  if (w.op == PrefWrite::Op::SetInt) {
    bound = bound && sqlite3_bind_int(s, 2, kTypeInt) == SQLITE_OK && sqlite3_bind_int(s, 3, w.intValue) == SQLITE_OK;
  } else if (w.op == PrefWrite::Op::SetFloat) {
    bound = bound && sqlite3_bind_int(s, 2, kTypeFloat) == SQLITE_OK &&
            (std::isnan(w.floatValue) ? sqlite3_bind_null(s, 3) : sqlite3_bind_double(s, 3, w.floatValue)) == SQLITE_OK;
  }
  // BadKey is kept apart from Failed because Write abandons the file only for Failed, and a key
  // that cannot be bound would do no better in memory.
  if (!bound) {
    error = "the key is too long";
    return Outcome::BadKey;
  }
  if (sqlite3_step(s) == SQLITE_DONE) return Outcome::Done;
  error = sqlite3_errmsg(db_);
  return Outcome::Failed;
}

// The values and the path are taken before Close, and file_ is cleared before Connect, so even a
// failed switch leaves the store marked as in memory and Write does not try again.
void PrefStore::FallBackToMemory(const std::string& why) {
  std::vector<PrefEntry> kept = EntriesLocked();
  const fs::path was = file_;
  Close();
  file_.clear();
  std::string reason;
  bool badContent = false;
  if (!Connect(":memory:", true, reason, badContent)) {
    Log::Error("Preference store " + Quoted(was) + ": " + why + ", and no store in memory can be made (" + reason +
               "); nothing will be kept");
    return;
  }
  std::string error;
  // Uses Apply and not Write, because the lock is already held and these values are not new writes
  // to journal or announce.
  for (const PrefEntry& e : kept) {
    PrefWrite w;
    w.op = e.type == PrefType::Int ? PrefWrite::Op::SetInt : PrefWrite::Op::SetFloat;
    w.key = e.key;
    w.intValue = e.intValue;
    w.floatValue = e.floatValue;
    Apply(w, error);
  }
  const std::string values =
      kept.size() == 1 ? "the 1 value it held is" : "the " + std::to_string(kept.size()) + " values it held are";
  Log::Error("Preference store " + Quoted(was) + ": " + why + "; keeping preferences in memory for this run (" +
             values + " kept; later writes never reach the file)");
}

void PrefStore::Write(PrefWrite w) {
  // Indexed by PrefWrite::Op, so its order must follow the enum: DeleteAll is 3, "deleting every
  // key".
  static const char* const kWhat[] = {"writing a key", "writing a key", "deleting a key", "deleting every key"};
  const char* what = kWhat[static_cast<int>(w.op)];
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    std::string error;
    Outcome outcome = Apply(w, error);
    // With a full disk, say, the first Apply fails, the stored values move to memory and the same
    // write is repeated there. file_ is then empty, so this happens at most once per store.
    if (outcome == Outcome::Failed && !file_.empty()) {
      FallBackToMemory(std::string(what) + " to the file failed (" + error + ")");
      outcome = Apply(w, error);
    }
    done = outcome == Outcome::Done;
    if (!done) ReportFailure(what, error);
  }
  // Done after the lock is released, because Record takes mutex_ itself.
  if (done) Record(std::move(w));
}

void PrefStore::SetInt(std::string_view key, int value) {
  PrefWrite w;
  w.op = PrefWrite::Op::SetInt;
  w.key = std::string(key);
  w.intValue = value;
  Write(std::move(w));
}

void PrefStore::SetFloat(std::string_view key, float value) {
  PrefWrite w;
  w.op = PrefWrite::Op::SetFloat;
  w.key = std::string(key);
  w.floatValue = value;
  Write(std::move(w));
}

void PrefStore::DeleteKey(std::string_view key) {
  PrefWrite w;
  w.op = PrefWrite::Op::Delete;
  w.key = std::string(key);
  // A DELETE that matches no row also ends in SQLITE_DONE, so Write records it.
  Write(std::move(w));
}

void PrefStore::DeleteAll() {
  PrefWrite w;
  w.op = PrefWrite::Op::DeleteAll;
  Write(std::move(w));
}

void PrefStore::Save() {
  std::lock_guard lock(mutex_);
  // A passive checkpoint does not wait for other connections, and its result can be ignored
  // because the writes are already in the log.
  if (db_ && !file_.empty())
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// ---- journal ---------------------------------------------------------------------------------------

std::vector<PrefWrite> PrefStore::Journal() const {
  std::lock_guard lock(mutex_);
  return journal_;
}

void PrefStore::ClearJournal() {
  std::lock_guard lock(mutex_);
  journal_.clear();
}

void PrefStore::SetJournalEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  // Turning it off keeps the records already made; ClearJournal removes them.
  journalEnabled_ = enabled;
}

void PrefStore::SetWriteListener(std::function<void(const PrefWrite&)> listener) {
  std::lock_guard lock(mutex_);
  // A Record that already copied the old listener may still call it after this returns.
  listener_ = std::move(listener);
}

}  // namespace sluice
