/*
 * Inflates gzip data under a size cap and deflates bytes into a single gzip member, both through
 * zlib. Inflate grows its output in steps and goes from member to member until the input is used
 * up, while Deflate sizes its buffer in advance and finishes in one call.
 */
#include "runtime/encoding/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace vorn::runtime {
namespace {

constexpr int kGzipWindow = 15 + 16;  // largest window, gzip wrapper only
constexpr size_t kStep = 16 * 1024;

// Owns the zlib state so that every return path of Inflate releases it. zlib's state points back
// to its z_stream, so the object must not be copied; ok() has to be checked before z() is used.
class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&z_, kGzipWindow) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return ok_; }
    z_stream& z() { return z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

// zlib sets msg only for some errors, so its text is added when there is one.
Error Fail(int code, const char* what, const z_stream& z) {
    std::string text = what;
    if (z.msg) text += std::string(": ") + z.msg;
    return Error{code, std::move(text)};
}

}  // namespace

// The cap covers the output of all members together. Empty input fails as kTruncated.
Result<std::vector<uint8_t>> Gzip::Inflate(std::span<const uint8_t> data, size_t maxBytes) {
    Inflater inflater;
    if (!inflater.ok()) return Error{kNotGzip, "gzip: inflater could not start"};
    z_stream& z = inflater.z();
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());

    std::vector<uint8_t> out;
    bool memberEnded = false;
    while (true) {
        if (memberEnded) {
            if (z.avail_in == 0) return out;
            // Another member must follow: a gzip header starts with 1f 8b.
            if (z.avail_in < 2 || z.next_in[0] != 0x1f || z.next_in[1] != 0x8b)
                return Fail(kNotGzip, "gzip: bytes after the stream", z);
            // Reset leaves the input position alone, so decoding goes on at the next member's
            // header.
            if (inflateReset(&z) != Z_OK) return Fail(kNotGzip, "gzip: reset failed", z);
            memberEnded = false;
        }
        if (out.size() >= maxBytes + 1) return Error{kTooLarge, "gzip: inflated size past the cap"};
        // One byte beyond the cap is allowed for, to tell output that just fits from output that
        // is too long: with a cap of 100 the room is 101, and 100 bytes pass while 101 fail.
        const size_t room = std::min(kStep, maxBytes + 1 - out.size());
        const size_t before = out.size();
        out.resize(before + room);
        z.next_out = out.data() + before;
        z.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Cuts off the part of the step that inflate left unfilled.
        out.resize(before + room - z.avail_out);
        if (out.size() > maxBytes) return Error{kTooLarge, "gzip: inflated size past the cap"};
        switch (rc) {
            case Z_STREAM_END:
                memberEnded = true;
                break;
            case Z_OK:
                break;
            case Z_BUF_ERROR:
                // No progress: either the input ran out inside the stream or the output
                // was full (then the next turn grows it).
                if (z.avail_in == 0) return Fail(kTruncated, "gzip: stream cut short", z);
                break;
            default:
                return Fail(kNotGzip, "gzip: not a gzip stream", z);
        }
        // With output space left over and no input, nothing more can come. A full buffer may still
        // have output pending, so that case takes another turn.
        if (!memberEnded && z.avail_in == 0 && z.avail_out != 0)
            return Fail(kTruncated, "gzip: stream cut short", z);
    }
}

// Returns an empty vector on failure, for instance for a level zlib rejects. Empty data still
// yields a header and trailer, so the two cases can be told apart.
std::vector<uint8_t> Gzip::Deflate(std::span<const uint8_t> data, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size, which lets a single Z_FINISH call complete the
    // member.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(rc == Z_STREAM_END ? out.size() - z.avail_out : 0);
    deflateEnd(&z);
    return out;
}

}  // namespace vorn::runtime
