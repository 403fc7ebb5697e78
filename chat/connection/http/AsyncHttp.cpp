/*
 * Signs and sends the SDK's HTTP requests by two routes. The two protobuf calls build their own
 * headers and then share Post, which hands the request to an asynchronous client and maps the
 * response to one callback; a request the client refuses takes the same completion by way of the
 * main-thread queue. PostJson instead performs a blocking exchange and answers before it returns.
 * The state shared between calls is the replaceable client, guarded by a mutex.
 */
#include "chat/connection/http/AsyncHttp.h"

#include <cctype>
#include <exception>

#include "chat/connection/config/CsdkChatConnSettings.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/utils/VornMd5Encipher.h"
#include "chat/foundation/utils/VornUuidUtils.h"
#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "runtime/encoding/SecretMask.h"
#include "runtime/text/VornDateFormatUtil.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

using engine::Debug;
using runtime::VornDateFormatUtil;

Mutex g_clientMutex;
// Null means that no replacement is set, and HttpClient() then falls back to the engine's shared
// client.
std::shared_ptr<engine::HttpClient> g_client GUARDED_BY(g_clientMutex);

std::string TimeStamp13() {
    return VornDateFormatUtil::GetStampFixedLenth(VornDateFormatUtil::Now(), 13);
}

// Calls the completion once; what it throws is logged and goes no further.
void Answer(const AsyncHttp::PostDataAsyncCall& call, int code, std::optional<std::string> body,
            const std::string& url) {
    if (!call) return;
    try {
        call(code, std::move(body), url, std::nullopt);
    } catch (...) {
        LogHelper::LogError([&] {
            return "AsyncHttp callback error = " + Debug::Describe(std::current_exception()) +
                   " url:" + url;
        });
    }
}

// Works byte by byte: ASCII letters, digits and - _ . ~ pass unchanged and other bytes become two
// upper-case hex digits, so a space gives %20 and a two-byte UTF-8 character gives two escapes.
std::string Percent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taking the byte as unsigned keeps values from 0x80 up non-negative, which both isalnum and
    // the index into kHex need.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

// The caller gets shared ownership, so a client in use stays alive when another thread replaces it
// through SetHttpClient.
std::shared_ptr<engine::HttpClient> AsyncHttp::HttpClient() {
    {
        MutexLock lock(g_clientMutex);
        if (g_client) return g_client;
    }
    return engine::HttpClient::Shared();
}

void AsyncHttp::SetHttpClient(std::shared_ptr<engine::HttpClient> client) {
    MutexLock lock(g_clientMutex);
    g_client = std::move(client);
}

std::string AsyncHttp::MaskedUrl(const std::string& url) {
    return runtime::SecretMask::Scrub(url);
}

// Pairs follow the map's iteration order. An empty map gives an empty text, and the leading '?' is
// left to the caller.
std::string AsyncHttp::QueryString(const CsdkMap<std::string>& query) {
    std::string text;
    for (const auto& [key, value] : query) {
        if (!text.empty()) text += '&';
        text += Percent(key) + "=" + Percent(value);
    }
    return text;
}

bool AsyncHttp::IsResponseSuccess(int responseCode) {
    return responseCode >= 200 && responseCode < 400;
}

AsyncHttp::Headers AsyncHttp::CreateHeaders(const std::string& produceID,
                                            const std::string& produceKey,
                                            const std::string& apiToken) {
    // Local reading in 100-nanosecond ticks counted from the year 1.
    constexpr int64_t kTicksAt1970 = 621355968000000000;
    const int64_t localMicros = VornDateFormatUtil::Now().time_since_epoch().count();
    // A microsecond is ten ticks, hence the factor 10: a reading one second after 1970 gives
    // 621355968010000000.
    const std::string timestamp = std::to_string(kTicksAt1970 + localMicros * 10);
    const std::string nonce = VornUuidUtils::D();
    // The timestamp and nonce are taken once and used both as headers and inside the hash, because
    // a receiver can only recompute the sign from the very values it was sent. The key goes into
    // the hash alone and is not a header.
    Headers headers{
        {"ProductId", produceID},
        {"Timestamp", timestamp},
        {"Nonce", nonce},
        {"Sign", VornMd5Encipher::GetMD5Hash("nonce=" + nonce + "&productId=" + produceID +
                                             "&timestamp=" + timestamp + "&" + produceKey)}};
    if (!apiToken.empty()) headers.emplace_back("apiToken", apiToken);
    return headers;
}

void AsyncHttp::PostPBMessage(const std::string& url, std::string data,
                              const std::string& produceID, const std::string& produceKey,
                              PostDataAsyncCall call, const std::string& contentType,
                              const std::string& accept, const PostContext& context) {
    const std::string timestamp = TimeStamp13();
    const std::string nonce = VornUuidUtils::D();
    const std::string sign =
        VornMd5Encipher::GetMD5Hash("nonce=" + nonce + "&productId=" + produceID +
                                    "&timestamp=" + timestamp + "&" + produceKey);
    Headers headers{{"ProductId", produceID},
                    {"Timestamp", timestamp},
                    {"Nonce", nonce},
                    {"Sign", sign},
                    {"content-type", contentType},
                    {"accept", accept},
                    {"apiToken", context.apiToken}};
    // reportLog stays false even when the URL is the log-report address: such a request only loses
    // its track lines, and an empty success body still arrives as none.
    Post(url, std::move(data), std::move(headers), false, context.IsLogReportUrl(url),
         std::move(call));
}

