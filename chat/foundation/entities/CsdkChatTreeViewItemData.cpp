/*
 * Gives bounds-checked access to a group's entries and sorts them in place, so an index taken
 * before a sort may name another entry afterwards.
 */
#include "chat/foundation/entities/CsdkChatTreeViewItemData.h"

#include <algorithm>

namespace vorn::chat {

CsdkChatTreeViewItemData::Item CsdkChatTreeViewItemData::GetChild(int index) const {
    // Tested before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= ChildCount()) return nullptr;
    return mChildItemDataList[static_cast<size_t>(index)];
}

// Absent entries sort first, as an absent name would.
void CsdkChatTreeViewItemData::SortGroupData() {
    std::sort(mChildItemDataList.begin(), mChildItemDataList.end(),
              [](const Item& a, const Item& b) {
                  // Two absent entries compare as equal, which std::sort needs for a valid order.
                  // Sort keys 5, absent, 2 end as absent, 2, 5.
                  if (!a || !b) return !a && b;
                  return a->Sort < b->Sort;
              });
}

void CsdkChatTreeViewItemData::SortByRoleName() {
    std::sort(mChildItemDataList.begin(), mChildItemDataList.end(),
              [](const Item& a, const Item& b) {
                  if (!a || !b) return !a && b;
                  // Compares character codes, so "Zed" comes before "adam".
                  return a->roleName < b->roleName;
              });
}

}  // namespace vorn::chat
