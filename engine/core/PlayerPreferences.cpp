#include "engine/core/PlayerPreferences.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Result.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
namespace {

using Value = std::variant<std::string, int32_t, float>;  // kind = index: 0 text, 1 int, 2 float
using Values = std::map<std::string, Value>;

// How long a call waits for a store that another process holds before it falls back: short,
// since Open and Save run on the main thread.
constexpr int kBusyTimeoutMs = 250;
// Bounds of one read of a store file: virtual-machine steps (in thousands) and bytes. A store
// past them is treated as bad content.
constexpr int kReadStepBudget = 200'000;
constexpr size_t kReadByteBudget = 256u << 20;
// Not an SQLite code: a read that went past its bounds.
constexpr int kReadTooLarge = 1000;

// The game and its worker threads both read and write preferences: one lock for all.
struct Store {
    vorn::Mutex mutex;
    bool opened GUARDED_BY(mutex) = false;
    std::string path GUARDED_BY(mutex);  // the file in use; "" in memory
    // The file Open could not reach (locked, no access): every Save tries it again, and the
    // first Save that fails says so once.
    std::string unreached GUARDED_BY(mutex);
    bool unreachedReported GUARDED_BY(mutex) = false;
    sqlite3* db GUARDED_BY(mutex) = nullptr;
    Values values GUARDED_BY(mutex);
    std::set<std::string> dirty GUARDED_BY(mutex);
    std::set<std::string> deleted GUARDED_BY(mutex);
    bool clearAll GUARDED_BY(mutex) = false;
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

// Why a store could not be loaded: its content is bad (the file is moved aside) or it could
// not be reached (locked by another process, no access, disk trouble: the file is kept).
enum class LoadFailure { Content, Access };

LoadFailure Classify(int code) {
    if (code == kReadTooLarge) return LoadFailure::Content;
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_ERROR:  // a table of another layout
            return LoadFailure::Content;
        default:
            return LoadFailure::Access;
    }
}

// An open store file and what it holds.
struct Loaded {
    sqlite3* db = nullptr;
    Values values;
};

// The failure of the last step on db, which is closed.
Error FailOn(sqlite3*& db, int code = SQLITE_OK) {
    Error e{code != SQLITE_OK ? code
            : db              ? sqlite3_errcode(db)
                              : SQLITE_CANTOPEN,
            db ? sqlite3_errmsg(db) : "cannot open"};
    if (db) sqlite3_close(db);
    db = nullptr;
    return e;
}

int CountStep(void* budget) {
    return --*static_cast<int*>(budget) < 0 ? 1 : 0;  // non-zero stops the statement
}

// Runs a query of one text column and answers its rows.
std::vector<std::string> Texts(sqlite3* db, const char* sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        rows.emplace_back(t ? t : "");
    }
    sqlite3_finalize(st);
    return rows;
}

// The store is one plain table with exactly the columns it writes: a view or a trigger in its
// place would make a read or a write run whatever a crafted file says.
Result<void> CheckSchema(sqlite3* db) {
    auto kinds = Texts(db,
                       "SELECT type || ':' || upper(substr(sql, 1, 12)) FROM sqlite_master "
                       "WHERE tbl_name = 'prefs' COLLATE NOCASE AND type != 'index'");
    if (kinds != std::vector<std::string>{"table:CREATE TABLE"})
        return Error{SQLITE_ERROR, "prefs is not a plain table"};
    auto columns = Texts(db, "SELECT lower(name) FROM pragma_table_info('prefs') ORDER BY name");
    if (columns != std::vector<std::string>{"key", "kind", "value"})
        return Error{SQLITE_ERROR, "prefs has other columns than key, kind and value"};
    return Ok();
}

// Opens the file (created if absent) and reads every entry, within the read bounds.
Result<Loaded> Load(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return FailOn(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    int budget = kReadStepBudget;
    sqlite3_progress_handler(db, 1000, &CountStep, &budget);
    if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=FULL") ||
        !Exec(db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
              "kind INTEGER NOT NULL, value)"))
        return FailOn(db, budget < 0 ? kReadTooLarge : SQLITE_OK);
    if (auto schema = CheckSchema(db); !schema) {
        sqlite3_close(db);
        return schema.error();
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
        return FailOn(db);
    Values values;
    size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(k ? k : "", sqlite3_column_bytes(st, 0));
        bytes += key.size() + static_cast<size_t>(sqlite3_column_bytes(st, 2)) + 16;
        if (bytes > kReadByteBudget) {
            rc = kReadTooLarge;
            break;
        }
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
        if (budget < 0) rc = kReadTooLarge;
        Error e = FailOn(db, rc);
        if (rc == kReadTooLarge) e.message = "the store is larger than a read may take";
        return e;
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return Loaded{db, std::move(values)};
}

bool MoveAside(const std::string& path) {
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = path + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Debug::LogError("PlayerPreferences: unreadable store could not be moved aside: " +
                        ec.message());
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"})
        std::filesystem::rename(path + suffix, aside + suffix, ec);
    Debug::LogError("PlayerPreferences: unreadable store moved aside to " + aside);
    return true;
}

// Opens the store file: a file whose content is bad goes aside and a fresh one takes its
// place; one that is merely out of reach now (held by another process, say) is good data and
// stays where it is. `quiet` leaves the failure to the caller's report.
Result<Loaded> AttachComponent(const std::string& path, bool quiet) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    auto loaded = Load(path);
    if (loaded) return loaded;
    if (!quiet) Debug::LogError("PlayerPreferences: cannot read " + path + ": " + loaded.message());
    if (Classify(loaded.code()) == LoadFailure::Content && std::filesystem::exists(path) &&
        MoveAside(path))
        return Load(path);
    return loaded;
}

