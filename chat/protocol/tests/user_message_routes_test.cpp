/*
 * Checks the route table, which ties request messages to a reply type, a generation and a path,
 * against the descriptors that the generated protobuf code registers at start-up. One test goes
 * from the table's rows to the message types and another from the message types back to the rows,
 * so a gap on either side shows. The remaining tests cover the lookup by path and the joining of
 * address, base and path into a URL. The tests share no state and can run in any order.
 */
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "chat/protocol/routes/UserMessageRoutes.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/message/message_dto.pb.h"
#include "client/v3beta/dto/message/session_dto.pb.h"
#include "client/v3beta/dto/search/search.pb.h"
#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"
#include "client/v3beta/dto/user/user_dto.pb.h"

namespace {

using vorn::chat::UserMessageRoutes;
using G = UserMessageRoutes::Generation;
namespace pb = google::protobuf;

// Gives the default instance of a message type found by its full name, or null when the pool has
// no such type. The factory owns the instance, so callers don't delete it; they use it for its
// descriptor and to make new messages with New().
const pb::Message* Prototype(std::string_view fullName) {
    const pb::Descriptor* d =
        pb::DescriptorPool::generated_pool()->FindMessageTypeByName(std::string(fullName));
    return d ? pb::MessageFactory::generated_factory()->GetPrototype(d) : nullptr;
}

// Every request of a route carries its own generation's envelope in field 1, and every reply
// decodes from an empty or absent `data` to its defaults.
TEST(UserMessageRoutes, RequestsAndRepliesMatchTheSchema) {
    for (const auto& route : UserMessageRoutes::All()) {
        // Adds the row's request name to every failure below, as the assertions themselves don't
        // say which row they were on.
        SCOPED_TRACE(std::string(route.request));
        const pb::Message* request = Prototype(route.request);
        const pb::Message* reply = Prototype(route.reply);
        ASSERT_NE(request, nullptr);
        ASSERT_NE(reply, nullptr);

        // Found by number, not by name, so a message whose `base` has moved to another number
        // fails here.
        const pb::FieldDescriptor* base = request->GetDescriptor()->FindFieldByNumber(1);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->name(), "base");
        // Stops the test on a scalar field: message_type() is null for one, and the next check
        // dereferences it.
        ASSERT_EQ(base->type(), pb::FieldDescriptor::TYPE_MESSAGE);
        EXPECT_EQ(base->message_type()->full_name(),
                  route.generation == G::V2 ? "zezedu.client.v2.dto.APIRequest"
                                            : "zezedu.client.v3beta.dto.shared.APIRequest");
        // A reply is never a request: it carries no envelope of its own.
        const pb::FieldDescriptor* replyFirst = reply->GetDescriptor()->FindFieldByNumber(1);
        // A reply may use number 1 for a field of its own or not at all; what rules it out is the
        // name `base`.
        EXPECT_TRUE(replyFirst == nullptr || replyFirst->name() != "base");

        // New() makes an empty, writable message of the reply's type, owned here. Zero bytes are a
        // valid encoding of a message without required fields, and the size of 0 afterwards shows
        // that no field was set.
        std::unique_ptr<pb::Message> decoded(reply->New());
        ASSERT_TRUE(decoded->ParseFromString(""));
        EXPECT_EQ(decoded->ByteSizeLong(), 0u);
    }
}

// Every request message of the files the table covers has a row, so no request is left
// without a reply type.
TEST(UserMessageRoutes, CoversEveryRequestOfItsFiles) {
    // The names must match the registered ones exactly, folder included; a file that was moved or
    // isn't linked in fails the ASSERT below.
    const char* files[] = {
        "client/v2/dto/user/user_dto.proto",
        "client/v2/dto/message/message_dto.proto",
        "client/v2/dto/relationship/relationship_dto.proto",
        "client/v3beta/dto/user/user_dto.proto",
        "client/v3beta/dto/message/session_dto.proto",
        "client/v3beta/dto/message/message_dto.proto",
        "client/v3beta/dto/sentiment/sentiment_dto.proto",
        "client/v3beta/dto/search/search.proto",
    };
    // Counted for the check after the loop, which catches the opposite mistake. With 10 requests
    // and 11 rows every lookup succeeds, yet the sizes differ, so a doubled row or one from
    // another file is found.
    size_t requests = 0;
    for (const char* name : files) {
        const pb::FileDescriptor* file = pb::DescriptorPool::generated_pool()->FindFileByName(name);
        ASSERT_NE(file, nullptr) << name;
        // Goes through the top-level messages; nested ones are not visited.
        for (int i = 0; i < file->message_type_count(); ++i) {
            const pb::Descriptor* m = file->message_type(i);
            const pb::FieldDescriptor* first = m->FindFieldByNumber(1);
            // A message counts as a request when its field 1 is called `base` and has the type
            // APIRequest. The short type name is compared, so the envelopes of both generations
            // match. The null test comes before name() because a scalar field has no message type.
            if (first == nullptr || first->name() != "base" || first->message_type() == nullptr ||
                first->message_type()->name() != "APIRequest") {
                continue;
            }
            ++requests;
            EXPECT_NE(UserMessageRoutes::Find(m->full_name()), nullptr) << m->full_name();
        }
    }
    EXPECT_EQ(requests, UserMessageRoutes::All().size());
}

