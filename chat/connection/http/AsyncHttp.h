#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::engine {
class HttpClient;
}

namespace vorn::chat {

// The chat SDK's one way to the chat service over HTTP: the signed protobuf POST, the log
// upload POST and the synchronous JSON POST. Every call answers its callback exactly once
// with an HTTP-like status; nothing is retried and nothing throws. Bodies are byte strings.
//
// Threads: any thread posts. The protobuf completions run on the main thread (the HTTP
// client's per-frame delivery); the JSON POST blocks and answers on the caller's thread.
class AsyncHttp {
public:
    // code, respBody (none when empty or not a success), url, exMsg.
    using PostDataAsyncCall = std::function<void(int, std::optional<std::string>, std::string,
                                                 std::optional<std::string>)>;
    // code, respBody, url, exMsg.
    using PostJsonAsyncCall =
        std::function<void(int, std::string, std::string, std::optional<std::string>)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // What a protobuf POST is sent with besides its body, taken from the initialisation that
    // made the request at the moment it was made, so that a request in flight across an
    // uninit and a new init keeps its own: the signed-in user's API token (empty before the
    // first login) and the log-report address, whose exchanges write no track lines.
    struct PostContext {
        std::string apiToken;
        std::string reportLogUrl;
        bool IsLogReportUrl(const std::string& url) const {
            return !reportLogUrl.empty() && url == reportLogUrl;
        }
    };

    // Headers "ProductId", "Timestamp" (13 digits of milliseconds), "Nonce" (a new GUID),
    // "Sign" (lower-case MD5 of "nonce=..&productId=..&timestamp=..&" + key), "content-type",
    // "accept" and, with a token, "apiToken"; keep-alive and cache off. Completes with
    // (500, none) when no response came (also when the client refuses the request),
    // (status, none) for a failure status, (status, body) for a success.
    static void PostPBMessage(const std::string& url, std::string data,
                              const std::string& produceID, const std::string& produceKey,
                              PostDataAsyncCall call, const std::string& contentType,
                              const std::string& accept, const PostContext& context);
    // The log upload: no "ProductId", and "Sign" over "nonce=..&timestamp=..&" and the log
    // upload key of the settings. A success hands over the body as it came, empty or not.
    static void PostPBMessageReportLog(const std::string& url, std::string data,
                                       const std::string& produceID, const std::string& produceKey,
                                       PostDataAsyncCall call, const std::string& contentType,
                                       const std::string& accept, const PostContext& context);
    // Blocks. The query is appended percent-encoded; 10 s read/write time-out, gzip, at most
    // one redirect to http or https. A status of 200 to 399 answers (status, body), another
    // (status, ""), a failed exchange (0, "", url, the reason), which goes to the console as
    // a warning when the request was made with the debug switch on.
    static void PostJson(const std::string& uri, const std::string& json,
                         PostJsonAsyncCall asyncCall,
                         const std::optional<CsdkMap<std::string>>& query,
                         const std::string& contentType, const std::string& accept,
                         bool isSendDebug);

    // 200 to 399.
    static bool IsResponseSuccess(int responseCode);
    // "ProductId", "Timestamp" (local 100-nanosecond ticks since the year 1), "Nonce",
    // "Sign" and, with a token, "apiToken".
    static Headers CreateHeaders(const std::string& produceID, const std::string& produceKey,
                                 const std::string& apiToken);

    // The client the protobuf POSTs go through (the engine's shared one unless set).
    static std::shared_ptr<engine::HttpClient> HttpClient();
    static void SetHttpClient(std::shared_ptr<engine::HttpClient> client);

    // "apiToken" values in the URL masked, for any text that shows it.
    static std::string MaskedUrl(const std::string& url);
    // Keys and values percent-encoded.
    static std::string QueryString(const CsdkMap<std::string>& query);

private:
    static void Post(const std::string& url, std::string data, Headers headers, bool reportLog,
                     bool quiet, PostDataAsyncCall call);
};

}  // namespace vorn::chat
