#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "chat/connection/api/ApiCallPlan.h"
#include "chat/connection/http/AsyncHttp.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatBaseReq.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v3beta/dto/shared/api.pb.h"
#include "engine/core/Result.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkChatConnInitConfig;

// code, msg, resp (only with 2000), req (the request as posted), extra (the caller's own).
template <class TResp, class TReq>
using OnHttpObjResp = std::function<void(CsdkChatCode, std::string, std::shared_ptr<TResp>,
                                         std::shared_ptr<TReq>, std::any)>;
// The same, then the caller's join and create callbacks, carried through.
template <class TResp, class TReq>
using OnHttpObjRespChatRoom =
    std::function<void(CsdkChatCode, std::string, std::shared_ptr<TResp>, std::shared_ptr<TReq>,
                       std::any, CsdkChatRoomDp::ChartRoomJoin, CsdkChatRoomDp::ChartRoomCreate)>;
// The same five, then the caller's history callback, carried through.
template <class TResp, class TReq>
using OnHttpObjRespHistory =
    std::function<void(CsdkChatCode, std::string, std::shared_ptr<TResp>, std::shared_ptr<TReq>,
                       std::any, CsdkMsgHistoryDp::MsgHistoryPullCall)>;
// The JSON calls: code, msg, the reply's data (only with 2000), the request record, extra.
template <class TReq>
using OnHttpJsonResp = std::function<void(CsdkChatCode, std::string, std::optional<CsdkObject>,
                                          std::shared_ptr<TReq>, std::any)>;
// The raw transport result of PostAsync: status, body, url, error text.
using PostJsonAsyncCall =
    std::function<void(int, std::string, std::string, std::optional<std::string>)>;

// The call layer through which every protobuf request of the chat service client travels. One
// is made per initialisation of the connection service and handed to whoever posts for that
// initialisation; it keeps the product's id and key, the signed-in role's server id and the two
// client envelopes, stamps each request with the envelope of its generation, serialises and
// posts it (AsyncHttp), decodes the reply envelope and answers the caller exactly once: the
// not-initialised answer on the worker, all others on the main thread when the HTTP client
// delivers.
//
// Threads: entry points from any thread; build steps on the SDK worker, one at a time. The
// credentials and the envelopes sit behind the layer's lock; an envelope is an immutable
// snapshot replaced whole, so a request carries the envelope of the moment it was stamped.
// Each request holds the layer until it is answered and takes the token, the debug switch
// and the log-report address when it is made, so a request in flight outlives the
// initialisation that made it and goes out as it was made.
class CsdkChatConnApiUtil : public std::enable_shared_from_this<CsdkChatConnApiUtil> {
public:
    static constexpr const char* kContentType = "application/x-protobuf; charset=UTF-8";
    static constexpr const char* kAccept = "application/x-protobuf";
    static constexpr const char* kJsonContentType = "application/json; charset=UTF-8";
    static constexpr const char* kJsonAccept = "application/json";
    static constexpr const char* LoginDefaultServerId = "1";
    static constexpr const char* kNotInitText = "not use Init before ApiReq";
    static constexpr const char* kNoDataText = "message data is null";
    static constexpr const char* kAuthExpiredText = "授权已失效，请重新访问!";
    static constexpr const char* kReportLogSuccessText = "upload to server sucess!!!";
    static constexpr const char* kDefaultMark = "CsdkChatConnApiUtil.ApiPostAsync";

    // A layer with no credentials yet. The configuration (none for a layer used on its own)
    // gives its requests the token, the debug switch and the log-upload address.
    static std::shared_ptr<CsdkChatConnApiUtil> Create(
        std::shared_ptr<CsdkChatConnInitConfig> config);

