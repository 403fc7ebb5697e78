/*
 * Keeps a role's first sign-in time and read marks in memory and mirrors them to one JSON object
 * on disk. Load replaces both members from the file, while the setters change memory first and
 * then have Save write the whole state again. Load therefore has to run before a setter, or the
 * next Save replaces the older file with only what this run knows.
 */
#include "tools/chatclient/ChatClientRecord.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace vorn::tools {
namespace {

constexpr int kRecordError = -99;
constexpr const char* kFirstSignIn = "firstSignIn";
constexpr const char* kRead = "read";

}  // namespace

Result<void> ChatClientRecord::Load() {
    firstSignIn_.reset();
    read_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!std::filesystem::exists(path_, ec)) return Ok();
        return Result<void>::Fail(kRecordError, "cannot open " + path_);
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken JSON gives a discarded value, which is no object, so it
    // fails below just like a file without an integer firstSignIn.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    const auto first = json.is_object() ? json.find(kFirstSignIn) : json.end();
    if (first == json.end() || !first->is_number_integer())
        return Result<void>::Fail(kRecordError, path_ + " is not a record of the chat client");
    firstSignIn_ = first->get<int64_t>();
    // The list may be absent, and entries that are not strings are skipped; neither fails the
    // load.
    if (const auto read = json.find(kRead); read != json.end() && read->is_array())
        for (const auto& mark : *read)
            if (mark.is_string()) read_.insert(mark.get<std::string>());
    return Ok();
}

Result<void> ChatClientRecord::SetFirstSignIn(int64_t serverMs) {
    firstSignIn_ = serverMs;
    return Save();
}

Result<void> ChatClientRecord::AddRead(const std::string& mark) {
    if (!read_.insert(mark).second) return Ok();
    return Save();
}

Result<void> ChatClientRecord::Save() const {
    nlohmann::json json;
    // Load refuses a file without this key, so SetFirstSignIn has to come before the first
    // AddRead.
    if (firstSignIn_) json[kFirstSignIn] = *firstSignIn_;
    json[kRead] = read_;
    // A mark from the service that is not UTF-8 is kept with U+FFFD in its place.
    const std::string text =
        json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A name beside the target keeps the rename within one folder.
    const std::string temporary = path_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk shows in the check below, before the old file
        // is touched.
        out.close();
        if (!out) return Result<void>::Fail(kRecordError, "cannot write " + temporary);
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path_, ec);
    if (ec)
        return Result<void>::Fail(kRecordError, "cannot replace " + path_ + ": " + ec.message());
    return Ok();
}

}  // namespace vorn::tools
