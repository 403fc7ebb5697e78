/*
 * Checks that PlayerPreferences keeps typed values in an SQLite file and what it does when that
 * file is damaged, locked, out of reach or laid out differently. The store is static, so a test
 * opens it on a file in its own folder, sets values, saves, closes and opens again to see what
 * really reached the disk. Unusable content is moved aside and replaced by a new store, while a
 * file that merely can't be reached is left alone and the session goes on in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"

using namespace vorn::engine;

namespace {

struct PrefsFile : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vorn-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The store is shared by the whole process, so it has to leave the file before the folder
        // is deleted and the next test starts.
        PlayerPreferences::OpenInMemory();
        std::filesystem::remove_all(dir);
    }
    std::string file() const { return (dir / "prefs.sqlite").string(); }
};

TEST_F(PrefsFile, ValuesSurviveReopenAndKindsAreKept) {
    ASSERT_TRUE(PlayerPreferences::Open(file()));
    PlayerPreferences::SetString("名字 key", "värde ✓");
    PlayerPreferences::SetInt("n", -7);
    PlayerPreferences::SetFloat("f", 0.25f);
    PlayerPreferences::SetString("gone", "x");
    ASSERT_TRUE(PlayerPreferences::Save());
    // Removed after the Save and followed only by Close, so the reopening shows that a removal
    // lasts without another explicit Save.
    PlayerPreferences::DeleteKey("gone");
    PlayerPreferences::Close();

    ASSERT_TRUE(PlayerPreferences::Open(file()));
    EXPECT_EQ(PlayerPreferences::GetString("名字 key"), "värde ✓");
    EXPECT_EQ(PlayerPreferences::GetInt("n"), -7);
    EXPECT_FLOAT_EQ(PlayerPreferences::GetFloat("f"), 0.25f);
    EXPECT_FALSE(PlayerPreferences::HasKey("gone"));
    EXPECT_EQ(PlayerPreferences::GetInt("名字 key", 5), 5);  // other kind: the default
    EXPECT_EQ(PlayerPreferences::GetString("absent", "d"), "d");
    PlayerPreferences::DeleteAll();
    PlayerPreferences::Close();
    ASSERT_TRUE(PlayerPreferences::Open(file()));
    EXPECT_FALSE(PlayerPreferences::HasKey("n"));
}

TEST_F(PrefsFile, SecondProcessSeesWhatTheFirstSaved) {
    // The child gets its own copy of the static store, so the parent can learn the value only
    // through the file.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayerPreferences::Open(file());
        PlayerPreferences::SetString("from", "child");
        // _exit leaves at once, so the child never returns into the test runner or deletes the
        // folder in TearDown. Its status carries the result of Save.
        _exit(PlayerPreferences::Save() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(PlayerPreferences::Open(file()));
    EXPECT_EQ(PlayerPreferences::GetString("from"), "child");
}

TEST_F(PrefsFile, CorruptStoreIsMovedAsideNotOverwritten) {
    {
        // The inner scope closes the stream, so all 4096 bytes are on file before the store opens
        // it.
        std::ofstream f(file(), std::ios::binary);
        f << std::string(4096, 'x');
    }
    LogCapture log;
    EXPECT_TRUE(PlayerPreferences::Open(file()));
    EXPECT_GE(log.Count(LogKind::Error, "moved aside"), 1);
    // The size check shows that the file set aside is the original content and not a new, empty
    // store.
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find("prefs.sqlite.corrupt-") == 0 &&
            std::filesystem::file_size(e.path()) == 4096)
            ++aside;
    EXPECT_EQ(aside, 1);
    PlayerPreferences::SetInt("fresh", 1);
    EXPECT_TRUE(PlayerPreferences::Save());
}

TEST_F(PrefsFile, StoreOutOfReachIsKeptNotMovedAside) {
    // Something that cannot be opened as a file at all (here a folder; a store locked by
    // another process fails alike) is not bad content: it stays where it is.
    std::filesystem::create_directories(file());
    // Gives the folder content whose survival can be checked after the failed Open.
    std::ofstream(std::filesystem::path(file()) / "keep") << "x";
    LogCapture log;
    EXPECT_FALSE(PlayerPreferences::Open(file()));
    EXPECT_EQ(log.Count(LogKind::Error, "moved aside"), 0);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(file()) / "keep"));
    PlayerPreferences::SetInt("memory", 1);  // still usable, in memory
    EXPECT_EQ(PlayerPreferences::GetInt("memory"), 1);
}

// A raw connection to a store file, as another process would hold it.
struct RawStore {
    sqlite3* db = nullptr;
    explicit RawStore(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    // SQLite normally hands out a handle even when opening fails, so it is closed in either case;
    // closing null does nothing.
    ~RawStore() { sqlite3_close(db); }
    // Runs all statements in the string, which the layout with a table and a trigger relies on.
    bool Exec(const std::string& sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

TEST_F(PrefsFile, LockedStoreSavesNothingUntilItIsReachedAgain) {
    RawStore other(file());
    ASSERT_TRUE(
        other.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                   "kind INTEGER NOT NULL, value)"));
    ASSERT_TRUE(other.Exec("INSERT INTO prefs VALUES('kept', 0, 'old')"));
    // Keeps other connections from using the file until the COMMIT below.
    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    LogCapture log;
    EXPECT_FALSE(PlayerPreferences::Open(file()));
    // One key the file lacks and one it already holds, to test both adding and replacing once the
    // lock is gone.
    PlayerPreferences::SetString("new", "session");
    PlayerPreferences::SetString("kept", "changed");
    // Nothing reaches the disk while the lock holds: Save says so, the console once.
    EXPECT_FALSE(PlayerPreferences::Save());
    EXPECT_FALSE(PlayerPreferences::Save());
    // Two failed Saves, one message.
    EXPECT_EQ(log.Count(LogKind::Error, "changes are not saved"), 1);
    EXPECT_EQ(log.Count(LogKind::Error, "moved aside"), 0);
    ASSERT_TRUE(other.Exec("COMMIT"));
    // The next Save reaches the file and lays the session's changes over what it holds.
    PlayerPreferences::DeleteKey("new");
    // Set after the lock is gone but before the store has reached the file again, so it has to be
    // carried over with the earlier changes.
    PlayerPreferences::SetString("later", "x");
    EXPECT_TRUE(PlayerPreferences::Save());
    EXPECT_EQ(PlayerPreferences::path(), file());
    PlayerPreferences::Close();
    ASSERT_TRUE(PlayerPreferences::Open(file()));
    // The row held 'old'; the session's value wins.
    EXPECT_EQ(PlayerPreferences::GetString("kept"), "changed");
    EXPECT_EQ(PlayerPreferences::GetString("later"), "x");
    EXPECT_FALSE(PlayerPreferences::HasKey("new"));
}

TEST_F(PrefsFile, CraftedLayoutsAreMovedAsideUnread) {
    // In turn: a view in place of the table, wrong columns, one column too many, and the right
    // table with a trigger attached.
    const char* layouts[] = {
        // A view over a query that never ends would never return from a read.
        "CREATE VIEW prefs AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
        "SELECT 'k' AS key, 0 AS kind, x AS value FROM n",
        "CREATE TABLE prefs(a, b)",
        "CREATE TABLE prefs(key TEXT, kind INTEGER, value, extra)",
        // A trigger would run at the next Save.
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
        "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END",
    };
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        // Each layout starts in an empty folder, so no file from the previous round is met.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            // The scope closes this connection before Open, so the layout is the only obstacle.
            RawStore crafted(file());
            ASSERT_TRUE(crafted.Exec(layout));
        }
        // A new capture for each round, so the count of one belongs to this layout alone.
        LogCapture log;
        EXPECT_TRUE(PlayerPreferences::Open(file()));
        EXPECT_EQ(log.Count(LogKind::Error, "moved aside"), 1);
        EXPECT_FALSE(PlayerPreferences::HasKey("k"));
        PlayerPreferences::SetInt("fresh", 1);
        EXPECT_TRUE(PlayerPreferences::Save());
        PlayerPreferences::Close();
        // The replacement must itself pass the layout check when it is opened again.
        ASSERT_TRUE(PlayerPreferences::Open(file()));
        EXPECT_EQ(PlayerPreferences::GetInt("fresh"), 1);
    }
}

}  // namespace
