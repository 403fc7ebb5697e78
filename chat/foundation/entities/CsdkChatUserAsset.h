/*
 * Describes a user's uploaded asset and detailed profile as JSON-mapped records. Each field list
 * repeats the members by name, so a new member has to be added there to be mapped.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

struct CsdkChatUserAsset {
    std::string id;
    std::string productId;
    int64_t createTime = 0;
    std::string uid;
    std::string url;
    std::string descr;

    VORN_JSON_FIELDS(CsdkChatUserAsset, id, productId, createTime, uid, url, descr)
};

struct CsdkChatUserDetailed {
    std::vector<std::string> tags;
    std::string slogan;
    // Starts empty and has no fixed length, so check the size before indexing.
    std::vector<double> location;
    std::string province;
    std::string provinceName;
    std::string city;
    std::string cityName;
    std::string area;
    std::string areaName;
    std::string address;
    // Values are JSON values of any kind, unlike the text-only extra map of CsdkChatProfile.
    CsdkMap<CsdkObject> extra;

    VORN_JSON_FIELDS(CsdkChatUserDetailed, tags, slogan, location, province, provinceName, city,
                     cityName, area, areaName, address, extra)
};

}  // namespace vorn::chat
