// One call of the chat HTTP API layer (stamp, serialise, sign, post, decode, callback) against
// two references to the same loopback development service, each timed in turn with our call in
// one run and printed as counters:
// - a client that does the same work on one thread: the same request built and serialised with
//   protobuf, signed with OpenSSL's MD5, POSTed with libcurl, its reply envelope and data
//   parsed. The target is set against it: what ours adds is the layer itself and the two
//   thread hand-offs of the engine's HTTP client (to its network thread and back to this one).
// - a bare libcurl POST of a body built once, signed as the service wants it, whose reply is
//   not parsed: for information, with no target.
// The build step runs on the calling thread here: the SDK worker's poll interval is the
// runtime's own design and would hide the layer's cost.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bench/BenchComparison.h"
#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/http/AsyncHttp.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "engine/net/HttpClient.h"
#include "tools/chatd/Chatd.h"

namespace {

using namespace vorn;
using Clock = std::chrono::steady_clock;
namespace dto = zezedu::client::v2::dto;
namespace product = zezedu::client::v2::dto::product;

constexpr int kSucceed = 2000;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string Hex(const unsigned char* bytes, size_t size) {
    std::string hex;
    char pair[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        hex += pair;
    }
    return hex;
}

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return Hex(digest, length);
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A signed POST of body with the headers and connection settings of the engine's HTTP client,
// on this thread; the reply's body, or nothing when the transfer failed.
std::optional<std::string> SignedPost(CURL* curl, const std::string& url, const std::string& body,
                                      const chatd::ChatdProduct& product,
                                      const std::string& nonce) {
    const std::string timestamp =
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    const std::string sign = Md5Hex("nonce=" + nonce + "&productId=" + product.id +
                                    "&timestamp=" + timestamp + "&" + product.key);
    curl_slist* headers = nullptr;
    for (const std::string& header :
         {"ProductId: " + product.id, "Timestamp: " + timestamp, "Nonce: " + nonce, "Sign: " + sign,
          std::string("content-type: application/x-protobuf; charset=UTF-8"),
          std::string("accept: application/x-protobuf"), std::string("Connection: close"),
          std::string("Cache-Control: no-cache"), std::string("Expect:")})
        headers = curl_slist_append(headers, header.c_str());
    std::string reply;
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) return std::nullopt;
    return reply;
}

// What the service needs of every call: a fresh random nonce (our layer's is a random UUID).
std::string RandomNonce() {
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

struct Service {
    chatd::Chatd chatd;
    const chatd::ChatdProduct* product = nullptr;
    std::string url;
    std::string body;  // the request ready to post, for the bare POST
};

// A reference's call on this thread; true when it got the answer it wanted.
using Reference = std::function<bool(CURL*, const Service&, uint64_t n)>;

// Our call and the reference in turn, each timed, then both as the table's counters.
void Compare(benchmark::State& state, const Reference& reference,
             const vorn::bench::Comparison& labels) {
    Service service;
    if (!service.chatd.Start().ok()) {
        state.SkipWithError("chatd did not start");
        return;
    }
    service.product = &service.chatd.state().product();
    service.url = service.chatd.HttpUrl() + "/spi/v2/sys/config";
    product::ProductConfigRequest request;
    request.mutable_base()->set_productid(service.product->id);
    service.body = request.SerializeAsString();
    auto client = std::make_shared<engine::HttpClient>();
    chat::AsyncHttp::SetHttpClient(client);
    auto api = chat::CsdkChatConnApiUtil::Create(nullptr);
    api->Init(service.product->id, service.product->key);
    api->SetRunner([](std::function<void()> step) { step(); });
    CURL* curl = curl_easy_init();

    double apiTime = 0;
    double referenceTime = 0;
    uint64_t n = 0;
    auto apiCall = [&] {
        bool answered = false;
        api->ApiMessageCallAsync<product::ProductConfigResponse, product::ProductConfigRequest>(
            service.url, product::ProductConfigRequest(), {}, "bench",
            [&](chat::CsdkChatCode code, std::string, auto resp, auto, std::any) {
                answered = code == chat::CsdkChatCode::CODE_SUCCEED && resp;
            });
        // This thread stands for the main thread: it delivers the completion.
        while (client->DeliverCompletions() == 0) client->WaitForFinished(5);
        return answered;
    };
    for (auto _ : state) {
        // In turn first and second, so that neither always meets the server fresh.
        const bool apiFirst = n % 2 == 0;
        bool ok = true;
        for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (turn == 0) == apiFirst;
            auto t0 = Clock::now();
            ok = ok && (ours ? apiCall() : reference(curl, service, n));
            (ours ? apiTime : referenceTime) += Seconds(Clock::now() - t0);
        }
        ++n;
        if (!ok) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    curl_easy_cleanup(curl);
    chat::AsyncHttp::SetHttpClient(nullptr);
    const double calls = n > 0 ? double(n) : 1;
    vorn::bench::Comparison result = labels;
    result.ours = apiTime / calls * 1e6;
    result.reference = referenceTime / calls * 1e6;
    result.unit = "us per call";
    vorn::bench::Report(state, result);
}

// The same request as our layer sends (its v2 envelope, which holds the product id), built,
// serialised, signed and posted, and the reply's envelope and data parsed.
bool SameWorkOnOneThread(CURL* curl, const Service& service, uint64_t) {
    product::ProductConfigRequest request;
    request.mutable_base()->set_productid(service.product->id);
    const std::optional<std::string> reply =
        SignedPost(curl, service.url, request.SerializeAsString(), *service.product, RandomNonce());
    if (!reply) return false;
    dto::APIResult result;
    product::ProductConfigResponse response;
    return result.ParseFromString(*reply) && result.code() == kSucceed &&
           response.ParseFromString(result.data());
}

// Time of one API call as a multiple of the one-thread client's: the target.
void BM_ApiCallVsOneThreadClient(benchmark::State& state) {
    Compare(state, SameWorkOnOneThread,
            {.referenceName = "the same work on one thread, then POSTed",
             .kind = vorn::bench::TargetKind::AtMost,
             .target = 1.2});
}

// Time of one API call as a multiple of a bare POST's, for information: no target.
void BM_ApiCallVsBareCurlPost(benchmark::State& state) {
    Compare(state,
            [](CURL* curl, const Service& service, uint64_t n) {
                const std::optional<std::string> reply =
                    SignedPost(curl, service.url, service.body, *service.product,
                               "bare-nonce-" + std::to_string(n));
                return reply && !reply->empty();
            },
            {.referenceName = "bare libcurl POST"});
}

}  // namespace

BENCHMARK(BM_ApiCallVsOneThreadClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ApiCallVsBareCurlPost)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
