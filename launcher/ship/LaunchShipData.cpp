/*
 * Turns the JSON text of the ship table into checked records keyed by ship id. Damage to the text
 * as a whole gives a failed Result, while damage to one record drops that record and the loop goes
 * on. Read fills a fresh record member by member, and the checks after it establish what the
 * camera code relies on when it indexes the vectors and clamps the distance.
 */
#include "launcher/ship/LaunchShipData.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"

namespace vorn::launcher {
namespace {

using nlohmann::json;

// A member of the record, when present and of the right kind; false for one of another kind.
template <class T>
bool Read(const json& record, const char* name, T& out) {
    auto it = record.find(name);
    // An absent or null member keeps the field's default and counts as success. Position and euler
    // then stay empty and fail the size checks in ParseTable.
    if (it == record.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
        out = it->get<std::string>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer()) return false;
        const auto v = it->get<int64_t>();
        // The value is read as 64 bits first, so 3000000000 is refused here instead of being
        // changed by the cast to int.
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        if (!it->is_number()) return false;
        out = it->get<float>();
    } else {
        // Values are appended, so out must start empty. A bad element ends the read with the
        // earlier ones already stored, and the caller then drops the whole record.
        if (!it->is_array()) return false;
        for (const auto& v : *it) {
            if (!v.is_number()) return false;
            out.push_back(v.get<float>());
        }
    }
    return true;
}

Result<LaunchShipData::Table> Fail(const std::string& why) {
    return Result<LaunchShipData::Table>::Fail(1, "shipData: " + why);
}

}  // namespace

Result<LaunchShipData::Table> LaunchShipData::ParseTable(const std::string& text) {
    // The last argument turns parse exceptions off; malformed text gives a discarded value
    // instead.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return Fail("the text is not JSON");
    if (!doc.is_object()) return Fail("the text is not a JSON object");
    Table table;
    for (const auto& [id, record] : doc.items()) {
        LaunchShipData ship;
        if (!record.is_object()) {
            engine::Debug::LogError("shipData: the record of " + id +
                                    " is left out: not an object");
            continue;
        }
        const bool kinds =
            Read(record, "trueId", ship.trueId) && Read(record, "nameKey", ship.nameKey) &&
            Read(record, "quality", ship.quality) && Read(record, "country", ship.country) &&
            Read(record, "type", ship.type) && Read(record, "length", ship.length) &&
            Read(record, "distance", ship.distance) &&
            Read(record, "maxdistance", ship.maxdistance) &&
            Read(record, "mindistance", ship.mindistance) && Read(record, "height", ship.height) &&
            Read(record, "factor", ship.factor) && Read(record, "position", ship.position) &&
            Read(record, "euler", ship.euler);
        std::string refusal;
        // Extra values pass: of four position values the camera uses the first three. Equal
        // distances pass too and fix the zoom at that distance.
        if (!kinds)
            refusal = "a member is of another kind";
        else if (ship.position.size() < 3)
            refusal = "fewer than 3 position values";
        else if (ship.euler.size() < 2)
            refusal = "fewer than 2 euler values";
        else if (!(ship.mindistance <= ship.maxdistance))
            refusal = "mindistance above maxdistance";
        if (!refusal.empty()) {
            engine::Debug::LogError("shipData: the record of " + id + " is left out: " + refusal);
            continue;
        }
        table.emplace(id, std::move(ship));
    }
    return table;
}

}  // namespace vorn::launcher
