#pragma once

#include <cstdint>
#include <string>

#include "client/v2/dto/search/search.pb.h"

namespace vorn::chat {

// The condition of a first-generation user search, built from the SDK's plain values: the
// search field number (roleId 0, roleName 1), the comparison number and the value text.
class SearchConditionMapper {
public:
    // The field travels as the SDK's member name, not as the schema's SearchField names;
    // a number without a name goes as its decimal digits.
    static std::string FieldText(int32_t searchField);

    // The comparison number goes unchanged: the SDK's comparisons share their numbers with
    // CompareOperation, and the field is open to numbers beyond it.
    static zezedu::client::v2::dto::search::Condition ToCondition(int32_t searchField,
                                                                  int32_t compareOperation,
                                                                  std::string value);
};

}  // namespace vorn::chat
