// One call of the chat HTTP API layer (stamp, serialise, sign, post, decode, callback) against a
// bare libcurl POST of the same body with the same headers and connection settings to the same
// loopback development service, timed in turn in one run; the ratio is printed as a counter.
// The build step runs on the calling thread here: the SDK worker's poll interval is the
// runtime's own design and would hide the layer's cost.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchComparison.h"
#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/http/AsyncHttp.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "engine/net/HttpClient.h"
#include "tools/chatd/Chatd.h"

namespace {

using namespace vorn;
using Clock = std::chrono::steady_clock;
namespace product = zezedu::client::v2::dto::product;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The reference: what a hand-written client does for the same request, on this thread.
bool BarePost(CURL* curl, const std::string& url, const std::string& body,
              const chatd::ChatdProduct& product, uint64_t n) {
    const std::string timestamp =
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    const std::string nonce = "bare-nonce-" + std::to_string(n);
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
    return code == CURLE_OK && !reply.empty();
}

void BM_ApiCallVsBareCurlPost(benchmark::State& state) {
    chatd::Chatd service;
    if (!service.Start().ok()) {
        state.SkipWithError("chatd did not start");
        return;
    }
    const chatd::ChatdProduct& product = service.state().product();
    const std::string url = service.HttpUrl() + "/spi/v2/sys/config";
    auto client = std::make_shared<engine::HttpClient>();
    chat::AsyncHttp::SetHttpClient(client);
    auto api = chat::CsdkChatConnApiUtil::Create(nullptr);
    api->Init(product.id, product.key);
    api->SetRunner([](std::function<void()> step) { step(); });

    product::ProductConfigRequest request;
    request.mutable_base()->set_productid(product.id);
    const std::string body = request.SerializeAsString();
    CURL* curl = curl_easy_init();

    double apiTime = 0;
    double bareTime = 0;
    uint64_t n = 0;
    auto apiCall = [&] {
        bool answered = false;
        api->ApiMessageCallAsync<product::ProductConfigResponse, product::ProductConfigRequest>(
            url, product::ProductConfigRequest(), {}, "bench",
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
            const bool api = (turn == 0) == apiFirst;
            auto t0 = Clock::now();
            ok = ok && (api ? apiCall() : BarePost(curl, url, body, product, n));
            (api ? apiTime : bareTime) += Seconds(Clock::now() - t0);
        }
        ++n;
        if (!ok) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    curl_easy_cleanup(curl);
    chat::AsyncHttp::SetHttpClient(nullptr);
    // Time of one API call as a multiple of the bare POST's.
    const double calls = n > 0 ? double(n) : 1;
    vorn::bench::Report(state, {.ours = apiTime / calls * 1e6,
                                .reference = bareTime / calls * 1e6,
                                .unit = "us per call",
                                .referenceName = "bare libcurl POST",
                                .kind = vorn::bench::TargetKind::AtMost,
                                .target = 1.2});
}

}  // namespace

BENCHMARK(BM_ApiCallVsBareCurlPost)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
