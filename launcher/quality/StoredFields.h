#pragma once

#include <concepts>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "engine/core/Result.h"

namespace vorn::launcher {

// The quality tables are stored as JSON objects whose keys are the member names, in the
// members' order. Each stored type lists its members once, in a `Fields(record, visit)`
// overload next to the type's reading code, and writing and reading both walk that list, so
// the two can never disagree on a name.
using StoredJson = nlohmann::ordered_json;

// For `Fields` overloads that serve both a record and a const record.
template <class Record, class Type>
concept StoredRecordOf = std::same_as<std::remove_const_t<Record>, Type>;

template <class Record>
void WriteFields(StoredJson& j, const Record& record) {
    j = StoredJson::object();
    Fields(record, [&](const char* key, const auto& member) { j[key] = member; });
}

// A member missing from the text keeps its value; one of the wrong kind throws.
template <class Record>
void ReadFields(const StoredJson& j, Record& record) {
    Fields(record, [&](const char* key, auto& member) {
        if (auto it = j.find(key); it != j.end()) it->get_to(member);
    });
}

// A whole stored table; `what` names it in the error texts.
template <class Record>
Result<Record> ParseStoredTable(const std::string& text, const std::string& what) {
    StoredJson j = StoredJson::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Error{-1, what + ": the text is not a JSON object"};
    Record record;
    try {
        ReadFields(j, record);
    } catch (const nlohmann::json::exception& e) {
        return Error{-1, what + ": " + e.what()};
    }
    return record;
}

template <class Record>
std::string DumpStoredTable(const Record& record) {
    StoredJson j;
    WriteFields(j, record);
    return j.dump(2);
}

}  // namespace vorn::launcher
