/*
 * Sends the chat layer's HTTP requests, protobuf and JSON, and turns the replies into codes, texts
 * and data. Submit and JsonPost wrap a request in an ApiCall or a JsonCall and give it to Run,
 * which uses the set runner or a VSLoom worker; there the credentials are checked, the body is
 * built and posted, and the reply is read. Credentials and envelopes are shared under mutex_, and
 * an envelope is replaced by a changed copy, never edited, so a pointer already handed out can be
 * read without the lock. Init and ServerId come first, as incomplete credentials refuse a request.
 */
#include "chat/connection/api/CsdkChatConnApiUtil.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <atomic>
#include <exception>
#include <limits>
#include <sstream>
#include <thread>

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/config/CsdkChatConnSettings.h"
#include "chat/connection/crypto/CsdkChatConnEncrypt.h"
#include "chat/connection/http/AsyncHttp.h"
#include "chat/connection/http/HttpStatusName.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "chat/protocol/envelope/ApiEnvelope.h"
#include "chat/protocol/text/ProtoText.h"
#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "engine/net/WebRequest.h"
#include "runtime/encoding/Gzip.h"
#include "runtime/encoding/SecretMask.h"
#include "runtime/encoding/Utf8.h"
#include "runtime/text/VornDateFormatUtil.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

using engine::Debug;
using google::protobuf::Message;
using zezedu::client::v2::dto::APIResult;

// The running service's configuration, whose debug switch the JSON reply readers follow.
std::shared_ptr<CsdkChatConnInitConfig> ServiceConfig() {
    return CsdkChatConnService::Instance()->InnerConfig();
}

// Chooses between the two envelopes: these three flavours are stamped with the V3 one, and the
// others, ReportLog included, with the V2 one.
bool IsV3(ApiFlavour flavour) {
    return flavour == ApiFlavour::V3 || flavour == ApiFlavour::V3ChatRoom ||
           flavour == ApiFlavour::V3History;
}

// Tests name and type as well as the number, since field 1 of another request may be something
// else. Stamp asks this before it lets a server override change the shared envelope.
bool HasV2Base(const Message& request) {
    const auto* field = request.GetDescriptor()->FindFieldByNumber(1);
    return field && field->name() == "base" &&
           field->message_type() == zezedu::client::v2::dto::APIRequest::descriptor();
}

// A reply's code is a 32-bit value: a wider one must not be cut down to another code
// (4294969296 is no 2000).
bool IsReplyCode(const CsdkObject& code) {
    // The integer test comes first, so 2000.0 and the text "2000" are refused before the range is
    // compared.
    return code.is_number_integer() && code >= std::numeric_limits<int32_t>::min() &&
           code <= std::numeric_limits<int32_t>::max();
}

std::string ThreadText() {
    // A thread id has no direct conversion to a string, but it can be written to a stream.
    std::ostringstream os;
    os << std::this_thread::get_id();
    return os.str();
}

std::string LocalNowText() {
    return runtime::VornDateFormatUtil::ConvertUnixTimeStampToString(
        runtime::VornDateFormatUtil::TimeStamp());
}

std::string JsonText(const CsdkObject& value) {
    // The replace handler puts a substitute character where the text is not valid UTF-8; the
    // default handler would throw there, and a log line or body could not be made.
    return value.dump(-1, ' ', false, CsdkObject::error_handler_t::replace);
}

}  // namespace

// One request from its build step to its answer. The answer is given once: the build step on
// the worker or the reply step on the main thread, never both.
class CsdkChatConnApiUtil::ApiCall : public std::enable_shared_from_this<ApiCall> {
public:
    ApiCall(std::shared_ptr<CsdkChatConnApiUtil> api, ApiCallPlan plan,
            AsyncHttp::PostContext context)
        : api_(std::move(api)), plan_(std::move(plan)), context_(std::move(context)) {}

    // Runs on the worker. Whatever the steps throw ends as CODE_ERROR, because otherwise the
    // caller would wait for an answer that never comes. Should the post already be under way,
    // answered_ lets just the first answer through.
    void Build() {
        try {
            BuildSteps();
        } catch (...) {
            const std::string why = Debug::Describe(std::current_exception());
            if (plan_.flavour == ApiFlavour::V2GZip) Debug::LogError(why);
            LogHelper::LogError(
                [&] { return "[ERROR] build of " + plan_.url + " failed: " + why; });
            Answer(CsdkChatCode::CODE_ERROR, "request build error: " + why);
        }
    }

private:
    void Answer(CsdkChatCode code, std::string msg, std::shared_ptr<Message> resp = nullptr) {
        // exchange returns the old value, so one caller sees false and goes on. The flag is set
        // before the callback runs, so a callback that throws is not called a second time.
        if (answered_.exchange(true)) return;
        if (!plan_.answer) return;
        try {
            plan_.answer(code, std::move(msg), std::move(resp), plan_.request);
        } catch (...) {
            const std::string why = Debug::Describe(std::current_exception());
            // An exception from the callback ends here as a log line. It reaches neither the catch
            // in Build, which would log it as a build failure, nor the HTTP client that delivered
            // the reply.
            LogHelper::LogError([&] { return "callback of " + plan_.url + " failed: " + why; });
        }
    }

