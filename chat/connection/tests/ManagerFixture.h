/*
 * Starts the connection service for a manager test and gives it short ways to call a manager, wait
 * for the callback and look at what chatd received. A test hands an Answers callback to a manager,
 * pumps with Await until the answer is in, then reads its values by position. SetUp has to succeed
 * first, because the manager accessors dereference what it fetched. The request helpers read
 * chatd's own record, so they show what arrived there.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkChatUserMrg.h"
#include "chat/connection/service/CsdkChatConnManagers.h"
#include "chat/connection/tests/ConnectionFixture.h"
#include "client/v2/dto/protocol.pb.h"

namespace vorn::chat::testing {

// Every answer a callback got, with the thread it came on.
template <class... Args>
class Answers {
public:
    using Values = std::tuple<std::decay_t<Args>...>;
    struct Answer {
        Values values;
        std::thread::id thread;
    };

    // The callback shares ownership of the store, so an answer that comes after this object is
    // gone still has somewhere to go. The thread id is taken inside the call, which makes it the
    // answering thread.
    auto Callback() const {
        return [received = received_](Args... args) {
            received->Add(Answer{Values{std::move(args)...}, std::this_thread::get_id()});
        };
    }
    size_t Count() const { return received_->Count(); }
    std::vector<Answer> All() const { return received_->All(); }
    // With no answer yet this gives a value-initialised Answer: its code is the enum's zero and
    // its pointers are null. Check Await or Count before relying on it.
    Answer Last() const {
        auto all = received_->All();
        return all.empty() ? Answer{} : all.back();
    }
    template <size_t I>
    auto Get() const {
        return std::get<I>(Last().values);
    }

private:
    std::shared_ptr<Received<Answer>> received_ = std::make_shared<Received<Answer>>();
};

using LoginAnswers = Answers<CsdkChatCode, std::string, std::shared_ptr<CsdkChatUserProfile>>;

// The connection service started against chatd, its managers, and the signed-in role.
struct ManagerFixture : ConnectionFixture {
    static constexpr const char* kServer = "s1";
    static constexpr const char* kRole = "r1";

    std::shared_ptr<const CsdkChatConnManagers> managers;

    void SetUp() override {
        ConnectionFixture::SetUp();
        // A fatal failure here or below keeps gtest from running the test body, which would
        // dereference a null managers.
        ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
        managers = Service()->Managers();
        ASSERT_TRUE(managers);
    }

    CsdkChatConnAuthMrg& Auth() { return *managers->csdkChatConnAuthMrg; }
    CsdkChatUserMrg& Users() { return *managers->csdkChatUserMrg; }

    // Pumps until the callback was called, then a few frames more: a second answer shows.
    template <class A>
    bool Await(const A& answers, size_t count = 1) {
        const bool done = Pump([&] { return answers.Count() >= count; });
        Settle();
        // True means the count was reached, not that it was exact; compare Count afterwards where
        // a surplus answer matters.
        return done;
    }

    // Signs the role in through the authentication manager.
    std::shared_ptr<CsdkChatUserProfile> SignIn(const std::string& serverId = kServer,
                                                const std::string& roleId = kRole,
                                                const std::string& roleName = {}) {
        // Login gets a pointer to this local, which stays in place while Await pumps.
        CsdkChatConnAuthArgs args(serverId, roleId);
        args.SetRoleName(roleName);
        LoginAnswers answers;
        Auth().Login(&args, answers.Callback());
        EXPECT_TRUE(Await(answers));
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SUCCEED) << answers.Get<1>();
        return answers.Get<2>();
    }

    // A user of the service, signed in elsewhere.
    chatd::ChatdUser OtherUser(const std::string& serverId, const std::string& roleId,
                               const std::string& roleName = {}) {
        chatd::ChatdRoleLogin login;
        login.serverId = serverId;
        login.roleId = roleId;
        // Without a name, role "r2" is called "name of r2".
        login.roleName = roleName.empty() ? "name of " + roleId : roleName;
        return chatd->state().LoginRole(login).first;
    }

    // The requests the service received on a path, decoded.
    template <class Req>
    std::vector<Req> Posted(const std::string& path) {
        std::vector<Req> requests;
        for (const auto& record : chatd->http().Requests()) {
            if (record.path != path) continue;
            Req request;
            // A body that does not parse fails the test but still adds an element, so the size
            // matches the number of requests.
            EXPECT_TRUE(request.ParseFromString(record.body));
            requests.push_back(std::move(request));
        }
        return requests;
    }
    size_t RequestCount(const std::string& path) {
        size_t count = 0;
        for (const auto& record : chatd->http().Requests()) count += record.path == path;
        return count;
    }
    static std::string V2(const std::string& path) { return "/spi/v2" + path; }
    static std::string V3(const std::string& path) { return "/spi/v3beta" + path; }
};

}  // namespace vorn::chat::testing
