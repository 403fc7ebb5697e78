#pragma once

#include <cstdint>
#include <string>

namespace vorn::engine {

// Persistent key-value preferences in one SQLite file (WAL) under the persistent data folder.
// Keys and values are any UTF-8 text. Reads come from memory; writes are durable once Save
// returns true (the engine saves at quit). A store file whose content is bad (unreadable, or
// laid out other than as one plain table of key, kind and value) is reported and moved aside,
// never overwritten or run. Any thread (one lock).
class PlayerPreferences {
public:
    // Opens the store file (created if absent), saving and closing any open store.
    // False when it cannot be opened at all; the store then works in memory, and while the
    // file was only out of reach (held by another process, no access) every Save tries it
    // again.
    static bool Open(const std::string& path);
    // A store that is never written to disk (tests).
    static void OpenInMemory();
    static void Close();
    // The file in use, or "" in memory. Without Open, the first use opens
    // persistentDataPath + "/PlayerPreferences.sqlite".
    static std::string path();
    static std::string DefaultPath();

    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every change since the last save in one transaction; false while nothing reaches
    // the disk (a write failure, or a file that could not be reached: the first such Save
    // says so on the console). The changes are kept for the next try.
    static bool Save();
};

}  // namespace vorn::engine
