// A game that drives the SDK in its call order and then quits, with or without disposing the
// facade, exits cleanly: the static clean-up after main finds nothing freed. Each order runs
// in a child process: a program made of this file alone (so that no other test decides the
// order of the static clean-up), whose one test follows the order; the parent reads its exit
// status and its sanitizer output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "chat/sdk/facade/CsdkCompatV2.h"
#include "chat/sdk/holder/CsdkUserHolder.h"
#include "chat/sdk/modules/CsdkUser.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "tools/chatd/Chatd.h"

extern char** environ;

using namespace vorn;
using namespace vorn::chat;

namespace {

constexpr const char* kOrderVariable = "VORN_SDK_EXIT_ORDER";

#ifndef VORN_SDK_EXIT_HOST
constexpr double kStepSeconds = 30;

struct Heard {
    bool done = false;
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
};

// The game's calls in order, up to the step the order names; the process then returns from
// main without any clean-up of its own.
void FollowOrder(const std::string& order) {
    engine::PlayerPreferences::OpenInMemory();
    engine::Engine engine;
    chatd::Chatd service;
    ASSERT_TRUE(service.Start().ok());
    auto compat = CsdkCompatV2::Instance();
    compat->LifecycleKickOff(
        CsdkChat::CsdkChatSystemKickOff([](const CsdkChatCode&, const std::string&) {}));
    compat->ClientInitWatcherAdd(
        CsdkClientDelegateProxy::ClientInitStatus([](const CsdkChatInitStatus&) {}));
    CsdkChatInitArgs args;
    args.ProductId = service.state().product().id;
    args.ProductKey = service.state().product().key;
    args.HttpHost = service.HttpUrl();
    auto init = std::make_shared<Heard>();
    compat->Init(args, CsdkChat::OnInit([init](const CsdkChatCode& c, const std::string&) {
                     *init = {true, c};
                 }));
    ASSERT_TRUE(engine.RunUntil([&] { return init->done; }, kStepSeconds));
    ASSERT_EQ(init->code, CsdkChatCode::CODE_SUCCEED);
    if (order == "init") return;
    if (order == "session") {
        auto signUp = std::make_shared<Heard>();
        compat->User()->SignUp(CsdkUserLoginReq("s1", "r1"),
                               CsdkUserDelegateProxy::OnCsdkSignUp(
                                   [signUp](const CsdkChatCode& c, const std::string&) {
                                       *signUp = {true, c};
                                   }));
        ASSERT_TRUE(engine.RunUntil([&] { return signUp->done; }, kStepSeconds));
        ASSERT_EQ(signUp->code, CsdkChatCode::CODE_SUCCEED);
        ASSERT_TRUE(engine.RunUntil(
            [] {
                return CsdkChat::Instance()->UserHolder()->UserStatus() ==
                       CsdkChatUserStatus::Online;
            },
            kStepSeconds));
        auto signOut = std::make_shared<Heard>();
        compat->User()->SignOut([signOut](CsdkChatCode c, const std::string&) {
            *signOut = {true, c};
        });
        ASSERT_TRUE(engine.RunUntil([&] { return signOut->done; }, kStepSeconds));
        auto uninit = std::make_shared<Heard>();
        compat->Uninit(CsdkChat::OnUninit([uninit](const CsdkChatCode& c, const std::string&) {
            *uninit = {true, c};
        }));
        ASSERT_TRUE(engine.RunUntil([&] { return uninit->done; }, kStepSeconds));
    }
    compat->OnLifecycleApplicationQuit();
    if (order == "session") compat->OnLifecycleDestroy();
    engine.RunFrames(2);
    service.Stop();
}
#else
namespace fs = std::filesystem;

// Runs the child program with the order: its exit status and its output.
std::pair<int, std::string> RunChild(const std::string& order) {
    const fs::path outPath = fs::temp_directory_path() /
                             ("vorn-sdk-exit-" + order + "-" + std::to_string(::getpid()) + ".txt");
    std::vector<std::string> args = {VORN_SDK_EXIT_HOST};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(std::string(kOrderVariable) + "=", 0) != 0) env.push_back(*e);
    env.push_back(std::string(kOrderVariable) + "=" + order);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, std::string("could not start ") + VORN_SDK_EXIT_HOST};
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(outPath);
    std::stringstream output;
    output << in.rdbuf();
    fs::remove(outPath);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.str()};
}
#endif

}  // namespace

#ifndef VORN_SDK_EXIT_HOST
// The child program's one test, with the order in the environment.
TEST(SdkExitOrderChild, FollowsTheGivenOrderAndReturnsFromMain) {
    const char* order = std::getenv(kOrderVariable);
    ASSERT_NE(order, nullptr);
    FollowOrder(order);
}
#else
TEST(SdkExitOrderTest, AHostThatQuitsWithoutDisposingExitsCleanly) {
    for (const std::string order : {"init", "quit", "session"}) {
        const auto [status, output] = RunChild(order);
        EXPECT_EQ(status, 0) << order << "\n" << output;
        for (const char* report : {"Sanitizer", "runtime error"})
            EXPECT_EQ(output.find(report), std::string::npos) << order << "\n" << output;
    }
}
#endif