    std::string RequestText() const { return ProtoText::ToJson(*plan_.request); }

    // The order matters: credentials before any work, the stamp before the log line and the
    // serialising, since both read the finished request. Each early return answers first.
    void BuildSteps() {
        if (plan_.mark.empty()) plan_.mark = kDefaultMark;
        // Copied in one step under the lock, so the product id and the key that go to the post
        // belong together even if Init runs meanwhile.
        const Credentials credentials = api_->CurrentCredentials();
        if (!credentials.Complete()) {
            // These two flavours end the log line with two spaces; the text given to the caller is
            // the same for all.
            const bool spaced =
                plan_.flavour == ApiFlavour::V2 || plan_.flavour == ApiFlavour::V2ChatRoom;
            LogHelper::LogError([&] { return std::string(kNotInitText) + (spaced ? "  " : ""); });
            Answer(CsdkChatCode::CODE_ERROR, kNotInitText);
            return;
        }
        Stamp();
        const bool logUrl = context_.IsLogReportUrl(plan_.url);
        WriteBuildLine(logUrl);

        auto bytes = std::make_shared<std::string>();
        // Protobuf reports failure here when, for example, a required field is unset. The caller
        // then gets an error and nothing is posted.
        if (!plan_.request->SerializeToString(bytes.get())) {
            Answer(CsdkChatCode::CODE_ERROR,
                   "request " + plan_.request->GetTypeName() + " could not be serialised");
            return;
        }
        // The reply closure shares ownership of the call. The step given to Run may be gone long
        // before the reply arrives, and without this the call would be destroyed with it.
        auto self = shared_from_this();
        // The last two arguments are dropped: Reply judges by the status and the body alone, so a
        // transport error shows up as a missing body.
        auto reply = [self](int code, std::optional<std::string> body, std::string,
                            std::optional<std::string>) { self->Reply(code, std::move(body)); };
        if (plan_.flavour == ApiFlavour::ReportLog) {
            AsyncHttp::PostPBMessageReportLog(plan_.url, std::move(*bytes), credentials.productId,
                                              credentials.key, reply, plan_.contentType,
                                              plan_.accept, context_);
        } else {
            AsyncHttp::PostPBMessage(plan_.url, std::move(*bytes), credentials.productId,
                                     credentials.key, reply, plan_.contentType, plan_.accept,
                                     context_);
        }
        // Written after the post was handed over, so it says nothing about a reply. V2 writes it
        // for every URL, ReportLog just for URLs that are not the log-report one.
        if (plan_.flavour == ApiFlavour::V2 || (plan_.flavour == ApiFlavour::ReportLog && !logUrl))
            LogHelper::LogTrack(
                [&] { return "------ AsyncHttp.PostPBMessage :url = " + plan_.url; });
    }

    void Stamp() {
        Message& request = *plan_.request;
        if (IsV3(plan_.flavour)) {
            ApiEnvelope::StampBase(request, *api_->EnvelopeV3());
            return;
        }
        std::optional<std::string> serverOverride;
        // A false flag does not mean no override: it selects LoginDefaultServerId. With the flag
        // true and ovrrideServer "s7" the envelope gets "s7"; with it false, "s7" is ignored.
        if (plan_.flavour == ApiFlavour::V2ServerOverride && HasV2Base(request))
            serverOverride =
                plan_.isOvrrideBaseServer ? plan_.ovrrideServer : std::string(LoginDefaultServerId);
        // The temporary pointer lives until the statement ends, so this envelope stays readable
        // while stamping even if Init or ServerId puts a new one in place.
        ApiEnvelope::StampBase(request, *api_->EnvelopeV2(serverOverride));
    }

    // V2 and V2ChatRoom write their line for every URL, V2GZip writes its own form, and the
    // remaining flavours stay silent for a log-report URL.
    void WriteBuildLine(bool logUrl) {
        switch (plan_.flavour) {
            case ApiFlavour::V2:
            case ApiFlavour::V2ChatRoom:
                break;
            case ApiFlavour::V2GZip:
                // The request is turned into JSON inside the lambda, so that work is done when
                // LogHelper calls it and not before.
                LogHelper::LogTrack([&] {
                    return "++++++ AsyncHttp.PostPBMessage :url = " + plan_.url +
                           " ,data = " + RequestText() + " ";
                });
                return;
            default:
                if (logUrl) return;
                break;
        }
        LogHelper::LogTrack([&] {
            const char* head = plan_.flavour == ApiFlavour::V2History
                                   ? "[LOG REPORT] AsyncHttp.PostPBMessage :url = "
                                   : "++++++ AsyncHttp.PostPBMessage :url = ";
            return head + plan_.url + " ,data = " + RequestText() + "  ";
        });
    }

