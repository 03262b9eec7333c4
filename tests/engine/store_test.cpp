/*
 * Checks a key-value store kept in a database file: typed reads and writes, reopening, the journal
 * of writes, the registry of the current store, and opening when something is wrong on disk. Two
 * kinds of trouble are told apart. A damaged or foreign file is moved aside under a new name and a
 * fresh file store takes its place, while a folder, a FIFO, a read-only file or a failing write
 * leaves what is on disk where it is and carries on in memory. Tests reopen a store by destroying
 * the first one, and those that change process limits or user ids do so in a forked child.
 */
#include "engine/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"

namespace sluice {
namespace {
namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep the folders apart when several test processes run at
    // once.
    dir_ = fs::temp_directory_path() /
           ("sluice-store-" + std::to_string(::getpid()) + "-" + info->name());
    // Process ids are reused, so a folder left by an earlier run could otherwise bring old values
    // into this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed cleanup does not fail the test.
    fs::remove_all(dir_, ec);
  }

  fs::path File() const { return dir_ / PrefStore::kFileName; }

  void WriteBytes(const fs::path& p, const std::string& bytes) const {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string ReadBytes(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The files that were moved aside, by name.
  std::vector<fs::path> Broken() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      // A log moved along with a broken file has the same prefix; it is skipped so that it does
      // not count as a second broken database.
      if (name.rfind(std::string(PrefStore::kFileName) + ".broken-", 0) == 0 && name.find("-wal") == std::string::npos)
        out.push_back(e.path());
    }
    return out;
  }
  // Looks for the full path in the error texts. The path of a moved file begins with the same
  // characters, so an error that names only that one matches as well.
  static bool AnyErrorNames(const LogCapture& log, const fs::path& file) {
    for (const auto& text : log.Texts(LogLevel::Error))
      if (text.find(file.string()) != std::string::npos) return true;
    return false;
  }

  fs::path dir_;
};

TEST_F(StoreTest, MissingKeysReadAsTheirDefaults) {
  auto store = PrefStore::Open(dir_);
  EXPECT_EQ(store->GetInt("Sound", 1), 1);
  EXPECT_EQ(store->GetInt("Hint"), 0);
  EXPECT_EQ(store->GetFloat("Coin"), 0.0f);
  EXPECT_EQ(store->GetFloat("TimeShowAds", 45.0f), 45.0f);
  EXPECT_FALSE(store->HasKey("Sound"));
  EXPECT_TRUE(store->Entries().empty());
}

TEST_F(StoreTest, ValuesSurviveCloseAndReopen) {
  // Covers both openings below; neither may log a warning or an error.
  LogCapture log;
  {
    auto store = PrefStore::Open(dir_);
    EXPECT_EQ(store->File(), File());
    EXPECT_FALSE(store->IsInMemory());
    store->SetInt("CurrentPlayingLevel", 12);
    store->SetInt("IsCompletedLevel11", 1);
    store->SetInt("Negative", -7);
    store->SetFloat("Coin", 1234.0f);
    store->SetFloat("Tiny", 1.17549435e-38f);
    // One third has no exact decimal form, so a store that kept short decimal text would fail the
    // exact comparison after reopening.
    store->SetFloat("Third", 1.0f / 3.0f);
    store->SetInt("CurrentPlayingLevel", 13);
  }
  EXPECT_TRUE(fs::exists(File()));
  auto store = PrefStore::Open(dir_);
  EXPECT_EQ(store->GetInt("CurrentPlayingLevel", 1), 13);
  EXPECT_EQ(store->GetInt("IsCompletedLevel11"), 1);
  EXPECT_EQ(store->GetInt("Negative"), -7);
  EXPECT_EQ(store->GetFloat("Coin"), 1234.0f);
  EXPECT_EQ(store->GetFloat("Tiny"), 1.17549435e-38f);
  EXPECT_EQ(store->GetFloat("Third"), 1.0f / 3.0f);
  EXPECT_TRUE(store->HasKey("Coin"));
  // Seven writes but six keys, since the second write of CurrentPlayingLevel replaced the first.
  EXPECT_EQ(store->Entries().size(), 6u);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
}

