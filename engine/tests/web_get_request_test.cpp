/*
 * Runs web requests end to end against a content host started on a temporary directory. The
 * fixture writes two files, starts the host and gives the requests one shared HttpClient; Fetch
 * sends a request and runs the engine until it is done. The first test covers how status codes,
 * redirects and file addresses map to results, the second that a stalled request leaves no pending
 * transfer once dropped or disposed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/net/WebGetRequest.h"
#include "tools/contenthost/ContentHost.h"

using namespace vorn;
using namespace vorn::engine;
namespace fs = std::filesystem;

namespace {

struct WebGetRequestTest : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vorn-get-" + std::to_string(::getpid()));
    std::unique_ptr<tools::ContentHost> host;
    std::shared_ptr<HttpClient> client = std::make_shared<HttpClient>();
    Engine engine{std::make_shared<ManualClock>()};

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "hello.txt") << "hello";
        std::ofstream(dir / "stall.bin") << std::string(1000, 's');
        host = std::make_unique<tools::ContentHost>(dir.string());
        ASSERT_TRUE(host->Start());
    }
    void TearDown() override {
        // The host goes first, as it was given the directory removed next.
        host.reset();
        fs::remove_all(dir);
    }
    std::shared_ptr<WebGetRequest> Fetch(const std::string& url) {
        auto request = WebGetRequest::Get(url, client)->SendWebRequest();
        EXPECT_TRUE(engine.RunUntil([&] { return request->isDone(); }, 20));
        return request;
    }
};

}  // namespace

TEST_F(WebGetRequestTest, OnlyTwoHundredsSucceedAndOnlyHttpIsFollowed) {
    auto ok = Fetch(host->baseUrl() + "/hello.txt?t=1");
    EXPECT_EQ(ok->result(), WebRequestResult::Success);
    EXPECT_EQ(ok->text(), "hello");
    EXPECT_EQ(ok->downloadedBytes(), 5u);

    auto missing = Fetch(host->baseUrl() + "/none.txt");
    EXPECT_EQ(missing->result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(missing->responseCode(), 404);

    // One 500 is scripted, so a silent retry would fetch the file and report Success; the expected
    // error shows that none is made.
    host->FailTimes("/hello.txt", 1, 500);
    EXPECT_EQ(Fetch(host->baseUrl() + "/hello.txt")->result(), WebRequestResult::ProtocolError);

    host->Redirect("/moved", host->baseUrl() + "/hello.txt");
    EXPECT_EQ(Fetch(host->baseUrl() + "/moved")->text(), "hello");
    host->Redirect("/to-file", "file:///etc/hostname");
    EXPECT_EQ(Fetch(host->baseUrl() + "/to-file")->result(), WebRequestResult::ConnectionError);

    // Fetch is not used here: the request must be done when SendWebRequest returns, without the
    // engine running.
    auto refused = WebGetRequest::Get("file:///etc/hostname", client)->SendWebRequest();
    EXPECT_TRUE(refused->isDone());
    EXPECT_EQ(refused->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(host->Hits("/none.txt"), 1);
}

TEST_F(WebGetRequestTest, AnAbandonedRequestReleasesItsTransfer) {
    host->Stall("/stall.bin", 10);
    {
        // This is the test's only reference to the request, so leaving the block abandons it in
        // mid-transfer.
        auto request = WebGetRequest::Get(host->baseUrl() + "/stall.bin", client)->SendWebRequest();
        ASSERT_TRUE(host->WaitForStalled(1));
    }
    // The abort completes the transfer; nothing is left for the client to carry.
    EXPECT_TRUE(engine.RunUntil([&] { return client->PendingCount() == 0; }, 20));

    auto disposed = WebGetRequest::Get(host->baseUrl() + "/stall.bin", client)->SendWebRequest();
    ASSERT_TRUE(host->WaitForStalled(2));
    disposed->Dispose();
    EXPECT_TRUE(disposed->isDone());
    EXPECT_EQ(disposed->error(), "aborted");
    EXPECT_TRUE(engine.RunUntil([&] { return client->PendingCount() == 0; }, 20));
    host->ReleaseStalls();
}