    // Narrows the reply step by step: body, envelope, code, then data. Each step that fails
    // answers and returns, so the last line is reached with a decoded message only.
    void Reply(int status, std::optional<std::string> body) {
        // This has to come before the empty-body check: for a log upload an empty body is the
        // success case, while below it is an error.
        if (plan_.flavour == ApiFlavour::ReportLog) {
            ReplyToLogUpload(status, body);
            return;
        }
        // The HTTP status is not consulted here. A status of 500 with a readable envelope is
        // answered with the envelope's code, and a 200 without a body is CODE_ERROR.
        if (!body || body->empty()) {
            Answer(CsdkChatCode::CODE_ERROR, kNoDataText);
            return;
        }
        APIResult result;
        if (!result.ParseFromString(*body)) {
            LogHelper::LogError([&] {
                return "[ERROR]-------------=>:url = " + plan_.url + " reply of " +
                       std::to_string(body->size()) + " bytes is not an APIResult";
            });
            Answer(CsdkChatCode::CODE_ERROR,
                   "resp parse err: the reply of " + plan_.url + " is not an APIResult envelope");
            return;
        }
        const CsdkChatCode code = CsdkChatCodeTool::GetEnum(result.code());
        // Placed before the branches below, so the trace id is logged for failed and expired
        // replies too.
        WriteDecodeLine(result, code);
        // A V2GZip call skips the expiry handling and falls into the failure branch below: its
        // caller gets the expired code, but no watcher or event is told.
        if (code == CsdkChatCode::CODE_AUTH_EXPIRED && plan_.flavour != ApiFlavour::V2GZip) {
            AuthExpired(status, result, code);
            return;
        }
        if (code != CsdkChatCode::CODE_SUCCEED) {
            Answer(code, result.msg());
            WriteFailureLine(result, code);
            return;
        }
        // Done before the data is decoded, so a successful envelope passes its version on even if
        // its data turns out to be unreadable.
        CsdkStaticSetting::DimVersionServerMark(result.meta().version());
        // New makes an empty message of the prototype's own type, so this code need not know the
        // type. Each reply gets its own object, which the callback may keep. The prototype must be
        // set for every flavour except ReportLog, which has returned by now.
        std::shared_ptr<Message> resp(plan_.replyPrototype->New());
        if (!ApiEnvelope::DecodeData(result, *resp)) {
            LogHelper::LogError([&] {
                return "[ERROR]-------------=>:url = " + plan_.url + " data is not a " +
                       resp->GetTypeName();
            });
            Answer(CsdkChatCode::CODE_ERROR, "resp data parse err: the data of " + plan_.url +
                                                 " is not a " + resp->GetTypeName());
            return;
        }
        if (plan_.flavour == ApiFlavour::V2History) {
            LogHelper::LogTrack([&] {
                return "[SUCCEED]------------ AsyncHttp.PostPBMessage:  code:" + ToString(code) +
                       ",url = " + plan_.url + " ,req = " + RequestText() +
                       ", resp:" + ProtoText::ToJson(*resp);
            });
        }
        Answer(code, result.msg(), std::move(resp));
    }

    // Authorisation expired: the game's watchers and the kick-off event hear it, and so does
    // the caller, once, so that nobody waits for an answer that never comes.
    void AuthExpired(int status, const APIResult& result, CsdkChatCode code) {
        // The watchers and the event come before the caller's answer, so by the time the caller's
        // callback runs the expiry is already announced. The answer carries no reply message.
        CsdkUserDelegateProxy::AuthCodeExpiredNotify(code, kAuthExpiredText);
        VCEventCenter::Instance()->Send(
            VCEventKeys::SYSTEM_OnKicOff, code,
            "kickoff by realtime conn code " + HttpStatusName(status) + " at: " + LocalNowText());
        switch (plan_.flavour) {
            case ApiFlavour::V2:
                LogHelper::LogWarning([&] {
                    return "[CODE_AUTH_EXPIRED]-------------=>:url = " + plan_.url +
                           MetaText(result);
                });
                break;
            case ApiFlavour::V2ChatRoom:
            case ApiFlavour::V2History:
                LogHelper::LogError([&] {
                    return "[CODE_AUTH_EXPIRED]------------ AsyncHttp.PostPBMessage:  code:" +
                           ToString(code) + ",url = " + plan_.url + " ,req = " + RequestText() +
                           ", msg:" + result.msg();
                });
                break;
            default:
                break;
        }
        Answer(code, result.msg());
    }

    static std::string MetaText(const APIResult& result) {
        return "   traceId:" + result.meta().traceid() + "   version:" + result.meta().version();
    }

    // Flavours not named here write no line at this point. V2History logs its outcome later
    // instead, in Reply or in WriteFailureLine, and ReportLog never gets this far.
    void WriteDecodeLine(const APIResult& result, CsdkChatCode code) {
        switch (plan_.flavour) {
            case ApiFlavour::V2:
            case ApiFlavour::V3History:
                LogHelper::LogTrack(
                    [&] { return "##############=>:url = " + plan_.url + MetaText(result); });
                break;
            case ApiFlavour::V2ChatRoom:
                LogHelper::LogTrack([&] {
                    return "[TraceId]=>-------------------:url = " + plan_.url + MetaText(result) +
                           ",resultCode:" + ToString(code);
                });
                break;
            case ApiFlavour::V3:
            case ApiFlavour::V3ChatRoom:
                LogHelper::LogTrack([&] {
                    return "##############=>:url = " + plan_.url + MetaText(result) +
                           "  code:" + ToString(code);
                });
                break;
            default:
                break;
        }
    }

