#pragma once

#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// The body of a custom message.
template <class T>
struct CsdkCustomMsgStruct {
    std::string title;
    CsdkMap<CsdkObject> KvContent;
    T Content{};

    CsdkCustomMsgStruct() = default;
    explicit CsdkCustomMsgStruct(std::string titleValue) : title(std::move(titleValue)) {}

    // The message content sent for this body: Content written to JSON and read back as a map
    // of texts, its "content" entry; the empty text when there is none (or Content is no
    // object). Text entries give their text, other values their JSON.
    std::string ContentEntry() const {
        const CsdkObject written = jsonmap::Write(Content);
        if (!written.is_object()) return {};
        auto it = written.find("content");
        if (it == written.end() || it->is_null()) return {};
        return it->is_string() ? it->template get<std::string>() : it->dump();
    }

    VORN_JSON_FIELDS(CsdkCustomMsgStruct, title, KvContent, Content)
};

}  // namespace vorn::chat