    // Both non-empty: stored, and the product id written into both envelopes; also raises
    // the web requests' per-host connection limit to 512. An empty one only logs.
    void Init(const std::string& productId, const std::string& key);
    // Non-empty: stored and written into the v2 envelope; empty only logs.
    void ServerId(const std::string& serverId);
    std::string ProductId() const;
    std::string CurrentServerId() const;
    bool HasCredentials() const;
    zezedu::client::v2::dto::APIRequest GetAPIRequest() const;
    zezedu::client::v3beta::dto::shared::APIRequest GetAPIRequestV3() const;
    bool Encode() const;
    void Encode(bool encode);

    // Where build steps run: the SDK worker (VSLoom::RunAsync) unless set; null restores it.
    using Runner = std::function<void(std::function<void()>)>;
    void SetRunner(Runner runner);

    // --- protobuf flavours ---------------------------------------------------------------
    template <class TResp, class TReq>
    void ApiMessageCallAsync(std::string url, TReq req, std::any extra, std::string mark,
                             OnHttpObjResp<TResp, TReq> callback,
                             std::string contentType = kContentType, std::string accept = kAccept) {
        Submit(Plain<TResp, TReq>(ApiFlavour::V2, std::move(url), std::move(req), std::move(extra),
                                  std::move(mark), std::move(callback), std::move(contentType),
                                  std::move(accept)));
    }
    template <class TResp, class TReq>
    void ApiMessageCallAsync(CsdkMsgHistoryDp::MsgHistoryPullCall call, std::string url, TReq req,
                             std::any extra, std::string mark,
                             OnHttpObjRespHistory<TResp, TReq> callback,
                             std::string contentType = kContentType, std::string accept = kAccept) {
        Submit(History<TResp, TReq>(ApiFlavour::V2History, std::move(call), std::move(url),
                                    std::move(req), std::move(extra), std::move(mark),
                                    std::move(callback), std::move(contentType),
                                    std::move(accept)));
    }
    template <class TResp, class TReq>
    void ApiMessageCallAsyncChatRoom(std::string url, TReq req, std::any extra, std::string mark,
                                     OnHttpObjRespChatRoom<TResp, TReq> callback,
                                     CsdkChatRoomDp::ChartRoomJoin onjoin,
                                     CsdkChatRoomDp::ChartRoomCreate oncreate,
                                     std::string contentType = kContentType,
                                     std::string accept = kAccept) {
        Submit(ChatRoom<TResp, TReq>(ApiFlavour::V2ChatRoom, std::move(url), std::move(req),
                                     std::move(extra), std::move(mark), std::move(callback),
                                     std::move(onjoin), std::move(oncreate), std::move(contentType),
                                     std::move(accept)));
    }
    template <class TResp, class TReq>
    void ApiMessageCallAsync_ReportLog(std::string url, TReq req, std::any extra, std::string mark,
                                       OnHttpObjResp<TResp, TReq> callback,
                                       std::string contentType = kContentType,
                                       std::string accept = kAccept) {
        Submit(Plain<TResp, TReq>(ApiFlavour::ReportLog, std::move(url), std::move(req),
                                  std::move(extra), std::move(mark), std::move(callback),
                                  std::move(contentType), std::move(accept)));
    }
    template <class TResp, class TReq>
    void ApiMessageCallAsyncV3ChatRoom(std::string url, TReq req, std::any extra, std::string mark,
                                       OnHttpObjRespChatRoom<TResp, TReq> callback,
                                       CsdkChatRoomDp::ChartRoomJoin onjoin,
                                       CsdkChatRoomDp::ChartRoomCreate oncreate,
                                       std::string contentType = kContentType,
                                       std::string accept = kAccept) {
        Submit(ChatRoom<TResp, TReq>(ApiFlavour::V3ChatRoom, std::move(url), std::move(req),
                                     std::move(extra), std::move(mark), std::move(callback),
                                     std::move(onjoin), std::move(oncreate), std::move(contentType),
                                     std::move(accept)));
    }
    template <class TResp, class TReq>
    void ApiMessageCallAsyncV3(std::string url, TReq req, std::any extra, std::string mark,
                               OnHttpObjResp<TResp, TReq> callback,
                               std::string contentType = kContentType,
                               std::string accept = kAccept) {
        Submit(Plain<TResp, TReq>(ApiFlavour::V3, std::move(url), std::move(req), std::move(extra),
                                  std::move(mark), std::move(callback), std::move(contentType),
                                  std::move(accept)));
    }
    template <class TResp, class TReq>
    void ApiMessageCallAsyncV3(CsdkMsgHistoryDp::MsgHistoryPullCall call, std::string url, TReq req,
                               std::any extra, std::string mark,
                               OnHttpObjRespHistory<TResp, TReq> callback,
                               std::string contentType = kContentType,
                               std::string accept = kAccept) {
        Submit(History<TResp, TReq>(ApiFlavour::V3History, std::move(call), std::move(url),
                                    std::move(req), std::move(extra), std::move(mark),
                                    std::move(callback), std::move(contentType),
                                    std::move(accept)));
    }
    // The v2 envelope's server id becomes ovrrideServer (or "1" without override) first, and
    // stays so for later v2 requests until ServerId changes it.
    template <class TResp, class TReq>
    void ApiMessageCallAsync2(std::string url, TReq req, std::any extra, std::string mark,
                              OnHttpObjResp<TResp, TReq> callback, bool isOvrrideBaseServer,
                              std::string ovrrideServer) {
        ApiCallPlan plan = Plain<TResp, TReq>(ApiFlavour::V2ServerOverride, std::move(url),
                                              std::move(req), std::move(extra), std::move(mark),
                                              std::move(callback), kContentType, kAccept);
        plan.isOvrrideBaseServer = isOvrrideBaseServer;
        plan.ovrrideServer = std::move(ovrrideServer);
        Submit(std::move(plan));
    }
    // As ApiMessageCallAsync, except that 2008 reaches the callback like any other code.
    template <class TResp, class TReq>
    void ApiGZipMessageCallAsync(std::string url, TReq req, std::any extra, std::string mark,
                                 OnHttpObjResp<TResp, TReq> callback,
                                 std::string contentType = kContentType,
                                 std::string accept = kAccept) {
        Submit(Plain<TResp, TReq>(ApiFlavour::V2GZip, std::move(url), std::move(req),
                                  std::move(extra), std::move(mark), std::move(callback),
                                  std::move(contentType), std::move(accept)));
    }