TEST(UserMessageRoutes, PathsAreUniquePerGeneration) {
    // The generation is part of the key, since the same path text may appear once in each of them.
    std::set<std::pair<G, std::string_view>> seen;
    for (const auto& route : UserMessageRoutes::All()) {
        // Rows without a path are left out: several may have an empty one, and it can't be looked
        // up.
        if (route.path.empty()) {
            continue;
        }
        EXPECT_EQ(route.path.front(), '/') << route.path;
        EXPECT_TRUE(seen.insert({route.generation, route.path}).second) << route.path;
        // Compares addresses, so the lookup has to return the table's own row and not an equal
        // copy of it.
        EXPECT_EQ(UserMessageRoutes::FindByPath(route.generation, route.path), &route);
    }
}

TEST(UserMessageRoutes, UrlsJoinAddressBaseAndPath) {
    const std::string address = "http://127.0.0.1:8080";
    struct Case {
        const UserMessageRoutes::Route* route;
        const char* url;
    };
    // The session list URL, for example, is the address, then /spi/v2 for the generation, then
    // /message/session/list from the row.
    const Case cases[] = {
        {UserMessageRoutes::For<zezedu::client::v2::dto::user::UserIdFindRequest>(),
         "http://127.0.0.1:8080/spi/v2/user/uid"},
        {UserMessageRoutes::For<zezedu::client::v2::dto::message::UserSessionListRequest>(),
         "http://127.0.0.1:8080/spi/v2/message/session/list"},
        {UserMessageRoutes::For<zezedu::client::v2::dto::relationship::RSRefreshRequest>(),
         "http://127.0.0.1:8080/spi/v2/rs/refresh"},
        {UserMessageRoutes::For<zezedu::client::v3beta::dto::user::ListUserStatusRequest>(),
         "http://127.0.0.1:8080/spi/v3beta/user/status/list"},
        {UserMessageRoutes::For<zezedu::client::v3beta::dto::message::SessionSortRequest>(),
         "http://127.0.0.1:8080/spi/v3beta/message/session/sort"},
        {UserMessageRoutes::For<
             zezedu::client::v3beta::dto::sentiment::AccuseToVornSentimentRequest>(),
         "http://127.0.0.1:8080/spi/v3beta/sentiment/accuse/vorn"},
        // No path in the system: nothing to post to.
        {UserMessageRoutes::For<zezedu::client::v3beta::dto::message::SessionDeleteRequest>(), ""},
        {UserMessageRoutes::For<zezedu::client::v2::dto::user::UserSettingsUpdateRequest>(), ""},
    };
    for (const Case& c : cases) {
        // A request type without a row gives null, so this stands before the dereference.
        ASSERT_NE(c.route, nullptr) << c.url;
        EXPECT_EQ(UserMessageRoutes::Url(address, *c.route), c.url);
    }
    // The address is taken as given: a trailing slash gives a double slash, as the endpoint tables
    // do.
    EXPECT_EQ(UserMessageRoutes::Url("http://h/", *cases[0].route), "http://h//spi/v2/user/uid");

    // The same path text names different requests in the two generations.
    EXPECT_EQ(UserMessageRoutes::FindByPath(G::V2, "/message/send")->request,
              "zezedu.client.v2.dto.message.MessageSendRequest");
    EXPECT_EQ(UserMessageRoutes::FindByPath(G::V3beta, "/message/send")->request,
              "zezedu.client.v3beta.dto.message.MessageSendRequest");
    // This path belongs to the v3beta table; a lookup must not fall back from one generation to
    // the other.
    EXPECT_EQ(UserMessageRoutes::FindByPath(G::V2, "/message/session/sort"), nullptr);
    // Rows without a path hold an empty one, and searching for an empty path must not return the
    // first of them.
    EXPECT_EQ(UserMessageRoutes::FindByPath(G::V2, ""), nullptr);
    // The envelope is a message of the schema but not a request, so it has no row.
    EXPECT_EQ(UserMessageRoutes::Find("zezedu.client.v2.dto.APIRequest"), nullptr);
}

}  // namespace
