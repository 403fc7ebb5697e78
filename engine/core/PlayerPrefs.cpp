/*
 * Keeps typed key-value preferences in memory and mirrors them to one SQLite table. The first read
 * or write opens the default file unless a store was opened before, and loading copies all rows
 * into a map that answers every later read. Setters and deletes change only that map and note
 * which keys changed; a save turns those notes into one transaction. Opening another store or
 * closing saves first. One process-wide store and its mutex serve all callers, and when no file
 * can be opened the map works alone.
 */
#include "engine/core/PlayerPrefs.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace vorn::engine {
namespace {

using Value = std::variant<std::string, int32_t, float>;  // kind = index: 0 text, 1 int, 2 float

// Guarded by mutex: the game and its worker threads both read and write preferences.
struct Store {
    std::mutex mutex;
    // Set even when the file could not be opened, so later calls use the in-memory values instead
    // of trying the file again each time.
    bool opened = false;
    std::string path;  // "" in memory
    // Null while the store is in memory or closed; SaveLocked takes that as nothing to write.
    sqlite3* db = nullptr;
    std::map<std::string, Value> values;
    // Keys set since the last save. No key is in both dirty and deleted: Write and DeleteKey each
    // add to one set and erase from the other.
    std::set<std::string> dirty;
    std::set<std::string> deleted;
    // Set by DeleteAll: the next save empties the table first, then writes the keys set
    // afterwards.
    bool clearAll = false;
};

Store& TheStore() {
    static Store* s = new Store();  // outlives static destructors that still save
    return *s;
}

bool Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    return rc == SQLITE_OK;
}

// The caller holds the mutex. The pointer is nulled so that a second close does nothing and saves
// see no database.
void CloseDb(Store& s) {
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
}

// Why a store could not be loaded: its content is bad (the file is moved aside) or it could
// not be reached (locked by another process, no access, disk trouble: the file is kept).
enum class LoadFailure { None, Content, Access };

// The mask reduces an extended code to its primary one: 267 & 0xff is 11, SQLITE_CORRUPT. A busy
// or unopenable file falls to the default and so is never moved.
LoadFailure Classify(int code) {
    switch (code & 0xff) {
        case SQLITE_OK:
            return LoadFailure::None;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_ERROR:  // a table of another layout
            return LoadFailure::Content;
        default:
            return LoadFailure::Access;
    }
}

// Fails with the reason and its SQLite code.
void Fail(Store& s, std::string& error, int& code) {
    // The message and code are read before CloseDb, since both belong to the connection.
    // Afterwards s.db is null, which MoveAside and the in-memory fallback rely on.
    error = s.db ? sqlite3_errmsg(s.db) : "cannot open";
    code = s.db ? sqlite3_errcode(s.db) : SQLITE_CANTOPEN;
    CloseDb(s);
}

// Opens the file and reads every entry; false if the file is not a readable store.
bool Load(Store& s, const std::string& path, std::string& error, int& code) {
    if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Fail(s, error, code);
        return false;
    }
    // Set before the first statement, so that the journal switch and table creation also wait up
    // to five seconds for another connection's lock. The store mutex is held during that wait.
    sqlite3_busy_timeout(s.db, 5000);
    // With WAL and FULL, a commit is synced to disk before it returns. An existing prefs table is
    // left as it is; if it lacks a column, the SELECT below fails with SQLITE_ERROR, which counts
    // as bad content.
    if (!Exec(s.db, "PRAGMA journal_mode=WAL") || !Exec(s.db, "PRAGMA synchronous=FULL") ||
        !Exec(s.db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
              "kind INTEGER NOT NULL, value)")) {
        Fail(s, error, code);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) !=
        SQLITE_OK) {
        Fail(s, error, code);
        return false;
    }
    // Rows gather in a local map, so a read that breaks off halfway leaves nothing in the store.
    std::map<std::string, Value> values;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text is fetched before its byte count, as SQLite needs for the count to match.
        // Passing the length keeps zero bytes inside a key.
        std::string key(k ? k : "", sqlite3_column_bytes(st, 0));
        // The kind column is the variant index that SaveLocked wrote. Any number other than 1 or 2
        // is read as text.
        switch (sqlite3_column_int(st, 1)) {
            case 1:
                values[key] = static_cast<int32_t>(sqlite3_column_int(st, 2));
                break;
            case 2:
                values[key] = static_cast<float>(sqlite3_column_double(st, 2));
                break;
            default: {
                auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                values[key] = std::string(v ? v : "", sqlite3_column_bytes(st, 2));
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        Fail(s, error, code);
        // The result of the failed step decides the classification, in place of the code Fail read
        // from the connection.
        code = rc;
        return false;
    }
    s.values = std::move(values);
    return true;
}

bool MoveAside(const std::string& path) {
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // The millisecond stamp keeps files set aside at different times apart.
    std::string aside = path + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Debug::LogError("PlayerPrefs: unreadable store could not be moved aside: " + ec.message());
        return false;
    }
    // The side files belong to the old database and must not be paired with the fresh file made at
    // the same path. They may not exist, so their rename errors are ignored.
    for (const char* suffix : {"-wal", "-shm"})
        std::filesystem::rename(path + suffix, aside + suffix, ec);
    Debug::LogError("PlayerPrefs: unreadable store moved aside to " + aside);
    return true;
}