TEST_F(StoreTest, IntAndFloatLimitsRoundTrip) {
  {
    auto store = PrefStore::Open(dir_);
    store->SetInt("max", std::numeric_limits<int>::max());
    store->SetInt("min", std::numeric_limits<int>::min());
    store->SetFloat("inf", std::numeric_limits<float>::infinity());
    store->SetFloat("-inf", -std::numeric_limits<float>::infinity());
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->SetFloat("-0", -0.0f);
    store->SetFloat("big", std::numeric_limits<float>::max());
  }
  auto store = PrefStore::Open(dir_);
  EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store->GetFloat("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(store->GetFloat("-inf"), -std::numeric_limits<float>::infinity());
  // NaN never compares equal, hence isnan. The default of 1 would come back if the stored NaN were
  // treated as missing.
  EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
  EXPECT_TRUE(store->HasKey("nan"));
  // -0.0 equals 0.0, so only the sign bit shows that the sign was kept; the default of 5 has none.
  EXPECT_TRUE(std::signbit(store->GetFloat("-0", 5.0f)));
  EXPECT_EQ(store->GetFloat("big"), std::numeric_limits<float>::max());
}

TEST_F(StoreTest, OneValuePerKeyWithItsType) {
  auto store = PrefStore::InMemory();
  store->SetInt("k", 3);
  EXPECT_EQ(store->GetFloat("k", -1.0f), -1.0f) << "an int key read as float gives the default";
  store->SetFloat("k", 2.5f);
  EXPECT_EQ(store->GetFloat("k"), 2.5f);
  EXPECT_EQ(store->GetInt("k", -1), -1) << "a float key read as int gives the default";
  store->SetInt("k", 4);
  EXPECT_EQ(store->GetInt("k"), 4);
  EXPECT_EQ(store->GetFloat("k", 9.0f), 9.0f);
  // Changing the type replaced the entry each time instead of adding one entry per type.
  EXPECT_EQ(store->Entries().size(), 1u);
}

TEST_F(StoreTest, KeysAreOrdinaryTextNeverSql) {
  auto store = PrefStore::Open(dir_);
  // Quotes, an empty key, non-ASCII letters and an embedded zero byte. The last key is built with
  // its length of 10, because a plain literal would end at the zero.
  const std::vector<std::string> keys = {"'; DROP TABLE prefs; --", "a\"b", "", "Ünïcødé ключ", "x' OR '1'='1",
                                         std::string("nul\0inside", 10)};
  int i = 0;
  // Each key gets its own number, 1 to 6, so two keys that were mixed up would show.
  for (const auto& k : keys) store->SetInt(k, ++i);
  store->SetInt("plain", 100);
  i = 0;
  for (const auto& k : keys) EXPECT_EQ(store->GetInt(k, -1), ++i) << k;
  EXPECT_EQ(store->GetInt("x", -1), -1);
  // Would find the last key's value if keys were cut at the zero byte.
  EXPECT_EQ(store->GetInt(std::string("nul"), -1), -1);
  EXPECT_EQ(store->GetInt("plain"), 100);
  EXPECT_EQ(store->Entries().size(), keys.size() + 1);
  // Pasted into a statement, this key would turn the condition into one that matches every row,
  // and "plain" would be lost with it.
  store->DeleteKey("x' OR '1'='1");
  EXPECT_FALSE(store->HasKey("x' OR '1'='1"));
  EXPECT_TRUE(store->HasKey("plain"));
}

TEST_F(StoreTest, DeleteKeyAndDeleteAll) {
  {
    auto store = PrefStore::Open(dir_);
    store->SetInt("a", 1);
    store->SetFloat("b", 2.0f);
    store->SetInt("c", 3);
    store->DeleteKey("a");
    // Deleting a key that does not exist is accepted and changes nothing.
    store->DeleteKey("never-written");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 7), 7);
    EXPECT_TRUE(store->HasKey("b"));
  }
  {
    auto store = PrefStore::Open(dir_);
    // Read through a new store, so the deletion must have reached the file and not just the memory
    // of the first store.
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetFloat("b"), 2.0f);
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("after", 1);
  }
  auto store = PrefStore::Open(dir_);
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
  EXPECT_EQ(store->GetInt("after"), 1);
}