    // The form every flavour comes down to, for callers that hold messages by their base type.
    void Submit(ApiCallPlan plan);

    // --- JSON calls and body helpers -----------------------------------------------------
    struct ParsedJson {
        CsdkChatCode code = CsdkChatCode::CODE_ERROR;
        std::optional<CsdkObject> data;
        CsdkObject meta = CsdkObject::object();
        std::string msg;
    };

    // The record (its empty productId and serverId filled from the layer), or without one
    // {"productId", "serverId"}, in the signed JSON envelope, with "apiToken" in the query
    // while a token is held; answered on the worker through RestResponseObjParse.
    template <class TReq>
    void ApiPostAsync(std::string url, std::shared_ptr<TReq> reqT, std::any extra, std::string mark,
                      OnHttpJsonResp<TReq> callback) {
        std::optional<CsdkObject> record;
        if (reqT) record = CsdkJsonMapper::ToJsonValue(*reqT);
        JsonPost(
            JsonKind::Api, std::move(url), std::move(record), std::move(mark),
            [reqT, extra = std::move(extra), callback = std::move(callback)](
                CsdkChatCode code, std::string msg, std::optional<CsdkObject> data) {
                if (callback) callback(code, std::move(msg), std::move(data), reqT, extra);
            },
            nullptr);
    }
    template <class TData = CsdkObject>
    void ApiPostAsync(std::string url, std::string mark, OnHttpJsonResp<CsdkChatBaseReq> callback,
                      std::any extra) {
        ApiPostAsync<CsdkChatBaseReq>(std::move(url), nullptr, std::move(extra), std::move(mark),
                                      std::move(callback));
    }
    // Any record or none; no token; the raw transport result.
    template <class TReq>
    void PostAsync(std::string url, std::shared_ptr<TReq> send, std::string mark,
                   PostJsonAsyncCall call) {
        std::optional<CsdkObject> record;
        if (send) record = CsdkJsonMapper::ToJsonValue(*send);
        JsonPost(JsonKind::Raw, std::move(url), std::move(record), std::move(mark), nullptr,
                 std::move(call));
    }
    // Only while the configuration's IsSendDebug is on; results go to the console.
    template <class TReq>
    void ApiPostAsyncDebug(std::string url, std::shared_ptr<TReq> send, std::string mark) {
        if (!DebugPostAllowed()) return;
        std::optional<CsdkObject> record;
        if (send) record = CsdkJsonMapper::ToJsonValue(*send);
        JsonPost(JsonKind::Debug, std::move(url), std::move(record), std::move(mark), nullptr,
                 nullptr);
    }
    void ApiPostAsyncDebug(std::string url, std::string mark) {
        ApiPostAsyncDebug<CsdkChatBaseReq>(std::move(url), nullptr, std::move(mark));
    }