    // Called after the caller was answered, so the log line follows whatever the callback logs.
    // Flavours without a case leave the failure to the callback.
    void WriteFailureLine(const APIResult& result, CsdkChatCode code) {
        switch (plan_.flavour) {
            case ApiFlavour::V2:
                LogHelper::LogError(
                    [&] { return "[ERROR]-------------=>:url = " + plan_.url + MetaText(result); });
                break;
            case ApiFlavour::V2ChatRoom:
            case ApiFlavour::V2History:
                LogHelper::LogError([&] {
                    return "[ERROR]------------ AsyncHttp.PostPBMessage:  code:" + ToString(code) +
                           ",url = " + plan_.url + " ,req = " + RequestText() +
                           " msg:" + result.msg();
                });
                break;
            default:
                break;
        }
    }

    // The log tracer answers success with an empty body and failure with an error record whose
    // reason (field 2) reads as the envelope's msg.
    void ReplyToLogUpload(int status, const std::optional<std::string>& body) {
        // The body is tested before the status, so even a 200 counts as failed when it carries a
        // record. The caller gets CODE_ERROR with the record's text; the record's own code is not
        // passed on.
        if (body && !body->empty()) {
            APIResult result;
            if (!result.ParseFromString(*body)) {
                Answer(CsdkChatCode::CODE_ERROR,
                       "resp parse err: the log report reply is not an error record");
                return;
            }
            Answer(CsdkChatCode::CODE_ERROR, result.msg());
            return;
        }
        // Exactly 200 is required: an empty reply with 204 is answered with the no-data error.
        if (status == 200) {
            Answer(CsdkChatCode::CODE_SUCCEED, kReportLogSuccessText);
            return;
        }
        Answer(CsdkChatCode::CODE_ERROR, kNoDataText);
    }

    // Shared ownership keeps the API layer alive until the last pending call is done.
    const std::shared_ptr<CsdkChatConnApiUtil> api_;
    ApiCallPlan plan_;
    // Taken in Submit when the request is made, so a token that changes while the call waits for a
    // worker does not affect it.
    const AsyncHttp::PostContext context_;
    // Atomic because Build runs on the worker and Reply on another thread, and both may try to
    // answer.
    std::atomic<bool> answered_{false};
};

// One JSON request on the worker: the init check, the body, its signing, the post and the
// answer of its kind. The HTTP client posts JSON at once, so all of it runs in one step.
class CsdkChatConnApiUtil::JsonCall {
public:
    // The token and the debug switch are read through api_, not through the parameter, which has
    // been moved from by then. Members are initialised in declaration order, so api_ has to stay
    // declared before apiToken_ and debug_.
    JsonCall(std::shared_ptr<const CsdkChatConnApiUtil> api, JsonKind kind, std::string url,
             std::optional<CsdkObject> record, std::string mark, JsonAnswer answer,
             PostJsonAsyncCall raw)
        : api_(std::move(api)),
          apiToken_(api_->config_ ? api_->config_->Token() : std::string()),
          debug_(api_->config_ && api_->config_->IsSendDebug()),
          kind_(kind),
          url_(std::move(url)),
          record_(std::move(record)),
          mark_(std::move(mark)),
          answer_(std::move(answer)),
          raw_(std::move(raw)) {}

    // Handles the whole exchange in one call, from the check to the answer. It can be used once,
    // because Inner moves the record out.
    void Send() {
        if (mark_.empty()) mark_ = kDefaultMark;
        const Credentials credentials = api_->CurrentCredentials();
        if (!credentials.Complete()) return RefuseUninitialised();
        const std::string innerText = JsonText(Inner(credentials));
        // Logs the text before it is signed, since the signed body may no longer be readable;
        // WriteDebugLine masks the secrets.
        if (debug_) WriteDebugLine(url_ + " " + LocalNowText() + " send -> " + innerText, true);
        // A failed signing becomes an empty text here, so the next line handles both the failure
        // and an empty result.
        const std::string body = CsdkChatConnEncrypt::Json(innerText, credentials.productId,
                                                           credentials.key, api_->Encode())
                                     .value_or("");
        // An Api call goes on to post even an empty body, and its caller is answered from the
        // reply. The other kinds stop here.
        if (body.empty() && kind_ != JsonKind::Api) return RefuseUnsigned(innerText);
        Post(body);
    }

private:
    void RefuseUninitialised() {
        LogHelper::LogError([] { return kNotInitText; });
        if (kind_ == JsonKind::Api && answer_)
            answer_(CsdkChatCode::CODE_ERROR, kNotInitText, std::nullopt);
        // The 403 is made up here and comes from no server, as nothing was sent. A kind that is
        // neither Api nor Raw gets the log line alone.
        if (kind_ == JsonKind::Raw && raw_) raw_(403, "", url_, std::string(kNotInitText));
    }