TEST_F(StoreTest, UsesAWriteAheadLogAndSaveIsHarmless) {
  auto store = PrefStore::Open(dir_);
  store->SetInt("Sound", 0);
  // Looked for while the store is open, because SQLite normally removes the log when the last
  // connection closes.
  EXPECT_TRUE(fs::exists(File().string() + "-wal"));
  store->Save();
  store->Save();
  EXPECT_EQ(store->GetInt("Sound", 1), 0);
  auto memory = PrefStore::InMemory();
  // There is no file to write here; the call just has to return.
  memory->Save();
}

TEST_F(StoreTest, EntriesAreSortedByKey) {
  auto store = PrefStore::InMemory();
  // Written neither in key order nor grouped by type, so the sorted result cannot come from the
  // order of writing.
  store->SetInt("b", 2);
  store->SetFloat("a", 0.5f);
  store->SetInt("c", 3);
  auto entries = store->Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(entries[0].type, PrefType::Float);
  EXPECT_EQ(entries[0].floatValue, 0.5f);
  EXPECT_EQ(entries[1].key, "b");
  EXPECT_EQ(entries[1].type, PrefType::Int);
  EXPECT_EQ(entries[1].intValue, 2);
  EXPECT_EQ(entries[2].key, "c");
}

TEST_F(StoreTest, GarbageFileIsMovedAsideAndAFreshStoreMade) {
  std::string garbage;
  // A fixed pattern that begins 11, 48, 85, which is not the text that opens an SQLite file.
  for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<char>((i * 37 + 11) % 251));
  WriteBytes(File(), garbage);

  LogCapture log;
  auto store = PrefStore::Open(dir_);
  EXPECT_EQ(store->File(), File());
  EXPECT_FALSE(store->IsInMemory());

  auto broken = Broken();
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(ReadBytes(broken[0]), garbage) << "the bad file is kept as it was";
  EXPECT_TRUE(AnyErrorNames(log, File()));
  bool namesAside = false;
  for (const auto& text : log.Texts(LogLevel::Error)) namesAside |= text.find(broken[0].string()) != std::string::npos;
  EXPECT_TRUE(namesAside) << "the error tells where the file went";

  EXPECT_EQ(store->GetInt("Sound", 1), 1);
  store->SetInt("Sound", 0);
  // Closes the fresh store first, so that the value below is read from the file.
  store.reset();
  auto again = PrefStore::Open(dir_);
  EXPECT_EQ(again->GetInt("Sound", 1), 0);
  // Still one: the second opening accepted the fresh file and moved nothing.
  EXPECT_EQ(Broken().size(), 1u);
}

TEST_F(StoreTest, ShortGarbageFileIsMovedAside) {
  // 14 bytes, shorter than the 100-byte header of an SQLite file.
  WriteBytes(File(), "not a database");
  LogCapture log;
  auto store = PrefStore::Open(dir_);
  EXPECT_EQ(Broken().size(), 1u);
  EXPECT_TRUE(AnyErrorNames(log, File()));
  store->SetFloat("Coin", 3.0f);
  EXPECT_EQ(store->GetFloat("Coin"), 3.0f);
}

TEST_F(StoreTest, EmptyFileIsAFreshStore) {
  // SQLite takes a file of zero bytes for an empty database, so there is nothing to move aside or
  // report.
  WriteBytes(File(), "");
  LogCapture log;
  auto store = PrefStore::Open(dir_);
  EXPECT_TRUE(Broken().empty());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  store->SetInt("a", 1);
  EXPECT_EQ(store->GetInt("a"), 1);
}

