/*
 * Turns a voice recording into RIFF bytes and back. Write builds the whole file in memory from
 * chunks and puts it on disk through a temporary name. Read checks the size and hands the bytes to
 * Parse, which walks the chunks and checks each length before touching its body. Failures share
 * one code and differ in their message.
 */
#include "engine/voice/WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorn::engine::voice {
namespace {

constexpr int kBadFile = 1;

// Lowest byte first, whatever the host's byte order: 16000 (0x3e80) becomes 80 3e 00 00.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
// The caller makes sure four bytes exist from at on. The unsigned cast keeps a byte of 0x80 or
// more from spreading its sign over the higher bits.
uint32_t Get32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}
uint16_t Get16(const std::string& in, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(in[at]) |
                                 (static_cast<unsigned char>(in[at + 1]) << 8));
}

// The length field leaves out the padding byte: a 17-byte body is stored with length 17 but takes
// 18 bytes, so the next chunk starts at an even offset.
void PutChunk(std::string& out, const char* id, const std::string& body) {
    out.append(id, 4);
    Put32(out, static_cast<uint32_t>(body.size()));
    out += body;
    if (body.size() % 2) out.push_back('\0');
}

Result<WaveFile> Bad(const std::string& why) {
    return Result<WaveFile>::Fail(kBadFile, "not a voice file: " + why);
}

}  // namespace

Result<void> WaveFile::Write(const std::string& path) const {
    std::string fmt;
    Put16(fmt, 1);  // PCM
    Put16(fmt, 1);  // mono
    Put32(fmt, static_cast<uint32_t>(sampleRate));
    // Bytes per second: two per mono sample, so 16000 Hz gives 32000.
    Put32(fmt, static_cast<uint32_t>(sampleRate) * 2);
    Put16(fmt, 2);
    Put16(fmt, 16);
    std::string data;
    data.reserve(samples.size() * 2);
    for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));

    std::string body = "WAVE";
    PutChunk(body, "fmt ", fmt);
    if (!words.empty()) PutChunk(body, "vwrd", words);
    PutChunk(body, "data", data);
    std::string file = "RIFF";
    // Counts from "WAVE" on, without the 8 bytes before it: four samples and the words "hi" give 4
    // + 24 + 10 + 16 = 54 in a file of 62 bytes.
    Put32(file, static_cast<uint32_t>(body.size()));
    file += body;

    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Result<void>::Fail(kBadFile, "cannot write " + path);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        // Brings buffered write errors out here, before the rename could replace a good file with
        // a partial one.
        if (!out.flush()) {
            std::remove(temp.c_str());
            return Result<void>::Fail(kBadFile, "cannot write " + path);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return Result<void>::Fail(kBadFile, "cannot write " + path + ": " + ec.message());
    }
    return Ok();
}

Result<WaveFile> WaveFile::Read(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Result<WaveFile>::Fail(kBadFile, "cannot read " + path);
    if (size > static_cast<uintmax_t>(kMaxFileBytes)) return Bad("too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<WaveFile>::Fail(kBadFile, "cannot read " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes);
}

Result<WaveFile> WaveFile::Parse(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return Bad("no RIFF WAVE header");
    // Summed in 64 bits so that a huge size field cannot wrap. Bytes after the stated end are
    // ignored, and a cut file is walked only to its real end.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(Get32(bytes, 4));
    const size_t end = static_cast<size_t>(std::min<uint64_t>(riffEnd, bytes.size()));

    WaveFile wave;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= end;) {
        const std::string id = bytes.substr(at, 4);
        const uint64_t length = Get32(bytes, at + 4);
        const size_t body = at + 8;
        // length is 64-bit too, so this sum cannot wrap past the check.
        if (body + length > end) return Bad("chunk \"" + id + "\" runs past the end");
        if (id == "fmt ") {
            if (length < 16) return Bad("short format chunk");
            if (Get16(bytes, body) != 1 || Get16(bytes, body + 2) != 1 ||
                Get16(bytes, body + 14) != 16)
                return Bad("not 16-bit mono PCM");
            const uint32_t rate = Get32(bytes, body + 4);
            if (rate == 0 || rate > 192000) return Bad("sample rate out of range");
            wave.sampleRate = static_cast<int>(rate);
            haveFormat = true;
        } else if (id == "vwrd") {
            wave.words = bytes.substr(body, static_cast<size_t>(length));
        } else if (id == "data") {
            // An odd last byte is dropped, as it is no whole sample.
            wave.samples.resize(static_cast<size_t>(length / 2));
            for (size_t i = 0; i < wave.samples.size(); ++i)
                wave.samples[i] = static_cast<int16_t>(Get16(bytes, body + 2 * i));
            haveData = true;
        }
        // Skips the padding byte; chunks with other ids are passed over the same way.
        at = body + static_cast<size_t>(length) + (length % 2);
    }
    if (!haveFormat) return Bad("no format chunk");
    // A data chunk of length 0 is accepted as an empty recording; only its absence is refused.
    if (!haveData) return Bad("no data chunk");
    return wave;
}

}  // namespace vorn::engine::voice