    // The signed body came out empty: nothing is posted.
    void RefuseUnsigned(const std::string& innerText) {
        LogHelper::LogError([&] { return "error by " + innerText; });
        // Code 0 stands for no HTTP status at all, which is also how RestResponseObjParse reads
        // it.
        if (raw_) raw_(0, "", url_, "error by " + innerText);
    }

    // The record with its empty ids filled from the layer (the raw kind sends it as it is), or
    // the ids alone, with the SDK's version marks unless it is an API call.
    CsdkObject Inner(const Credentials& credentials) {
        if (!record_) {
            CsdkObject inner{{"productId", credentials.productId},
                             {"serverId", credentials.serverId}};
            // A mark is added when its name is still free, so a mark called "serverId" could not
            // replace the id set above.
            if (kind_ != JsonKind::Api) {
                if (auto marks = CsdkStaticSetting::VersionMark())
                    for (const auto& [name, value] : *marks)
                        if (!inner.contains(name)) inner[name] = value;
            }
            return inner;
        }
        // Moved, not copied, to spare a large record; record_ must not be read after this.
        CsdkObject inner = std::move(*record_);
        // Leaves before the lookups below, because indexing a list or a text by name would throw.
        if (kind_ == JsonKind::Raw || !inner.is_object()) return inner;
        for (const auto& [name, value] : {std::pair{"productId", credentials.productId},
                                          std::pair{"serverId", credentials.serverId}}) {
            auto it = inner.find(name);
            // Fills a missing or empty id and keeps anything else: {"serverId":""} gets the
            // layer's id, {"serverId":"9"} stays, and so does a null or a number.
            if (it == inner.end() || (it->is_string() && it->get<std::string>().empty()))
                inner[name] = value;
        }
        return inner;
    }

    // With "apiToken" in the query when the request was made with a token (never for the raw
    // kind); the reply comes back on this thread before the post returns.
    void Post(const std::string& body) {
        std::optional<CsdkMap<std::string>> query;
        if (kind_ != JsonKind::Raw && !apiToken_.empty())
            query = CsdkMap<std::string>{{"apiToken", apiToken_}};
        // Must be set before the post: the reply arrives inside PostJson, and its debug line reads
        // this flag.
        withToken_ = query.has_value();
        // Capturing this is enough because the reply comes before PostJson returns. If the post
        // became asynchronous, the JsonCall, which lives in the step given to Run, could be gone
        // by then.
        AsyncHttp::PostJson(
            url_, body,
            [this](int code, std::string respBody, std::string reqUrl,
                   std::optional<std::string> error) {
                Reply(code, std::move(respBody), std::move(reqUrl), std::move(error));
            },
            query, kJsonContentType, kJsonAccept, debug_);
    }

    void Reply(int code, std::string respBody, std::string reqUrl,
               std::optional<std::string> error) {
        // The raw kind gets the status, body, URL and error untouched, with no envelope read and
        // no code mapped.
        if (kind_ == JsonKind::Raw) {
            if (raw_) raw_(code, std::move(respBody), std::move(reqUrl), std::move(error));
            return;
        }
        ParsedJson parsed = RestResponseObjParse(code, mark_, respBody, reqUrl, error);
        if (kind_ == JsonKind::Api) {
            if (answer_) answer_(parsed.code, std::move(parsed.msg), std::move(parsed.data));
            return;
        }
        // From here on there is no caller to answer, just the console. Success is judged by the
        // HTTP status; an envelope with an error code raises no warning at this point.
        if (!IsSuccess(code))
            Debug::LogWarning(parsed.msg);
        else if (debug_)
            WriteDebugLine(reqUrl + " resp <- " + respBody, withToken_);
    }

    // A console line of the exchange, its secrets masked; a warning when not plain.
    void WriteDebugLine(const std::string& tail, bool plain) const {
        // The masking runs over the finished line, so it covers the URL, the request and the reply
        // alike.
        const std::string line = runtime::SecretMask::Scrub(
            "ApiHttpPost [ m:" + mark_ + " ] [ t:" + ThreadText() + " ] url: " + tail);
        plain ? Debug::Log(line) : Debug::LogWarning(line);
    }

    const std::shared_ptr<const CsdkChatConnApiUtil> api_;
    // Taken when the request is made, as a protobuf request's context.
    const std::string apiToken_;
    // Fixed when the request is made, so the send line and the reply line of one exchange are
    // either both written or both left out.
    const bool debug_;
    const JsonKind kind_;
    const std::string url_;
    std::optional<CsdkObject> record_;
    std::string mark_;
    JsonAnswer answer_;
    PostJsonAsyncCall raw_;
    bool withToken_ = false;
};

// --- state -------------------------------------------------------------------------------

