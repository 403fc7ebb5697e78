/*
 * Reads and writes whole text files with byte order marks, drains one stream into another and
 * lists subdirectories. Write puts a UTF-8 mark in front of the content and ReadText strips it
 * again, so text passes through the pair unchanged. ReadText picks its decoding from the first
 * bytes alone and sends UTF-16 through Utf16ToUtf8. Failures to open a file come back as false or
 * nullopt, whereas CopyTo throws on bad arguments.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runtime/common/VornCommon.h"
#include "runtime/encoding/Utf16.h"

namespace vorn::runtime {

namespace {

// Expects the bytes after the mark. The count is size / 2, so an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t k) -> char16_t {
        auto a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    Utf16::AppendAsUtf8(out, bytes.size() / 2, [&](size_t i) { return unit(2 * i); });
    return out;
}

}  // namespace

bool VornCommon::Write(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write("\xEF\xBB\xBF", 3);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// Bytes without a known mark are returned as they are, with no check that they are valid UTF-8.
std::optional<std::string> VornCommon::ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    if (bytes.compare(0, 2, "\xFF\xFE") == 0)
        return Utf16ToUtf8(std::string_view(bytes).substr(2), false);
    if (bytes.compare(0, 2, "\xFE\xFF") == 0)
        return Utf16ToUtf8(std::string_view(bytes).substr(2), true);
    return bytes;
}

std::unique_ptr<std::istream> VornCommon::String2Stream(std::string_view content) {
    return std::make_unique<std::istringstream>(std::string(content));
}

// With 10 bytes and bufferSize 4 the writes are 4, 4 and 2 bytes. The last short read sets failbit
// on source, so gcount and not the stream state decides when to stop. Source is left in that
// failed state, and a second call on it throws unless the caller clears it first.
void VornCommon::CopyTo(std::istream* source, std::ostream* destination, int bufferSize) {
    if (!destination) throw std::invalid_argument("destination");
    if (!source) throw std::invalid_argument("source");
    if (bufferSize <= 0) throw std::out_of_range("bufferSize");
    if (source->fail()) throw std::logic_error("CopyTo() : ObjectDisposed_StreamClosed");
    if (destination->fail())
        throw std::logic_error("destination: CopyTo() : ObjectDisposed_StreamClosed");
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    for (;;) {
        source->read(buffer.data(), bufferSize);
        std::streamsize n = source->gcount();
        if (n <= 0) break;
        destination->write(buffer.data(), n);
    }
}

std::vector<std::string> VornCommon::GetSubDirectoryNames(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(path, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorn::runtime