TEST_F(StoreTest, DamagedDatabaseIsMovedAside) {
  {
    auto store = PrefStore::Open(dir_);
    // Long keys in large number make the table fill many pages, which the damage below needs.
    for (int i = 0; i < 2000; ++i) store->SetInt("IsCompletedLevel" + std::to_string(i) + std::string(40, 'x'), i);
  }
  // Read after the store has closed, when SQLite has folded its log into the main file.
  std::string bytes = ReadBytes(File());
  ASSERT_GT(bytes.size(), 8u * 4096u) << "the table spans several pages";
  // Page 1 holds the header and the schema; scribble over the b-tree pages after it.
  for (size_t i = 4096; i < bytes.size() - 4096; i += 4096)
    for (size_t j = 0; j < 64; ++j) bytes[i + j] = static_cast<char>(0xA5);
  WriteBytes(File(), bytes);

  LogCapture log;
  auto store = PrefStore::Open(dir_);
  auto broken = Broken();
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(ReadBytes(broken[0]), bytes);
  EXPECT_TRUE(AnyErrorNames(log, File()));
  // The old entries are not carried over; they remain only in the file that was moved aside.
  EXPECT_FALSE(store->HasKey("IsCompletedLevel1" + std::string(40, 'x')));
  store->SetInt("fresh", 1);
  EXPECT_EQ(store->GetInt("fresh"), 1);
}

TEST_F(StoreTest, AnotherProgramsDatabaseIsMovedAside) {
  // A valid SQLite file made by someone else: an empty store of ours with a foreign application id.
  {
    auto store = PrefStore::Open(dir_);
    store->SetInt("a", 1);
  }
  std::string bytes = ReadBytes(File());
  ASSERT_GT(bytes.size(), 100u);
  // Everything else in the file stays valid, so this one byte is all that marks it as foreign.
  bytes[68] = 'X';  // the application id in the database header
  WriteBytes(File(), bytes);

  LogCapture log;
  auto store = PrefStore::Open(dir_);
  EXPECT_EQ(Broken().size(), 1u);
  EXPECT_TRUE(AnyErrorNames(log, File()));
  EXPECT_FALSE(store->HasKey("a"));
}

TEST_F(StoreTest, SideFilesGoAsideWithTheBrokenFile) {
  WriteBytes(File(), std::string(5000, 'g'));
  const std::string wal = "write-ahead log of the broken file";
  WriteBytes(File().string() + "-wal", wal);
  WriteBytes(File().string() + "-shm", std::string(100, 's'));
  LogCapture log;
  auto store = PrefStore::Open(dir_);
  auto broken = Broken();
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(ReadBytes(broken[0].string() + "-wal"), wal) << "a stale log is never replayed into the fresh store";
  EXPECT_FALSE(store->IsInMemory());
  store->SetInt("a", 1);
  store.reset();
  EXPECT_EQ(PrefStore::Open(dir_)->GetInt("a"), 1);
  // One error over both openings: the second finds the fresh file in order.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(StoreTest, FolderInPlaceOfTheFileIsLeftAlone) {
  // The inner folder shows afterwards that the directory was neither emptied nor replaced.
  fs::create_directories(File() / "inside");
  LogCapture log;
  auto store = PrefStore::Open(dir_);
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(fs::is_directory(File() / "inside"));
  EXPECT_TRUE(Broken().empty());
  EXPECT_TRUE(AnyErrorNames(log, File()));
  store->SetInt("a", 2);
  EXPECT_EQ(store->GetInt("a"), 2);
}

TEST_F(StoreTest, FifoInPlaceOfTheFileIsLeftAlone) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  LogCapture log;
  // Opening a FIFO for reading can block until a writer appears, so the call runs on its own
  // thread and gets ten seconds.
  auto opening = std::async(std::launch::async, [&] { return PrefStore::Open(dir_); });
  // After a timeout the test opens the write end itself, since get() below would otherwise wait
  // forever. O_NONBLOCK makes that open fail instead of hanging when nobody is reading.
  if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "opening blocked on the FIFO";
    int fd = ::open(File().c_str(), O_WRONLY | O_NONBLOCK);  // lets the blocked open return
    if (fd >= 0) ::close(fd);
  }
  auto store = opening.get();
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(fs::is_fifo(File()));
  EXPECT_TRUE(Broken().empty());
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(AnyErrorNames(log, File()));
  store->SetInt("a", 2);
  EXPECT_EQ(store->GetInt("a"), 2);
}