std::shared_ptr<CsdkChatConnApiUtil> CsdkChatConnApiUtil::Create(
    std::shared_ptr<CsdkChatConnInitConfig> config) {
    // Submit and JsonPost call shared_from_this, which throws unless a shared_ptr already owns the
    // object; creating it here makes sure of that.
    return std::shared_ptr<CsdkChatConnApiUtil>(new CsdkChatConnApiUtil(std::move(config)));
}

// Both envelopes exist from the start, so Init, ServerId and the getters can copy them without a
// null check.
CsdkChatConnApiUtil::CsdkChatConnApiUtil(std::shared_ptr<CsdkChatConnInitConfig> config)
    : config_(std::move(config)),
      requestv2_(std::make_shared<V2Request>()),
      requestv3_(std::make_shared<V3Request>()) {}

// Both values are checked before anything changes, so a call with an empty one leaves the earlier
// credentials in force.
void CsdkChatConnApiUtil::Init(const std::string& productId, const std::string& key) {
    if (productId.empty()) {
        LogHelper::LogError([] { return "productId is empty"; });
        return;
    }
    if (key.empty()) {
        LogHelper::LogError([] { return "key is empty"; });
        return;
    }
    {
        // One lock covers the id, the key and both envelopes, so no reader can meet the new
        // product id with the old key.
        MutexLock lock(mutex_);
        productId_ = productId;
        key_ = key;
        // Changes a copy and swaps the pointer, because a worker may be stamping from the old
        // envelope at this moment. The copy keeps the fields set earlier, such as the server id.
        auto v2 = std::make_shared<V2Request>(*requestv2_);
        v2->set_productid(productId);
        requestv2_ = std::move(v2);
        auto v3 = std::make_shared<V3Request>(*requestv3_);
        v3->set_productid(productId);
        requestv3_ = std::move(v3);
    }
    // Reached when both checks passed, and called after the lock is released.
    engine::WebRequest::SetDefaultConnectionLimit(512);
}

// Sets the id for the credentials and for the V2 envelope, where it also replaces a server
// override left by EnvelopeV2. The V3 envelope is not touched.
void CsdkChatConnApiUtil::ServerId(const std::string& serverId) {
    if (serverId.empty()) {
        LogHelper::LogError([] { return "serverId is empty"; });
        return;
    }
    MutexLock lock(mutex_);
    serverId_ = serverId;
    auto v2 = std::make_shared<V2Request>(*requestv2_);
    v2->set_serverid(serverId);
    requestv2_ = std::move(v2);
}

std::string CsdkChatConnApiUtil::ProductId() const {
    MutexLock lock(mutex_);
    return productId_;
}

std::string CsdkChatConnApiUtil::CurrentServerId() const {
    MutexLock lock(mutex_);
    return serverId_;
}

bool CsdkChatConnApiUtil::HasCredentials() const {
    return CurrentCredentials().Complete();
}

// Returns a copy of all three values taken under one lock, so callers work with a consistent set
// and never hold mutex_ while they use it.
CsdkChatConnApiUtil::Credentials CsdkChatConnApiUtil::CurrentCredentials() const {
    MutexLock lock(mutex_);
    return {productId_, key_, serverId_};
}

// Returns a full copy, so the caller can change it without affecting later requests.
zezedu::client::v2::dto::APIRequest CsdkChatConnApiUtil::GetAPIRequest() const {
    MutexLock lock(mutex_);
    return *requestv2_;
}

zezedu::client::v3beta::dto::shared::APIRequest CsdkChatConnApiUtil::GetAPIRequestV3() const {
    MutexLock lock(mutex_);
    return *requestv3_;
}

std::shared_ptr<const CsdkChatConnApiUtil::V3Request> CsdkChatConnApiUtil::EnvelopeV3() const {
    MutexLock lock(mutex_);
    return requestv3_;
}

// An override is stored, not just returned: later V2 requests carry it too, until ServerId or
// another override replaces it. serverId_ keeps its value, so the credentials do not change.
// Without an override the current envelope is returned as it is.
std::shared_ptr<const CsdkChatConnApiUtil::V2Request> CsdkChatConnApiUtil::EnvelopeV2(
    const std::optional<std::string>& serverOverride) {
    MutexLock lock(mutex_);
    if (serverOverride) {
        auto next = std::make_shared<V2Request>(*requestv2_);
        next->set_serverid(*serverOverride);
        requestv2_ = std::move(next);
    }
    return requestv2_;
}

AsyncHttp::PostContext CsdkChatConnApiUtil::PostContextNow() const {
    // Without a configuration the request goes out with a default context, not with an error.
    if (!config_) return {};
    return {config_->Token(), config_->httpPbApi().ReportLogToServer()};
}

bool CsdkChatConnApiUtil::Encode() const {
    return encode_.load();
}

void CsdkChatConnApiUtil::Encode(bool encode) {
    // Each JsonCall reads this when it signs its body, so a change also reaches JSON requests that
    // are queued but not yet sent.
    encode_ = encode;
}

// An empty runner brings back the VSLoom worker, as Run tests it before use.
void CsdkChatConnApiUtil::SetRunner(Runner runner) {
    MutexLock lock(mutex_);
    runner_ = std::move(runner);
}