void CloseDb(Store& s) REQUIRES(s.mutex) {
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
}

void Reset(Store& s, std::string path) REQUIRES(s.mutex) {
    s.opened = true;
    s.path = std::move(path);
    s.unreached.clear();
    s.unreachedReported = false;
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = false;
}

bool OpenLocked(Store& s, const std::string& path) REQUIRES(s.mutex) {
    Reset(s, path);
    auto loaded = AttachComponent(path, false);
    if (loaded) {
        s.db = loaded->db;
        s.values = std::move(loaded->values);
        return true;
    }
    Debug::LogError("PlayerPreferences: working in memory only: " + loaded.message());
    s.path.clear();
    if (Classify(loaded.code()) == LoadFailure::Access) s.unreached = path;
    return false;
}

// A store Open could not reach: tries the file again; once it opens, the entries changed in
// memory since are laid over what the file holds.
bool Reattach(Store& s) REQUIRES(s.mutex) {
    auto loaded = AttachComponent(s.unreached, true);
    if (!loaded) {
        if (!s.unreachedReported)
            Debug::LogError("PlayerPreferences: changes are not saved: " + s.unreached +
                            " cannot be reached (" + loaded.message() +
                            "); every Save tries again");
        s.unreachedReported = true;
        return false;
    }
    Values merged = s.clearAll ? Values{} : std::move(loaded->values);
    for (auto& key : s.deleted) merged.erase(key);
    for (auto& key : s.dirty)
        if (auto it = s.values.find(key); it != s.values.end()) merged[key] = it->second;
    s.values = std::move(merged);
    s.db = loaded->db;
    s.path = std::move(s.unreached);
    s.unreached.clear();
    s.unreachedReported = false;
    Debug::Log("PlayerPreferences: " + s.path + " reached again; changes made in memory are saved");
    return true;
}

bool SaveLocked(Store& s) REQUIRES(s.mutex) {
    if (!s.db && !s.unreached.empty() && !Reattach(s)) return false;
    if (!s.db) {  // a store in memory by choice
        s.dirty.clear();
        s.deleted.clear();
        s.clearAll = false;
        return true;
    }
    if (s.dirty.empty() && s.deleted.empty() && !s.clearAll) return true;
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
    for (auto it = s.deleted.begin(); ok && it != s.deleted.end(); ++it) {
        sqlite3_bind_text(del, 1, it->data(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(del) == SQLITE_DONE;
        sqlite3_reset(del);
    }
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) {
        auto found = s.values.find(*it);
        if (found == s.values.end()) continue;
        const Value& v = found->second;
        sqlite3_bind_text(put, 1, it->data(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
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
    Debug::LogError(std::string("PlayerPreferences: save failed: ") + sqlite3_errmsg(s.db));
    Exec(s.db, "ROLLBACK");
    return false;
}

void Ready(Store& s) REQUIRES(s.mutex) {
    if (!s.opened) OpenLocked(s, PlayerPreferences::DefaultPath());
}

template <class T>
T Read(const std::string& key, const T& fallback) {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    Ready(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}

void Write(const std::string& key, Value value) {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    Ready(s);
    s.values[key] = std::move(value);
    s.dirty.insert(key);
    s.deleted.erase(key);
}

}  // namespace

bool PlayerPreferences::Open(const std::string& path) {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    if (s.opened) SaveLocked(s);
    CloseDb(s);
    return OpenLocked(s, path);
}

void PlayerPreferences::OpenInMemory() {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    if (s.opened) SaveLocked(s);
    CloseDb(s);
    Reset(s, "");
}

void PlayerPreferences::Close() {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    if (s.opened) SaveLocked(s);
    CloseDb(s);
    Reset(s, "");
    s.opened = false;
}

std::string PlayerPreferences::path() {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    Ready(s);
    return s.path;
}

std::string PlayerPreferences::DefaultPath() {
    return Application::persistentDataPath() + "/PlayerPreferences.sqlite";
}

std::string PlayerPreferences::GetString(const std::string& key, const std::string& d) {
    return Read<std::string>(key, d);
}
void PlayerPreferences::SetString(const std::string& key, const std::string& v) {
    Write(key, v);
}
int32_t PlayerPreferences::GetInt(const std::string& key, int32_t d) {
    return Read<int32_t>(key, d);
}
void PlayerPreferences::SetInt(const std::string& key, int32_t v) {
    Write(key, v);
}
float PlayerPreferences::GetFloat(const std::string& key, float d) {
    return Read<float>(key, d);
}
void PlayerPreferences::SetFloat(const std::string& key, float v) {
    Write(key, v);
}

bool PlayerPreferences::HasKey(const std::string& key) {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    Ready(s);
    return s.values.count(key) > 0;
}

void PlayerPreferences::DeleteKey(const std::string& key) {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    Ready(s);
    s.values.erase(key);
    s.dirty.erase(key);
    s.deleted.insert(key);
}

void PlayerPreferences::DeleteAll() {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    Ready(s);
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = true;
}

bool PlayerPreferences::Save() {
    auto& s = TheStore();
    vorn::MutexLock lock(s.mutex);
    if (!s.opened) return true;
    return SaveLocked(s);
}

}  // namespace vorn::engine