// Runs `body` in a child process, for limits and ids that must not touch the test process; the
// child's failures fail the test.
void InChild(const std::function<void()>& body) {
  // Buffered output would be copied into the child by fork and printed twice.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    // Failures noted in the child exist only in its copy of the memory, so they travel back as
    // exit code 1. The flush is needed because _exit does not write out buffered output.
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The exit code below has a meaning only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status)) << "the child process crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child process failed";
}

// Runs `body` as a user whom file permissions bind: root writes a read-only file anyway, so as root it
// runs in a child process under the ids of "nobody".
void AsUnprivileged(const std::function<void()>& body) {
  if (::geteuid() != 0) return body();
  InChild([&] {
    constexpr int kNobody = 65534;
    // The group has to change first: once the user id is dropped, the process may no longer change
    // its group.
    ASSERT_TRUE(::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) << "cannot drop root";
    body();
  });
}

TEST_F(StoreTest, ReadOnlyFileIsReadAndWritesGoToMemory) {
  {
    auto store = PrefStore::Open(dir_);
    store->SetInt("x", 7);
    store->SetFloat("Coin", 2.5f);
  }
  const std::string bytes = ReadBytes(File());
  fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, fs::perms::all);  // the user's own folder; only the file is read-only

  AsUnprivileged([&] {
    LogCapture log;
    auto store = PrefStore::Open(dir_);
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_EQ(store->GetInt("x"), 7) << "what was read is kept";
    EXPECT_EQ(store->GetFloat("Coin"), 2.5f);
    store->SetInt("x", 42);
    EXPECT_EQ(store->GetInt("x"), 42) << "a write is never lost within the run";
    store->DeleteKey("Coin");
    EXPECT_FALSE(store->HasKey("Coin"));
    // The write and the deletion made here; the values loaded from the file are not recorded.
    EXPECT_EQ(store->Journal().size(), 2u);
    // Opening reports the problem once, and the later writes do not repeat it.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(AnyErrorNames(log, File()));
  });
  EXPECT_EQ(ReadBytes(File()), bytes) << "the read-only file is never changed";
  EXPECT_TRUE(Broken().empty());
}

TEST_F(StoreTest, WriteFailingLaterMovesTheRunToMemory) {
  // Needs a child because an ordinary process cannot raise a hard limit again once it has lowered
  // it.
  InChild([&] {
    LogCapture log;
    auto store = PrefStore::Open(dir_);
    store->SetInt("x", 7);
    // From here on no file of this process may grow or be written: the disk is full.
    ::signal(SIGXFSZ, SIG_IGN);
    // Writing past the limit raises SIGXFSZ, which ends a process by default. With the signal
    // ignored, the write fails with an error that the store can act on.
    rlimit none{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    for (int i = 0; i < 50; ++i) store->SetInt("k" + std::to_string(i), i);
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_EQ(store->GetInt("x"), 7) << "what was stored before is kept";
    for (int i = 0; i < 50; ++i) EXPECT_EQ(store->GetInt("k" + std::to_string(i), -1), i);
    // x and the 50 keys: the write that failed is recorded once, neither lost nor doubled by the
    // move to memory.
    EXPECT_EQ(store->Journal().size(), 51u);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(AnyErrorNames(log, File()));
  });
  // Back in the parent, where the limit does not apply: the value stored before the failure is
  // still in the file.
  EXPECT_EQ(PrefStore::Open(dir_)->GetInt("x"), 7);
}

TEST_F(StoreTest, UnusableFolderFallsBackToMemory) {
  WriteBytes(dir_ / "plain-file", "x");
  // No folder can be made below a plain file, not even by root, so this fails under any user.
  const fs::path folder = dir_ / "plain-file" / "data";
  LogCapture log;
  auto store = PrefStore::Open(folder);
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(AnyErrorNames(log, folder / PrefStore::kFileName));
  store->SetInt("a", 5);
  EXPECT_EQ(store->GetInt("a"), 5);
}

TEST_F(StoreTest, JournalRecordsEveryWriteInOrder) {
  auto store = PrefStore::Open(dir_);
  store->SetInt("Hint", 3);
  store->SetFloat("Coin", 10.5f);
  store->DeleteKey("Hint");
  store->DeleteAll();
  store->SetInt("Hint", 4);
  (void)store->GetInt("Hint");

  auto journal = store->Journal();
  // Five writes; the read after them leaves no record, and DeleteAll is added as an entry without
  // clearing the earlier ones.
  ASSERT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal[0].op, PrefWrite::Op::SetInt);
  EXPECT_EQ(journal[0].key, "Hint");
  EXPECT_EQ(journal[0].intValue, 3);
  EXPECT_EQ(journal[1].op, PrefWrite::Op::SetFloat);
  EXPECT_EQ(journal[1].key, "Coin");
  EXPECT_EQ(journal[1].floatValue, 10.5f);
  EXPECT_EQ(journal[2].op, PrefWrite::Op::Delete);
  EXPECT_EQ(journal[2].key, "Hint");
  EXPECT_EQ(journal[3].op, PrefWrite::Op::DeleteAll);
  EXPECT_EQ(journal[4].intValue, 4);

  store->ClearJournal();
  EXPECT_TRUE(store->Journal().empty());
  store->SetJournalEnabled(false);
  store->SetInt("x", 1);
  EXPECT_TRUE(store->Journal().empty());
  store->SetJournalEnabled(true);
  store->SetInt("y", 2);
  // Only y: the write made while the journal was off is not added later.
  EXPECT_EQ(store->Journal().size(), 1u);
}