// The caller holds the mutex and has closed the previous database. Everything pending is dropped
// here, so any save must come first.
bool OpenLocked(Store& s, const std::string& path) {
    s.opened = true;
    s.path = path;
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = false;
    std::error_code ec;
    // An error here is not checked: if the folder is missing, Load fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string error;
    int code = SQLITE_OK;
    if (Load(s, path, error, code)) return true;
    Debug::LogError("PlayerPrefs: cannot read " + path + ": " + error);
    // Only a store whose content is bad goes aside; one that is merely out of reach now (held
    // by another process, say) is good data and stays where it is.
    if (Classify(code) == LoadFailure::Content && std::filesystem::exists(path)) {
        // The second Load creates an empty store at the freed path. If it fails too, error holds
        // its message for the log below.
        if (MoveAside(path) && Load(s, path, error, code)) return true;
    }
    Debug::LogError("PlayerPrefs: working in memory only: " + error);
    s.path.clear();
    return false;
}

bool SaveLocked(Store& s) {
    if (!s.db) {
        s.dirty.clear();
        s.deleted.clear();
        s.clearAll = false;
        return true;
    }
    if (s.dirty.empty() && s.deleted.empty() && !s.clearAll) return true;
    // Takes the write lock at once, so a competing writer is met here and not midway through the
    // changes.
    bool ok = Exec(s.db, "BEGIN IMMEDIATE");
    if (ok && s.clearAll) ok = Exec(s.db, "DELETE FROM prefs");
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* put = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key=?1", -1, &del, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(s.db,
                                  "INSERT OR REPLACE INTO prefs(key, kind, value) "
                                  "VALUES(?1, ?2, ?3)",
                                  -1, &put, nullptr) == SQLITE_OK;
    // Deletes run after the full clear and before the puts. After DeleteAll and then SetInt("a",
    // 1), the table ends with just "a".
    for (auto it = s.deleted.begin(); ok && it != s.deleted.end(); ++it) {
        sqlite3_bind_text(del, 1, it->data(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(del) == SQLITE_DONE;
        // A statement must be reset before its parameters can be bound again for the next key.
        sqlite3_reset(del);
    }
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) {
        auto found = s.values.find(*it);
        if (found == s.values.end()) continue;
        const Value& v = found->second;
        sqlite3_bind_text(put, 1, it->data(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
        // Stored files depend on the order of the variant's types; reordering them would change
        // what saved rows mean.
        sqlite3_bind_int(put, 2, static_cast<int>(v.index()));
        if (auto* text = std::get_if<std::string>(&v))
            sqlite3_bind_text(put, 3, text->data(), static_cast<int>(text->size()),
                              SQLITE_TRANSIENT);
        else if (auto* i = std::get_if<int32_t>(&v))
            sqlite3_bind_int(put, 3, *i);
        else
            sqlite3_bind_double(put, 3, std::get<float>(v));
        ok = sqlite3_step(put) == SQLITE_DONE;
        sqlite3_reset(put);
    }
    sqlite3_finalize(del);
    sqlite3_finalize(put);
    if (ok && Exec(s.db, "COMMIT")) {
        s.dirty.clear();
        s.deleted.clear();
        s.clearAll = false;
        return true;
    }
    // The message is read before ROLLBACK, which would replace it. The change sets stay, so the
    // next save repeats the whole batch.
    Debug::LogError(std::string("PlayerPrefs: save failed: ") + sqlite3_errmsg(s.db));
    Exec(s.db, "ROLLBACK");
    return false;
}

// The caller must hold the mutex. It is not recursive, so code holding it must not call the public
// methods that lock it.
Store& Ready() {
    auto& s = TheStore();
    if (!s.opened) OpenLocked(s, PlayerPrefs::DefaultPath());
    return s;
}

template <class T>
T Read(const std::string& key, const T& fallback) {
    std::lock_guard lock(TheStore().mutex);
    auto& s = Ready();
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    // Types are not converted: after SetFloat("v", 2), GetInt("v", 7) returns 7.
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}

void Write(const std::string& key, Value value) {
    std::lock_guard lock(TheStore().mutex);
    auto& s = Ready();
    s.values[key] = std::move(value);
    s.dirty.insert(key);
    s.deleted.erase(key);
}

}  // namespace

bool PlayerPrefs::Open(const std::string& path) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (s.opened) SaveLocked(s);
    CloseDb(s);
    return OpenLocked(s, path);
}

void PlayerPrefs::OpenInMemory() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (s.opened) SaveLocked(s);
    CloseDb(s);
    s.opened = true;
    s.path.clear();
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = false;
}

void PlayerPrefs::Close() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (s.opened) SaveLocked(s);
    CloseDb(s);
    s.opened = false;
    s.path.clear();
    s.values.clear();
}

std::string PlayerPrefs::path() {
    std::lock_guard lock(TheStore().mutex);
    return Ready().path;
}

std::string PlayerPrefs::DefaultPath() {
    return Application::persistentDataPath() + "/PlayerPrefs.sqlite";
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
    return Read<std::string>(key, d);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& v) {
    Write(key, v);
}
int32_t PlayerPrefs::GetInt(const std::string& key, int32_t d) {
    return Read<int32_t>(key, d);
}
void PlayerPrefs::SetInt(const std::string& key, int32_t v) {
    Write(key, v);
}
float PlayerPrefs::GetFloat(const std::string& key, float d) {
    return Read<float>(key, d);
}
void PlayerPrefs::SetFloat(const std::string& key, float v) {
    Write(key, v);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard lock(TheStore().mutex);
    return Ready().values.count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(TheStore().mutex);
    auto& s = Ready();
    s.values.erase(key);
    s.dirty.erase(key);
    // Recorded even if the key was not in memory; deleting a row that does not exist is no error.
    s.deleted.insert(key);
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(TheStore().mutex);
    auto& s = Ready();
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = true;
}

bool PlayerPrefs::Save() {
    std::lock_guard lock(TheStore().mutex);
    auto& s = TheStore();
    // Does not open the default store, so saving before any use creates no file.
    if (!s.opened) return true;
    return SaveLocked(s);
}

}  // namespace vorn::engine
