/*
 * Checks the compiled-in schema through its descriptors, without creating a single message. The
 * tests look up files and types by name in the generated pool, then examine packages, imports and
 * field types, and count how many messages carry a request envelope. The import check and the
 * envelope count both walk the same included list of file names, so a file missing from that list
 * escapes both. Nothing is modified, and the tests do not depend on each other.
 */
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;
using google::protobuf::FileOptions;

// Paths relative to the schema root, spelled as the generated code registers them.
const char* const kSchemaFiles[] = {
#include "ProtoFileList.inc"
};

// Loading each file from the generated pool builds it with all its imports, so a
// missing import, a type clash or a doubly registered file fails here.
TEST(SchemaFiles, EveryGeneratedFileLoadsWithItsImports) {
    const DescriptorPool* pool = DescriptorPool::generated_pool();
    // The set gives a quick lookup for the import check below; it also folds repeated names into
    // one.
    const std::set<std::string> listed(std::begin(kSchemaFiles), std::end(kSchemaFiles));
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        const FileDescriptor* file = pool->FindFileByName(name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
        // The trace log needs reflection and the JSON form.
        EXPECT_NE(file->options().optimize_for(), FileOptions::LITE_RUNTIME);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        const std::string& package = file->package();
        EXPECT_TRUE(package.rfind("zezedu.client.", 0) == 0 || package == "logtracer.client.v1")
            << package;
        for (int i = 0; i < file->dependency_count(); ++i) {
            // An import from outside the list fails, so a new schema file has to be listed
            // together with what it imports.
            EXPECT_TRUE(listed.count(file->dependency(i)->name()))
                << "imports " << file->dependency(i)->name();
        }
    }
}

TEST(SchemaFiles, LikeNamedFilesOfBothGenerationsStayApart) {
    const DescriptorPool* pool = DescriptorPool::generated_pool();
    const struct {
        const char* file;
        const char* package;
    } rows[] = {
        {"client/v2/dto/user/model/user_model.proto", "zezedu.client.v2.dto.user.model"},
        {"client/v3beta/dto/user/model/user_model.proto", "zezedu.client.v3beta.dto.user.model"},
        {"client/v2/dto/auth/auth_dto.proto", "zezedu.client.v2.dto.auth"},
        {"client/v3beta/dto/auth/auth_dto.proto", "zezedu.client.v3beta.dto.auth"},
        {"client/v3beta/dto/shared/codes.proto", "zezedu.client.v3beta.dto"},
        {"client/v3beta/dto/shared/enums.proto", "zezedu.client.v3beta.dto.shared"},
        {"client/v2/dto/channel/channel_dto.proto", "zezedu.client.v2.dto.channel"},
    };
    // The package does not always follow the folder: codes.proto lies in shared but declares the
    // package one level up, while its neighbour enums.proto declares shared.
    for (const auto& row : rows) {
        const FileDescriptor* file = pool->FindFileByName(row.file);
        ASSERT_NE(file, nullptr) << row.file;
        EXPECT_EQ(file->package(), row.package) << row.file;
    }
    // This file declares no messages, yet it still has to be registered, since the load test looks
    // it up.
    EXPECT_EQ(pool->FindFileByName("client/v2/dto/channel/channel_dto.proto")->message_type_count(),
              0);
}

// Type references that a bare name would resolve to something else.
TEST(SchemaFiles, AmbiguousReferencesResolveToTheModelTypes) {
    const DescriptorPool* pool = DescriptorPool::generated_pool();
    const struct {
        const char* message;
        const char* field;
        const char* type;
    } rows[] = {
        {"zezedu.client.v2.dto.auth.AuthResponse", "user", "zezedu.client.v2.dto.user.model.User"},
        {"zezedu.client.v2.dto.product.ProductMenuResponse", "group",
         "zezedu.client.v2.dto.group.model.Group"},
        {"zezedu.client.v3beta.dto.auth.LoginResponse", "user",
         "zezedu.client.v3beta.dto.user.model.User"},
        {"zezedu.client.v3beta.dto.message.model.Message", "fromUser",
         "zezedu.client.v3beta.dto.user.model.UserSimple"},
    };
    for (const auto& row : rows) {
        const auto* message = pool->FindMessageTypeByName(row.message);
        ASSERT_NE(message, nullptr) << row.message;
        // Looked up by the name in the schema, which keeps its capitals as in fromUser, not by the
        // lower-case C++ accessor.
        const auto* field = message->FindFieldByName(row.field);
        ASSERT_NE(field, nullptr) << row.field;
        // A scalar field has no message type, so this has to hold before the name is read.
        ASSERT_NE(field->message_type(), nullptr);
        EXPECT_EQ(field->message_type()->full_name(), row.type) << row.message;
    }
}

// Adds to the caller's counters and does not reset them, so one pair can gather totals over many
// files.
void CountEnvelopes(const google::protobuf::Descriptor* type, int& v2Requests, int& v3Requests) {
    const auto* base = type->FindFieldByNumber(1);
    // Number, name and type are all tested, because field 1 is often something else, such as a
    // plain id, for which message_type() is null.
    if (base != nullptr && base->name() == "base" && base->message_type() != nullptr) {
        const std::string& name = base->message_type()->full_name();
        // The comparison counts as 0 or 1, so a base of another type raises neither counter.
        v2Requests += name == "zezedu.client.v2.dto.APIRequest";
        v3Requests += name == "zezedu.client.v3beta.dto.shared.APIRequest";
    }
    // Map entry types are visited too but do not count, as their field 1 is named key.
    for (int i = 0; i < type->nested_type_count(); ++i) {
        CountEnvelopes(type->nested_type(i), v2Requests, v3Requests);
    }
}

// Every HTTP request of the service carries its generation's envelope as field
// 1 `base`; counted over the whole schema.
TEST(SchemaFiles, EveryRequestCarriesItsGenerationsEnvelope) {
    // Checked on the raw array, so a name listed twice would change this number although the set
    // above hides it.
    ASSERT_EQ(std::size(kSchemaFiles), 51u);
    int v2Requests = 0;
    int v3Requests = 0;
    for (const char* name : kSchemaFiles) {
        const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName(name);
        ASSERT_NE(file, nullptr) << name;
        for (int i = 0; i < file->message_type_count(); ++i) {
            CountEnvelopes(file->message_type(i), v2Requests, v3Requests);
        }
    }
    // Fixed totals catch a request that lost its base as well as one that was added, so a schema
    // change that adds or removes requests has to update them.
    EXPECT_EQ(v2Requests, 60);
    EXPECT_EQ(v3Requests, 41);
}

}  // namespace
