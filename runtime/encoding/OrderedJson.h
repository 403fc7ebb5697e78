#pragma once

#include <nlohmann/json.hpp>

#include "runtime/collections/IndexedOrderedMap.h"

namespace vorn::runtime {

// A JSON value whose objects keep their members in the order they came and find a member
// through an index, so reading an object of many members costs time in proportion to its
// text (nlohmann's own ordered form walks every member for each one it adds).
using OrderedJson = nlohmann::basic_json<IndexedOrderedMap>;

}  // namespace vorn::runtime