TEST_F(StoreTest, JournalStartsEmptyAfterReopen) {
  {
    auto store = PrefStore::Open(dir_);
    store->SetInt("a", 1);
  }
  auto store = PrefStore::Open(dir_);
  EXPECT_TRUE(store->Journal().empty());
}

TEST_F(StoreTest, WriteListenerSeesEachWriteAndMayUseTheStore) {
  auto store = PrefStore::InMemory();
  std::vector<std::string> seen;
  store->SetWriteListener([&](const PrefWrite& w) {
    seen.push_back(w.key);
    // The listener reads the store from inside the call and must already see the new value, so it
    // has to run after the write is applied.
    if (w.key == "Coin") seen.push_back("now " + std::to_string(store->GetFloat("Coin")));
  });
  store->SetInt("a", 1);
  store->SetFloat("Coin", 2.0f);
  // An empty function removes the listener, so b is not seen.
  store->SetWriteListener({});
  store->SetInt("b", 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "Coin", "now 2.000000"}));
}

TEST_F(StoreTest, CurrentIsAWeakRegistry) {
  EXPECT_EQ(PrefStore::Current(), nullptr);
  {
    auto a = PrefStore::InMemory();
    auto b = PrefStore::Open(dir_);
    // Registers the store without owning it; a and b are still destroyed by their own pointers.
    a->MakeCurrent();
    EXPECT_EQ(PrefStore::Current(), a.get());
    b->MakeCurrent();
    EXPECT_EQ(PrefStore::Current(), b.get());
    a.reset();
    EXPECT_EQ(PrefStore::Current(), b.get()) << "destroying another store leaves the current one";
    PrefStore::Current()->SetInt("via-current", 1);
    EXPECT_EQ(b->GetInt("via-current"), 1);
  }
  // b was destroyed while it was current, and the registry then gives null instead of a pointer to
  // a dead store.
  EXPECT_EQ(PrefStore::Current(), nullptr);
}

TEST_F(StoreTest, InMemoryStoresAreSeparateAndLeaveNoFile) {
  auto a = PrefStore::InMemory();
  auto b = PrefStore::InMemory();
  EXPECT_TRUE(a->IsInMemory());
  EXPECT_TRUE(a->File().empty());
  a->SetInt("k", 1);
  EXPECT_FALSE(b->HasKey("k"));
  // The fixture's folder was empty at the start, so a file written there by either store would
  // show.
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace sluice