void AsyncHttp::PostPBMessageReportLog(const std::string& url, std::string data,
                                       const std::string& produceID, const std::string&,
                                       PostDataAsyncCall call, const std::string& contentType,
                                       const std::string& accept, const PostContext& context) {
    Debug::Log("data:protobuf log report of " + std::to_string(data.size()) + " bytes");
    Debug::Log("url:" + MaskedUrl(url));
    Debug::Log("produceID:" + produceID);
    const std::string timestamp = TimeStamp13();
    const std::string nonce = VornUuidUtils::D();
    const std::string sign =
        VornMd5Encipher::GetMD5Hash("nonce=" + nonce + "&timestamp=" + timestamp + "&" +
                                    CsdkChatConnSettings::LogUploadSignKey());
    Headers headers{{"Timestamp", timestamp}, {"Nonce", nonce},
                    {"Sign", sign},           {"content-type", contentType},
                    {"accept", accept},       {"apiToken", context.apiToken}};
    // The first flag delivers a success body even when it is empty; the second keeps the upload
    // from adding track lines of its own to the log.
    Post(url, std::move(data), std::move(headers), true, true, std::move(call));
}

void AsyncHttp::Post(const std::string& url, std::string data, Headers headers, bool reportLog,
                     bool quiet, PostDataAsyncCall call) {
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    request.url = url;
    request.headers = std::move(headers);
    request.body = std::move(data);
    request.keepAlive = false;
    request.disableCache = true;
    // Read when the request is built, so a later change of the setting applies to later requests
    // only.
    request.maxResponseBytes = CsdkChatConnSettings::MaxBodyBytes();

    // Captures by value because it runs after Post may have returned, when the caller's url can
    // already be gone.
    auto completion = [url, reportLog, quiet, call = std::move(call)](engine::HttpResponse r) {
        if (!quiet) {
            LogHelper::LogTrack([&] {
                return "AsyncHttp.PostPBMessage <- url:" + url +
                       " status:" + std::to_string(r.status) +
                       " length:" + std::to_string(r.body.size()) +
                       (r.received ? std::string() : " error:" + r.error);
            });
        }
        if (!r.received) {
            // A missing response is given the status 500, so the callback cannot tell it by the
            // code from a server that answered 500.
            Answer(call, 500, std::nullopt, url);
        } else if (!r.IsSuccess()) {
            Answer(call, r.status, std::nullopt, url);
        } else if (reportLog || !r.body.empty()) {
            Answer(call, r.status, std::move(r.body), url);
        } else {
            Answer(call, r.status, std::nullopt, url);
            return;
        }
        if (!quiet) LogHelper::LogTrack([&] { return "AsyncHttp.PostPBMessage done url:" + url; });
    };

    auto client = HttpClient();
    // Passed without std::move so that the completion is still whole for the refused path below.
    auto sent = client->Send(std::move(request), completion);
    if (sent) return;
    // Refused before anything was sent: it still completes once, as no response.
    LogHelper::LogError([&] { return "PostPBMessage error = " + sent.message(); });
    // The empty response makes the completion take its no-response branch, so a refusal reaches
    // the callback as 500 without a body.
    runtime::VSLoom::QueueOnMainThread(
        [completion = std::move(completion)]() mutable { completion(engine::HttpResponse{}); });
}

void AsyncHttp::PostJson(const std::string& uri, const std::string& json,
                         PostJsonAsyncCall asyncCall,
                         const std::optional<CsdkMap<std::string>>& query,
                         const std::string& contentType, const std::string& accept,
                         bool isSendDebug) {
    std::string url = uri;
    int code = 0;
    std::string body;
    std::optional<std::string> error;
    try {
        if (query && !query->empty()) url += "?" + QueryString(*query);
        engine::WebRequestOptions options;
        options.url = url;
        options.body = json;
        options.contentType = contentType;
        options.accept = accept;
        options.readWriteTimeoutMs = 10000;
        options.decompress = true;
        options.maxRedirects = 1;
        options.maxResponseBytes = CsdkChatConnSettings::MaxBodyBytes();
        engine::HttpResponse response = engine::WebRequest::Post(options);
        if (!response.received) {
            error = response.error;
        } else {
            code = response.status;
            // A failure status is not an error here: a 404 gives code 404, an empty body and no
            // exMsg, whereas a failed exchange gives code 0 and the reason.
            if (IsResponseSuccess(code)) body = std::move(response.body);
        }
    } catch (const std::exception& e) {
        // Resets a status that may already have been stored, so an error text goes together with
        // code 0.
        code = 0;
        error = e.what();
    }
    if (error && isSendDebug) Debug::LogWarning(MaskedUrl(url) + " " + *error);
    // Stands after the try block so that an exception from the callback is not taken for a failed
    // exchange and answered a second time.
    if (asyncCall) asyncCall(code, std::move(body), url, std::move(error));
}

}  // namespace vorn::chat
