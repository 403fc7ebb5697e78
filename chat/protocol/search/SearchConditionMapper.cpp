/*
 * Turns the SDK's plain search values into a protobuf Condition: ToCondition takes its field text
 * from FieldText and copies the comparison and the value over without checking them.
 */
#include "chat/protocol/search/SearchConditionMapper.h"

namespace vorn::chat {

std::string SearchConditionMapper::FieldText(int32_t searchField) {
    switch (searchField) {
        case 0:
            return "roleId";
        case 1:
            return "roleName";
        default:
            return std::to_string(searchField);
    }
}

zezedu::client::v2::dto::search::Condition SearchConditionMapper::ToCondition(
    int32_t searchField, int32_t compareOperation, std::string value) {
    zezedu::client::v2::dto::search::Condition condition;
    condition.set_field(FieldText(searchField));
    // The cast checks no range, so a number without an enum name, such as 9, is stored as it is.
    condition.set_operation(
        static_cast<zezedu::client::v2::dto::search::CompareOperation>(compareOperation));
    condition.set_value(std::move(value));
    return condition;
}

}  // namespace vorn::chat