    // The two JSON reply readers write their console lines while the running connection
    // service's debug switch is on.
    // The JSON reply envelope of a transport result (status, body, url, error text).
    static ParsedJson RestResponseObjParse(int code, const std::string& mark,
                                           const std::string& respBody, const std::string& reqUrl,
                                           const std::optional<std::string>& exception);
    // The JSON reply envelope's code, data, meta and msg.
    static ParsedJson RespDataParse(const std::string& json, const std::string& url,
                                    const std::string& mark);
    // The inflated bytes of a gzip stream, at most the settings' body size.
    static Result<std::string> Decompress(std::string_view gzip);
    // As Decompress, read back as UTF-8 text (invalid sequences replaced); empty on failure,
    // which is logged.
    static std::string DecompressGzip(std::string_view gzip);
    // As Decompress; nothing on failure, which is logged.
    static std::optional<std::string> GZipBufferDeCompress(std::string_view gzip);
    // 200 <= status < 400.
    static bool IsSuccess(int status);

private:
    template <class TResp, class TReq>
    static ApiCallPlan Base(ApiFlavour flavour, std::string url, TReq req, std::string mark,
                            std::string contentType, std::string accept) {
        static_assert(std::is_base_of_v<google::protobuf::Message, TReq> &&
                          std::is_base_of_v<google::protobuf::Message, TResp>,
                      "requests and replies are generated protocol messages");
        ApiCallPlan plan;
        plan.flavour = flavour;
        plan.url = std::move(url);
        plan.mark = std::move(mark);
        plan.contentType = std::move(contentType);
        plan.accept = std::move(accept);
        plan.request = std::make_shared<TReq>(std::move(req));
        plan.replyPrototype = &TResp::default_instance();
        return plan;
    }
    template <class TResp, class TReq>
    static ApiCallPlan Plain(ApiFlavour flavour, std::string url, TReq req, std::any extra,
                             std::string mark, OnHttpObjResp<TResp, TReq> callback,
                             std::string contentType, std::string accept) {
        ApiCallPlan plan =
            Base<TResp, TReq>(flavour, std::move(url), std::move(req), std::move(mark),
                              std::move(contentType), std::move(accept));
        plan.answer = [callback = std::move(callback), extra = std::move(extra)](
                          CsdkChatCode code, std::string msg,
                          std::shared_ptr<google::protobuf::Message> resp,
                          std::shared_ptr<google::protobuf::Message> req) {
            if (callback)
                callback(code, std::move(msg), std::static_pointer_cast<TResp>(resp),
                         std::static_pointer_cast<TReq>(req), extra);
        };
        return plan;
    }
    template <class TResp, class TReq>
    static ApiCallPlan ChatRoom(ApiFlavour flavour, std::string url, TReq req, std::any extra,
                                std::string mark, OnHttpObjRespChatRoom<TResp, TReq> callback,
                                CsdkChatRoomDp::ChartRoomJoin onjoin,
                                CsdkChatRoomDp::ChartRoomCreate oncreate, std::string contentType,
                                std::string accept) {
        ApiCallPlan plan =
            Base<TResp, TReq>(flavour, std::move(url), std::move(req), std::move(mark),
                              std::move(contentType), std::move(accept));
        plan.answer = [callback = std::move(callback), extra = std::move(extra),
                       onjoin = std::move(onjoin), oncreate = std::move(oncreate)](
                          CsdkChatCode code, std::string msg,
                          std::shared_ptr<google::protobuf::Message> resp,
                          std::shared_ptr<google::protobuf::Message> req) {
            if (callback)
                callback(code, std::move(msg), std::static_pointer_cast<TResp>(resp),
                         std::static_pointer_cast<TReq>(req), extra, onjoin, oncreate);
        };
        return plan;
    }
    template <class TResp, class TReq>
    static ApiCallPlan History(ApiFlavour flavour, CsdkMsgHistoryDp::MsgHistoryPullCall call,
                               std::string url, TReq req, std::any extra, std::string mark,
                               OnHttpObjRespHistory<TResp, TReq> callback, std::string contentType,
                               std::string accept) {
        ApiCallPlan plan =
            Base<TResp, TReq>(flavour, std::move(url), std::move(req), std::move(mark),
                              std::move(contentType), std::move(accept));
        plan.answer = [callback = std::move(callback), extra = std::move(extra),
                       call = std::move(call)](CsdkChatCode code, std::string msg,
                                               std::shared_ptr<google::protobuf::Message> resp,
                                               std::shared_ptr<google::protobuf::Message> req) {
            if (callback)
                callback(code, std::move(msg), std::static_pointer_cast<TResp>(resp),
                         std::static_pointer_cast<TReq>(req), extra, call);
        };
        return plan;
    }

