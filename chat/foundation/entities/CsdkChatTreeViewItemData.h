#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::chat {

// One entry of a friend tree.
struct CsdkChatTreeItemData {
    std::string id;
    std::string groupId;
    int32_t Sort = 0;
    std::string groupType;
    std::string title;
    std::string uid;
    std::string actToken;
    std::string roleId;
    std::string setRoleId;
    std::string productId;
    std::string serverId;
    std::string nickName;
    std::string roleName;
    std::string avatarUrl;
    std::string customId;
    int32_t isOnline = 0;
    double isFriend = 0;
    double blocked = 0;
    bool chooseed = false;
};

// One expandable group of a friend tree.
class CsdkChatTreeViewItemData {
public:
    using Item = std::shared_ptr<CsdkChatTreeItemData>;

    std::string mName;
    std::string mIcon;
    bool mIsExpand = false;
    std::vector<Item> mChildItemDataList;

    int ChildCount() const { return static_cast<int>(mChildItemDataList.size()); }
    void AddChild(Item data) { mChildItemDataList.push_back(std::move(data)); }
    // Null when the index is negative or not below the count.
    Item GetChild(int index) const;
    std::vector<Item>& GetAllChild() { return mChildItemDataList; }
    void UpdateChilds(std::vector<Item> list) { mChildItemDataList = std::move(list); }
    // By Sort, ascending; equal keys keep no defined order.
    void SortGroupData();
    // By roleName in code order, ascending; equal names keep no defined order.
    void SortByRoleName();
};

}  // namespace vorn::chat