void CsdkChatConnApiUtil::Run(std::function<void()> step) const {
    Runner runner;
    {
        MutexLock lock(mutex_);
        // Copied so that the lock is released before the step starts. A runner may execute the
        // step at once on this thread, and the step takes mutex_ itself in CurrentCredentials.
        runner = runner_;
    }
    if (runner)
        runner(std::move(step));
    else
        runtime::VSLoom::RunAsync(std::move(step));
}

void CsdkChatConnApiUtil::Submit(ApiCallPlan plan) {
    // The post context is taken here on the caller's thread, while the credentials and the
    // envelope are read later, when Build runs.
    auto call = std::make_shared<ApiCall>(shared_from_this(), std::move(plan), PostContextNow());
    Run([call] { call->Build(); });
}

// --- JSON calls --------------------------------------------------------------------------

bool CsdkChatConnApiUtil::DebugPostAllowed() const {
    // With debugging off the answer is a quiet no; with it on, missing credentials are logged as
    // well.
    if (!config_ || !config_->IsSendDebug()) return false;
    if (HasCredentials()) return true;
    LogHelper::LogError([] { return kNotInitText; });
    return false;
}

void CsdkChatConnApiUtil::JsonPost(JsonKind kind, std::string url, std::optional<CsdkObject> record,
                                   std::string mark, JsonAnswer answer, PostJsonAsyncCall raw) {
    // The call lives inside the step by value. A std::function needs something copyable, so
    // JsonCall must not gain a member that cannot be copied. The lambda is mutable because Send
    // changes the call.
    Run([call = JsonCall(shared_from_this(), kind, std::move(url), std::move(record),
                         std::move(mark), std::move(answer), std::move(raw))]() mutable {
        call.Send();
    });
}

// Reads a reply in two stages, the HTTP status and then the envelope. Data is set for CODE_SUCCEED
// alone; an unreadable envelope keeps the default code of ParsedJson and explains itself in msg.
CsdkChatConnApiUtil::ParsedJson CsdkChatConnApiUtil::RestResponseObjParse(
    int code, const std::string& mark, const std::string& respBody, const std::string& reqUrl,
    const std::optional<std::string>& exception) {
    ParsedJson parsed;
    // Masked at once, because the URL goes into messages that callers receive and into the log.
    const std::string url = AsyncHttp::MaskedUrl(reqUrl);
    if (!IsSuccess(code)) {
        parsed.code = CsdkChatCode::CODE_HTTP_ERROR;
        // Code 0 means no HTTP answer came, so the error text is all there is to show. With a real
        // status the server's body is preferred, and the error text is used when the body is
        // empty.
        if (code == 0) {
            parsed.msg = "StatusCode: " + HttpStatusName(code) + ", url " + url + " \n" +
                         exception.value_or("");
        } else if (!respBody.empty()) {
            parsed.msg = "fail code " + HttpStatusName(code) + " body " + respBody;
        } else {
            parsed.msg = "fail code " + HttpStatusName(code) + "\n" + exception.value_or("");
        }
        return parsed;
    }
    auto config = ServiceConfig();
    if (config && config->IsSendDebug()) {
        Debug::Log(runtime::SecretMask::Scrub("ApiHttpPost [ m:" + mark + " ] [ t:" + ThreadText() +
                                              " ] url: " + url + " resp <- " + respBody));
    }
    auto unreadable = [&](const std::string& why) {
        // Starts from a fresh result, so an unreadable reply returns nothing but the reason.
        ParsedJson failed;
        failed.msg = "resp parse mark [ " + mark + " ] err: " + why;
        Debug::LogWarning(failed.msg);
        return failed;
    };
    const auto parsedBody = CsdkJsonMapper::Parse(respBody);
    if (!parsedBody) return unreadable(parsedBody.message());
    const CsdkObject& envelope = *parsedBody;
    // The order of the tests is needed: reading a missing name from a constant JSON object is
    // undefined, so contains has to come before the index.
    if (!envelope.is_object() || !envelope.contains("code") ||
        !envelope["code"].is_number_integer())
        return unreadable("not a reply envelope with a code");
    if (!IsReplyCode(envelope["code"])) {
        parsed.msg = "resp code out of range: " + respBody;
        Debug::LogWarning(parsed.msg);
        return parsed;
    }
    parsed.code = CsdkChatCodeTool::GetEnum(envelope["code"].get<int32_t>());
    if (auto msg = envelope.find("msg"); msg != envelope.end() && msg->is_string())
        parsed.msg = msg->get<std::string>();
    if (auto meta = envelope.find("meta"); meta != envelope.end() && meta->is_object())
        parsed.meta = *meta;
    if (parsed.code == CsdkChatCode::CODE_SUCCEED) {
        auto data = envelope.find("data");
        // A success without the field gets a null value, so callers still receive data.
        // RespDataParse treats the same reply as a separate code.
        parsed.data = data != envelope.end() ? *data : CsdkObject();
    }
    return parsed;
}

