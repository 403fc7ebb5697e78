#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/chatclient/ChatClientRecord.h"

namespace vorn::tools {
namespace {

namespace fs = std::filesystem;

TEST(ChatClientRecordTest, KeepsTheFirstSignInAndTheReadConversationsAcrossRuns) {
    const fs::path dir =
        fs::temp_directory_path() / ("vorn-chat-record-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "record.json").string();

    ChatClientRecord first(path);
    ASSERT_TRUE(first.Load());  // no file yet: a first run
    EXPECT_FALSE(first.firstSignIn());
    ASSERT_TRUE(first.SetFirstSignIn(1700000000123));
    ASSERT_TRUE(first.AddRead("0:u1"));
    ASSERT_TRUE(first.AddRead("1:\xff"));  // not UTF-8, as a service may send it

    ChatClientRecord again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.firstSignIn(), 1700000000123);
    EXPECT_TRUE(again.HasRead("0:u1"));
    EXPECT_FALSE(again.HasRead("0:u2"));

    // A file that is not a record fails, counts as missing, and is replaced whole later.
    for (const char* text : {"", "{not json", "[1]", "{\"firstSignIn\":\"soon\"}"}) {
        std::ofstream(path, std::ios::trunc) << text;
        ChatClientRecord spoiled(path);
        auto loaded = spoiled.Load();
        EXPECT_FALSE(loaded) << text;
        EXPECT_FALSE(spoiled.firstSignIn()) << text;
        EXPECT_FALSE(spoiled.HasRead("0:u1")) << text;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn::tools
