/*
 * Prints a protobuf message as JSON for the log with its credential texts masked. ToJson first
 * searches the message through reflection; if no secret is set it prints the message as it is,
 * otherwise it masks a copy and prints that. The search and the masking walk the message in the
 * same way and must keep the same rules, because a secret the search doesn't see never gets to the
 * masking.
 */
#include "chat/protocol/text/ProtoText.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <array>
#include <memory>
#include <vector>

namespace vorn::chat {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Names are compared whole and with case, as declared in the schema. A new credential field is
// masked once its name stands here and the array size is raised to match.
constexpr std::array<std::string_view, 6> kSecretFields = {"token", "authCode", "customToken",
                                                           "sign",  "actToken", "apiToken"};

// CPPTYPE_STRING covers both string and bytes fields. The type test also keeps SetString, which
// accepts no other type, away from the rest.
bool IsSecretString(const FieldDescriptor* field) {
    return field->cpp_type() == FieldDescriptor::CPPTYPE_STRING &&
           ProtoText::IsSecretField(field->name());
}

// A map entry prints as a member named by its key ({"extra":{"token":...}}), so a text value
// under a secret key is as secret as a field of that name.
bool IsSecretEntry(const Message& entry) {
    const auto* descriptor = entry.GetDescriptor();
    // map_key() and map_value() have a meaning on map entry types alone, so other messages leave
    // here.
    if (!descriptor->options().map_entry()) return false;
    const FieldDescriptor* key = descriptor->map_key();
    const FieldDescriptor* value = descriptor->map_value();
    // Reading the key and later writing the mask both need text fields; reflection aborts on a
    // type mismatch.
    if (key->cpp_type() != FieldDescriptor::CPPTYPE_STRING ||
        value->cpp_type() != FieldDescriptor::CPPTYPE_STRING)
        return false;
    return ProtoText::IsSecretField(entry.GetReflection()->GetString(entry, key));
}

// Map fields are walked as their entry records, so secrets inside message
// values of a map are found too.
bool ContainsSecret(const Message& message) {
    // An entry's own fields are called `key` and `value`, so the name check in the loop would miss
    // it; the text of the key has to be looked at first.
    if (IsSecretEntry(message)) return true;
    const Reflection* reflection = message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    // Lists the fields that are set. An empty token in a proto3 field without presence is not
    // listed, so it causes no copy.
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        if (IsSecretString(field)) {
            return true;
        }
        if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
            continue;
        }
        // A map field counts as repeated too, its elements being the entry messages.
        if (field->is_repeated()) {
            const int count = reflection->FieldSize(message, field);
            for (int i = 0; i < count; ++i) {
                if (ContainsSecret(reflection->GetRepeatedMessage(message, field, i))) {
                    return true;
                }
            }
        } else if (ContainsSecret(reflection->GetMessage(message, field))) {
            return true;
        }
    }
    return false;
}

void MaskSecrets(Message& message) {
    const Reflection* reflection = message.GetReflection();
    const std::string mask(ProtoText::kMask);
    // With a text key and a text value there is nothing further to walk into, so the entry is
    // finished here.
    if (IsSecretEntry(message)) {
        reflection->SetString(&message, message.GetDescriptor()->map_value(), mask);
        return;
    }
    std::vector<const FieldDescriptor*> fields;
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        if (IsSecretString(field)) {
            if (field->is_repeated()) {
                const int count = reflection->FieldSize(message, field);
                for (int i = 0; i < count; ++i) {
                    // Elements are replaced one by one, so the log still shows how many there
                    // were, but neither their text nor their length.
                    reflection->SetRepeatedString(&message, field, i, mask);
                }
            } else {
                reflection->SetString(&message, field, mask);
            }
            continue;
        }
        if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
            continue;
        }
        if (field->is_repeated()) {
            const int count = reflection->FieldSize(message, field);
            for (int i = 0; i < count; ++i) {
                MaskSecrets(*reflection->MutableRepeatedMessage(&message, field, i));
            }
        } else {
            MaskSecrets(*reflection->MutableMessage(&message, field));
        }
    }
}

std::string PrintJson(const Message& message) {
    google::protobuf::util::JsonPrintOptions options;
    // Without this the printer would turn a name such as user_id into userId, and the log would no
    // longer match the schema.
    options.preserve_proto_field_names = true;
    options.always_print_primitive_fields = false;
    std::string out;
    // Printing can fail, for instance on an Any whose type can't be resolved. The log line then
    // carries the reason in place of the message.
    const auto status = google::protobuf::util::MessageToJsonString(message, &out, options);
    if (!status.ok()) {
        std::string reason(status.message());
        // A quote or backslash in the reason would break the JSON string around it: bad "x"
        // becomes bad 'x'.
        for (char& c : reason) {
            if (c == '"' || c == '\\') {
                c = '\'';
            }
        }
        return "{\"printError\":\"" + reason + "\"}";
    }
    return out;
}

}  // namespace

bool ProtoText::IsSecretField(std::string_view fieldName) {
    for (std::string_view secret : kSecretFields) {
        if (fieldName == secret) {
            return true;
        }
    }
    return false;
}

std::string ProtoText::ToJson(const Message& message) {
    if (!ContainsSecret(message)) {
        return PrintJson(message);
    }
    // Mask a copy: the caller's message may still be sent.
    std::unique_ptr<Message> copy(message.New());
    // New() made an empty message of the same dynamic type, which is what CopyFrom needs.
    copy->CopyFrom(message);
    MaskSecrets(*copy);
    return PrintJson(*copy);
}

}  // namespace vorn::chat