// Reads a body whose HTTP status the caller already knows. On success data holds the "data"
// object; on the failures after the first check it holds the whole reply, so the caller can look
// into it.
CsdkChatConnApiUtil::ParsedJson CsdkChatConnApiUtil::RespDataParse(const std::string& json,
                                                                   const std::string& url,
                                                                   const std::string& mark) {
    ParsedJson parsed;
    auto parsedBody = CsdkJsonMapper::Parse(json);
    CsdkObject object = parsedBody ? std::move(parsedBody).value() : CsdkObject();
    // Catches two cases at once: text that does not parse, which became null above, and valid JSON
    // of another shape, such as [1]. Both return the raw text as msg, without data.
    if (!object.is_object()) {
        parsed.msg = json;
        return parsed;
    }
    auto code = object.find("code");
    if (code == object.end() || !code->is_number_integer()) {
        parsed.data = object;
        parsed.msg = "resp not contain: {code} resp: " + json;
        return parsed;
    }
    if (!IsReplyCode(*code)) {
        parsed.data = object;
        parsed.msg = "resp code out of range: " + json;
        return parsed;
    }
    parsed.code = CsdkChatCodeTool::GetEnum(code->get<int32_t>());
    auto config = ServiceConfig();
    const bool debug = config && config->IsSendDebug();
    const std::string head = "ApiHttpPost [ m:" + mark + " ] [ t:" + ThreadText() +
                             " ] url: " + AsyncHttp::MaskedUrl(url);
    if (parsed.code != CsdkChatCode::CODE_SUCCEED) {
        if (debug)
            Debug::Log(runtime::SecretMask::Scrub(head + " resp code not SUCCESS <- " + json));
        parsed.data = object;
        auto msg = object.find("msg");
        // Always leaves a text for the caller: {"code":5} gives "not has msg" with the reply,
        // {"code":5,"msg":""} gives "error msg is empty", and a real msg is passed on unchanged.
        if (msg == object.end())
            parsed.msg = "not has msg, resp: " + JsonText(object);
        else if (!msg->is_string() || msg->get<std::string>().empty())
            parsed.msg = "error msg is empty, resp: " + json;
        else
            parsed.msg = msg->get<std::string>();
        return parsed;
    }
    auto data = object.find("data");
    if (data == object.end()) {
        // Replaces the success code read above, so a caller that tests for CODE_SUCCEED can rely
        // on data being an object.
        parsed.code = CsdkChatCode::CODE_PANIC_HTTP_CODE_SUCCESS_BUT_NOT_HAS_DATA;
        parsed.data = object;
        parsed.msg = "resp not contain: {data} resp: " + json;
        return parsed;
    }
    // Data that is no object (null, a list, a text) counts as success without data.
    if (!data->is_object()) {
        parsed.code = CsdkChatCode::CODE_PANIC_HTTP_CODE_SUCCESS_BUT_NOT_HAS_DATA;
        parsed.data = object;
        parsed.msg = (data->is_null() ? "resp {data} is null, resp: "
                                      : "resp {data} is not an object, resp: ") +
                     json;
        return parsed;
    }
    if (auto meta = object.find("meta"); meta != object.end() && meta->is_object())
        parsed.meta = *meta;
    parsed.data = *data;
    // On success msg is the data as JSON text; the server's own msg is not used.
    parsed.msg = JsonText(*data);
    if (debug) Debug::Log(runtime::SecretMask::Scrub(head + " resp <- " + parsed.msg));
    return parsed;
}

// Shared by the two functions below, which differ in how they report a failure. MaxBodyBytes goes
// along as the limit, since a few compressed bytes can unfold into a very large text.
Result<std::string> CsdkChatConnApiUtil::Decompress(std::string_view gzip) {
    auto plain =
        runtime::Gzip::Inflate({reinterpret_cast<const uint8_t*>(gzip.data()), gzip.size()},
                               CsdkChatConnSettings::MaxBodyBytes());
    if (!plain) return std::move(plain).error();
    return std::string(plain->begin(), plain->end());
}

// A failure returns an empty text, the same as an empty content; use GZipBufferDeCompress where
// the two must be told apart. The result is meant as text and passes through Sanitize.
std::string CsdkChatConnApiUtil::DecompressGzip(std::string_view gzip) {
    auto plain = Decompress(gzip);
    if (!plain) {
        LogHelper::LogError([&] { return "[DecompressGzip]=>" + plain.message(); });
        return {};
    }
    return runtime::Utf8::Sanitize(*plain);
}

// Returns the bytes as they were unpacked, with nullopt for a failure, so an empty content stays
// distinguishable.
std::optional<std::string> CsdkChatConnApiUtil::GZipBufferDeCompress(std::string_view gzip) {
    auto plain = Decompress(gzip);
    if (!plain) {
        LogHelper::LogError([&] { return "[GZipBufferDeCompress]=>" + plain.message(); });
        return std::nullopt;
    }
    return std::move(plain).value();
}

bool CsdkChatConnApiUtil::IsSuccess(int status) {
    // Redirect statuses count as success: 200 and 399 pass, while 400 and the local code 0 do not.
    return status >= 200 && status < 400;
}

}  // namespace vorn::chat
