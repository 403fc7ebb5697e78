#pragma once

// Byte helpers shared by the relationship, search and group schema tests.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace vorn::chat::social_test {

// "0A 01 61" -> the three bytes; spaces are ignored.
inline std::string Bytes(std::string_view hex) {
    std::string out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ') continue;
        const int v =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Field-wise equality, unknown fields included.
inline bool Same(const google::protobuf::Message& a, const google::protobuf::Message& b) {
    return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

inline std::string Json(const google::protobuf::Message& m) {
    std::string out;
    (void)google::protobuf::util::MessageToJsonString(m, &out);
    return out;
}

using MakeMessage = std::function<std::unique_ptr<google::protobuf::Message>()>;

template <typename T>
MakeMessage Make(std::function<void(T&)> fill) {
    return [fill] {
        auto m = std::make_unique<T>();
        fill(*m);
        return std::unique_ptr<google::protobuf::Message>(std::move(m));
    };
}

// One golden row: the message must serialise to `hex` and `hex` must parse back to it.
// `alsoParses`, when set, is another encoding (a map entry with a default key or value left
// out, an unpacked list, ...) that must parse to the same message.
struct GoldenRow {
    const char* name;
    MakeMessage make;
    const char* hex;
    const char* alsoParses = nullptr;
};

// Names the row in test output instead of dumping its bytes.
inline void PrintTo(const GoldenRow& row, std::ostream* os) {
    *os << row.name;
}

// Sets every field of a message (recursively, depth-limited) to a non-default value, one
// element per list and map, so that every field number of a record is on the wire.
inline void FillAll(google::protobuf::Message& m, int depth = 0) {
    using google::protobuf::FieldDescriptor;
    const auto* d = m.GetDescriptor();
    const auto* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        if (f->is_map()) {
            auto* entry = r->AddMessage(&m, f);
            FillAll(*entry, depth + 1);
            continue;
        }
        if (f->is_repeated()) {
            switch (f->cpp_type()) {
                case FieldDescriptor::CPPTYPE_STRING:
                    r->AddString(&m, f, std::string(f->name()));
                    break;
                case FieldDescriptor::CPPTYPE_INT32:
                    r->AddInt32(&m, f, -3);
                    break;
                case FieldDescriptor::CPPTYPE_INT64:
                    r->AddInt64(&m, f, 1234567890123);
                    break;
                case FieldDescriptor::CPPTYPE_FLOAT:
                    r->AddFloat(&m, f, 1.5f);
                    break;
                case FieldDescriptor::CPPTYPE_MESSAGE:
                    if (depth < 3) FillAll(*r->AddMessage(&m, f), depth + 1);
                    break;
                default:
                    break;
            }
            continue;
        }
        switch (f->cpp_type()) {
            case FieldDescriptor::CPPTYPE_STRING:
                r->SetString(&m, f, std::string(f->name()) + "-v");
                break;
            case FieldDescriptor::CPPTYPE_INT32:
                r->SetInt32(&m, f, -2);
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                r->SetInt64(&m, f, 7);
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                r->SetBool(&m, f, true);
                break;
            case FieldDescriptor::CPPTYPE_FLOAT:
                r->SetFloat(&m, f, 2.5f);
                break;
            case FieldDescriptor::CPPTYPE_ENUM:
                r->SetEnumValue(&m, f, 3);
                break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                if (depth < 3) FillAll(*r->MutableMessage(&m, f), depth + 1);
                break;
            default:
                break;
        }
    }
}

// Our bytes are the row's bytes, they parse back to the same message, and so do the row's
// other accepted bytes (a form another writer may send).
inline void ExpectGoldenRow(const GoldenRow& row) {
    auto expected = row.make();
    EXPECT_EQ(Hex(expected->SerializeAsString()), Hex(Bytes(row.hex)));

    std::unique_ptr<google::protobuf::Message> parsed(expected->New());
    ASSERT_TRUE(parsed->ParseFromString(Bytes(row.hex)));
    EXPECT_TRUE(Same(*parsed, *expected)) << parsed->DebugString();

    if (row.alsoParses) {
        std::unique_ptr<google::protobuf::Message> other(expected->New());
        ASSERT_TRUE(other->ParseFromString(Bytes(row.alsoParses)));
        EXPECT_TRUE(Same(*other, *expected)) << other->DebugString();
    }
}

// A v2 reader takes a newer event as its own: the same bytes come back, and each record field
// keeps the newer record's extra map (field 8) as its one unknown field.
inline void ExpectV2ReaderKeepsV3Event(google::protobuf::Message& v3,
                                       google::protobuf::Message& v2) {
    SCOPED_TRACE(v3.GetDescriptor()->full_name());
    FillAll(v3);
    const std::string bytes = v3.SerializeAsString();
    ASSERT_TRUE(v2.ParseFromString(bytes));
    EXPECT_EQ(Hex(v2.SerializeAsString()), Hex(bytes));
    const auto* d2 = v2.GetDescriptor();
    for (int i = 0; i < d2->field_count(); ++i) {
        const auto* f = d2->field(i);
        if (f->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) continue;
        const auto& record = v2.GetReflection()->GetMessage(v2, f);
        const auto& unknown = record.GetReflection()->GetUnknownFields(record);
        ASSERT_EQ(unknown.field_count(), 1) << f->name();
        EXPECT_EQ(unknown.field(0).number(), 8);
    }
    std::unique_ptr<google::protobuf::Message> back(v3.New());
    ASSERT_TRUE(back->ParseFromString(v2.SerializeAsString()));
    EXPECT_TRUE(Same(*back, v3));
}

}  // namespace vorn::chat::social_test
