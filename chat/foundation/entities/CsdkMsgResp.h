/*
 * Defines the plain records for messages that arrive, messages being sent and the results of a
 * send. A received message is either a CsdkMsgResp, whose extra has a type chosen by the caller,
 * or a CsdkChatOpMessage, whose extra is an open map; CsdkChatMsgItem and CsdkChatSendResult wrap
 * the latter together with its marks. On the sending side, CsdkSendArgs supplies the shared Extra
 * map to the text, voice and custom-data arguments. The records hold no logic beyond defaults, and
 * a new field has to be added to the record's VORN_JSON_FIELDS list as well, or the mapper does
 * not know it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkChatMsgTypeUtil.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// The older family of message and send records, kept for the game.

struct CsdkChatUser {
    std::string uid;
    std::string roleId;
    std::string fromRoleId;
    std::string roleName;
    std::string nickName;
    std::string avatarUrl;
    int64_t version = 0;
    int32_t gender = 0;

    VORN_JSON_FIELDS(CsdkChatUser, uid, roleId, fromRoleId, roleName, nickName, avatarUrl, version,
                     gender)
};

// T is the shape of extra and must be default constructible, because the member is initialised
// with empty braces.
template <class T>
struct CsdkMsgResp {
    int32_t version = 0;
    std::string msgId;
    std::string msgKey;
    int32_t msgType = 0;
    std::string productId;
    int64_t time = 0;
    std::string fromUid;
    std::string distUid;
    std::vector<std::string> toUid;
    std::string loginUid;
    std::string groupId;
    std::string groupType;
    // The three shared pointers start out null, so group, user and distUser must each be tested
    // before use.
    std::shared_ptr<CsdkChatGroupResp> group;
    std::shared_ptr<CsdkChatUser> user;
    std::shared_ptr<CsdkChatUser> distUser;
    std::string contentType;
    std::string content;
    int32_t operation = 0;
    int32_t remind = 0;
    int32_t status = 0;
    // Secret: never in a text form.
    std::string actToken;
    int32_t notifyType = 0;
    // The braces matter for simple types: with T = int32_t, extra starts at 0 instead of an
    // indeterminate value.
    T extra{};

    // The list includes actToken, so the mapped form of this record carries the secret and must
    // not be logged.
    VORN_JSON_FIELDS(CsdkMsgResp, version, msgId, msgKey, msgType, productId, time, fromUid,
                     distUid, toUid, loginUid, groupId, groupType, group, user, distUser,
                     contentType, content, operation, remind, status, actToken, notifyType, extra)
};

// Shares most of its fields with CsdkMsgResp but is not interchangeable with it: it adds id,
// expireTime and sequence, and has no operation, remind, status, actToken or notifyType.
struct CsdkChatOpMessage {
    std::string msgId;
    std::string msgKey;
    int64_t time = 0;
    std::string id;
    // Text here, while time is a number, so the two cannot be compared without a conversion.
    std::string expireTime;
    // A double, unlike the int32_t in CsdkMsgResp. Every int32_t fits exactly, but going the other
    // way drops a fraction, so 3.5 would become 3.
    double msgType = 0;
    std::string productId;
    std::string fromUid;
    std::vector<std::string> toUid;
    std::string loginUid;
    std::string groupId;
    int64_t sequence = 0;
    std::string groupType;
    std::shared_ptr<CsdkChatGroupResp> group;
    std::shared_ptr<CsdkChatUser> user;
    std::string distUid;
    std::shared_ptr<CsdkChatUser> distUser;
    int32_t version = 0;
    std::string contentType;
    std::string content;
    CsdkMap<CsdkObject> extra;

    VORN_JSON_FIELDS(CsdkChatOpMessage, msgId, msgKey, time, id, expireTime, msgType, productId,
                     fromUid, toUid, loginUid, groupId, sequence, groupType, group, user, distUid,
                     distUser, version, contentType, content, extra)
};

// A value record.
struct CsdkChatMsgItem {
    std::string MsgMark;
    bool isSelfMsg = false;
    // An item whose type was never set reads as MESSAGE_SINGLE, so the default cannot be told from
    // a real single message.
    CsdkChatMsgType msgType = CsdkChatMsgType::MESSAGE_SINGLE;
    std::string contentType;
    std::string groupType;
    std::string groupCustomId;
    std::string groupId;
    std::string targetUid;
    // Null until a message is attached; the fields above are separate copies and do not follow
    // later changes to it.
    std::shared_ptr<CsdkChatOpMessage> ctx;

    VORN_JSON_FIELDS(CsdkChatMsgItem, MsgMark, isSelfMsg, msgType, contentType, groupType,
                     groupCustomId, groupId, targetUid, ctx)
};

struct CsdkChatSendResult {
    std::string MsgMark;
    std::string MsgLocalMark;
    CsdkChatMsgType MsgType = CsdkChatMsgType::MESSAGE_SINGLE;
    // Null until filled in, so a result can exist with its marks but without a message.
    std::shared_ptr<CsdkChatOpMessage> OpMsg;

    VORN_JSON_FIELDS(CsdkChatSendResult, MsgMark, MsgLocalMark, MsgType, OpMsg)
};

template <class T>
struct CsdkSendMsgReply {
    std::shared_ptr<CsdkMsgResp<T>> msg;

    VORN_JSON_FIELDS(CsdkSendMsgReply, msg)
};

template <class T>
struct CsdkChatSendMsgArgs {
    int32_t msgType = 0;
    std::string msgId;
    std::string distUid;
    std::string fromUid;
    std::string groupId;
    std::string groupType;
    std::string contentType;
    std::string content;
    T extra{};

    VORN_JSON_FIELDS(CsdkChatSendMsgArgs, msgType, msgId, distUid, fromUid, groupId, groupType,
                     contentType, content, extra)
};

// Presets contentType and adds no field, so the field list of CsdkChatSendMsgArgs covers it
// completely.
template <class T>
struct CsdkChatSendMsgText : CsdkChatSendMsgArgs<T> {
    // The base depends on T, so its members are found only through this->; a bare contentType
    // would not compile.
    CsdkChatSendMsgText() { this->contentType = "struct"; }
};

// Has no virtual functions: copying a derived record into a CsdkSendArgs keeps only Extra, so pass
// the concrete type.
struct CsdkSendArgs {
    CsdkMap<CsdkObject> Extra;

    VORN_JSON_FIELDS(CsdkSendArgs, Extra)
};

struct CsdkSendTextArgs : CsdkSendArgs {
    std::string text;

    // The base form of the macro keeps Extra in the mapping; listing text alone with
    // VORN_JSON_FIELDS would leave it out.
    VORN_JSON_FIELDS_WITH_BASE(CsdkSendTextArgs, CsdkSendArgs, text)
};

struct CsdkSendVoiceArgs : CsdkSendArgs {
    std::string content;
    // A float, whereas SendMessageVoiceReq has an int64_t; copying 2.7 across would leave 2.
    float duration = 0;
    std::string translation;

    VORN_JSON_FIELDS_WITH_BASE(CsdkSendVoiceArgs, CsdkSendArgs, content, duration, translation)
};

template <class T>
struct CsdkSendExtraArgs : CsdkSendArgs {
    T data{};
    std::string dataType;
    std::string text;

    VORN_JSON_FIELDS_WITH_BASE(CsdkSendExtraArgs, CsdkSendArgs, data, dataType, text)
};

struct CsdkSendTarget {
    std::string RoleId;
    std::string Uid;
    std::string GroupType;
    std::string GroupID;

    VORN_JSON_FIELDS(CsdkSendTarget, RoleId, Uid, GroupType, GroupID)
};

// Carries the four fields of CsdkSendTarget flat, next to a separate Target text.
struct SendMessageReq {
    std::string Content;
    std::string Target;
    std::string RoleId;
    std::string Uid;
    std::string GroupType;
    std::string GroupID;

    VORN_JSON_FIELDS(SendMessageReq, Content, Target, RoleId, Uid, GroupType, GroupID)
};

struct SendMessageVoiceReq {
    std::string recordedPath;
    std::string convert;
    int64_t duration = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;

    VORN_JSON_FIELDS(SendMessageVoiceReq, recordedPath, convert, duration, startTime, endTime)
};

}  // namespace vorn::chat