    enum class JsonKind { Api, Raw, Debug };
    using JsonAnswer = std::function<void(CsdkChatCode, std::string, std::optional<CsdkObject>)>;
    // One protobuf request and one JSON request, from the build step to the answer.
    class ApiCall;
    class JsonCall;
    struct Credentials {
        std::string productId;
        std::string key;
        std::string serverId;
        bool Complete() const { return !productId.empty() && !key.empty(); }
    };
    using V2Request = zezedu::client::v2::dto::APIRequest;
    using V3Request = zezedu::client::v3beta::dto::shared::APIRequest;

    explicit CsdkChatConnApiUtil(std::shared_ptr<CsdkChatConnInitConfig> config);

    void JsonPost(JsonKind kind, std::string url, std::optional<CsdkObject> record,
                  std::string mark, JsonAnswer answer, PostJsonAsyncCall raw);
    bool DebugPostAllowed() const;
    void Run(std::function<void()> step) const;
    Credentials CurrentCredentials() const;
    // What a request is posted with besides its credentials, as the configuration holds it
    // now: taken when the request is made.
    AsyncHttp::PostContext PostContextNow() const;
    std::shared_ptr<const V3Request> EnvelopeV3() const;
    // The v2 envelope; a server override first replaces its server id for good.
    std::shared_ptr<const V2Request> EnvelopeV2(const std::optional<std::string>& serverOverride);

    const std::shared_ptr<CsdkChatConnInitConfig> config_;
    std::atomic<bool> encode_{false};
    mutable Mutex mutex_;
    std::string productId_ GUARDED_BY(mutex_);
    std::string key_ GUARDED_BY(mutex_);
    std::string serverId_ GUARDED_BY(mutex_);
    std::shared_ptr<const V2Request> requestv2_ GUARDED_BY(mutex_);
    std::shared_ptr<const V3Request> requestv3_ GUARDED_BY(mutex_);
    Runner runner_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
