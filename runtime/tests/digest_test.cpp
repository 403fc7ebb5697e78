/*
 * Checks the digest classes against known values and against each other. MD5 and CRC-32 are
 * reached through several front ends that take text, bytes, a slice or a stream, and these must
 * agree on the same input; beneath them, HashCore may be fed in pieces before HashFinal closes the
 * digest. Further tests cover slice bounds, an unreadable stream, verification that ignores case,
 * use from many threads at once, and hex text in both directions.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/digest/Crc32.h"
#include "runtime/digest/Crc32Encipher.h"
#include "runtime/digest/HashAlgorithmHelper.h"
#include "runtime/digest/MD5.h"
#include "runtime/digest/VornBinUtility.h"
#include "runtime/digest/VornHexEncipher.h"

using namespace vorn::runtime;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

}  // namespace

TEST(DigestTest, KnownMd5AndCrc32Values) {
    struct Case {
        std::string input, md5, crc;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "00000000"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "e8b7be43"},
        {"123456789", "255c53cd02b1ada258a80ce31b4f609b", "cbf43926"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "414fa339"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07", "5a09ed37"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(HashAlgorithmHelper<MD5>::ComputeHash(c.input), c.md5) << c.input;
        EXPECT_EQ(VornBinUtility::GetMD5Hash(c.input), c.md5) << c.input;
        EXPECT_EQ(VornMd5Encipher::GetMD5Hash(c.input), c.md5) << c.input;
        EXPECT_EQ(Crc32Encipher::Crc32HashStr(c.input), c.crc) << c.input;
        EXPECT_EQ(VornBinUtility::GetCRC32Hash(c.input), c.crc) << c.input;
        EXPECT_EQ(VornBinUtility::GetCRC32Hash(Bytes(c.input)), c.crc) << c.input;
        EXPECT_EQ(HashAlgorithmHelper<CRC32>::ComputeHash(Bytes(c.input)), c.crc) << c.input;
    }
    EXPECT_EQ(VornBinUtility::GetCrc(Bytes("123456789")), 0xCBF43926u);
    // The digest bytes run from the most significant down, so they stand in the same order as the
    // hex text.
    EXPECT_EQ(Crc32Encipher::Crc32HashUTF8("123456789"),
              (std::vector<uint8_t>{0xCB, 0xF4, 0x39, 0x26}));
    // Counted in bits: the digest is four bytes long.
    EXPECT_EQ(CRC32::HashSize, 32);
}

TEST(DigestTest, SeedsPolynomialsAndChunkedFeeding) {
    const auto data = Bytes("123456789");
    EXPECT_EQ(Crc32::Compute(data), 0xCBF43926u);
    EXPECT_EQ(Crc32::Compute(Crc32::DefaultSeed, data), 0xCBF43926u);
    EXPECT_EQ(Crc32::Compute(Crc32::DefaultPolynomial, Crc32::DefaultSeed, data), 0xCBF43926u);
    // CRC-32C (Castagnoli, reflected 0x82F63B78) goes through the table path.
    EXPECT_EQ(Crc32::Compute(0x82F63B78u, 0xFFFFFFFFu, data), 0xE3069283u);
    // Seeding with the complement of a first part continues it (same for both paths).
    for (uint32_t poly : {Crc32::DefaultPolynomial, 0x82F63B78u}) {
        // Compute inverts its register before returning, so ~first is the register as the first
        // four bytes left it, and seeding with that carries on over the other five.
        const uint32_t first = Crc32::Compute(poly, 0xFFFFFFFFu, std::span(data).first(4));
        EXPECT_EQ(Crc32::Compute(poly, ~first, std::span(data).subspan(4)),
                  Crc32::Compute(poly, 0xFFFFFFFFu, data));
    }
    // Without data, just the final inversion is applied to the seed.
    EXPECT_EQ(Crc32::Compute(0x1234u, {}), ~0x1234u);

    Crc32 crc;
    crc.HashCore(std::span(data).first(3));
    crc.HashCore({});
    crc.HashCore(std::span(data).subspan(3));
    EXPECT_EQ(crc.HashFinal(), (std::vector<uint8_t>{0xCB, 0xF4, 0x39, 0x26}));
    EXPECT_EQ(crc.HashFinal(), (std::vector<uint8_t>{0, 0, 0, 0}));  // ready again after finishing

    Crc32 castagnoli(0x82F63B78u, 0xFFFFFFFFu);
    for (uint8_t b : data) castagnoli.HashCore({&b, 1});
    EXPECT_EQ(castagnoli.HashFinal(), (std::vector<uint8_t>{0xE3, 0x06, 0x92, 0x83}));

    MD5 md5;
    md5.HashCore(std::span(data).first(5));
    md5.HashCore(std::span(data).subspan(5));
    EXPECT_EQ(VornBinUtility::ToHash(md5.HashFinal()), "255c53cd02b1ada258a80ce31b4f609b");
}

TEST(DigestTest, OffsetCountAndStreamForms) {
    const std::vector<uint8_t> buffer{9, 9, 1, 2, 3, 9};
    const std::vector<uint8_t> middle{1, 2, 3};
    EXPECT_EQ(Crc32Encipher::ComputeHash(buffer, 2, 3), Crc32Encipher::ComputeHash(middle));
    EXPECT_EQ(Crc32Encipher::ComputeHashByte(buffer, 2, 3), Crc32Encipher::ComputeHashByte(middle));
    EXPECT_EQ(HashAlgorithmHelper<MD5>::ComputeHash(buffer, 2, 3),
              HashAlgorithmHelper<MD5>::ComputeHash(middle));
    // An offset equal to the size is valid with a count of 0 and gives the digest of empty input.
    // Offset 4 with count 3 would end at 7 in a buffer of 6, and offset 7 is past the end even for
    // no bytes, so both throw.
    EXPECT_EQ(HashAlgorithmHelper<MD5>::ComputeHash(buffer, 6, 0),
              "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_THROW(HashAlgorithmHelper<MD5>::ComputeHash(buffer, 4, 3), std::out_of_range);
    EXPECT_THROW(Crc32Encipher::ComputeHash(buffer, 7, 0), std::out_of_range);

    std::string big(200 * 1024, 'x');  // more than one read chunk
    std::istringstream stream(big);
    EXPECT_EQ(VornBinUtility::GetMD5Hash(stream), VornBinUtility::GetMD5Hash(big));
    // A fresh stream is needed, because the MD5 call has read the first one to its end.
    std::istringstream again(big);
    EXPECT_EQ(VornBinUtility::GetCRC32Hash(again), VornBinUtility::GetCRC32Hash(big));
    std::istringstream empty("");
    EXPECT_EQ(Crc32Encipher::ComputeHash(empty), "00000000");

    // A stream that failed to open gives no digest at all, which keeps it apart from an empty
    // stream, whose digest is a real value.
    std::ifstream missing("/nonexistent/vorn-digest-input");
    EXPECT_EQ(VornBinUtility::GetMD5Hash(missing), std::nullopt);
}

TEST(DigestTest, VerifyDigestsTheInputAndIgnoresCase) {
    EXPECT_TRUE(VornBinUtility::VerifyMd5Hash("123456789", "25A4A81B2F792C43F44F9FB14D58D01B"));
    EXPECT_TRUE(VornBinUtility::VerifyMd5Hash("123456789", "255c53cd02b1ada258a80ce31b4f609b"));
    EXPECT_FALSE(VornBinUtility::VerifyMd5Hash("123456789", "123456789"));  // no plain text match
    EXPECT_FALSE(VornBinUtility::VerifyMd5Hash("12345678", "255c53cd02b1ada258a80ce31b4f609b"));
    EXPECT_TRUE(VornBinUtility::VerifyCrc32Hash("123456789", "CBF43926"));
    // Input and expected text are equal here, so a plain comparison of the two would wrongly pass.
    EXPECT_FALSE(VornBinUtility::VerifyCrc32Hash("cbf43926", "cbf43926"));
}

// Digests from many threads at once must match the single-threaded result (no shared state).
TEST(DigestTest, ConcurrentDigestsAgree) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 16; ++i)
        inputs.push_back(std::string(1000 + i * 37, static_cast<char>('a' + i)));
    std::vector<std::string> expected;
    for (auto& in : inputs) {
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        // The expected values come straight from OpenSSL on the main thread before the others
        // start, so they don't depend on the MD5 class under test.
        ASSERT_EQ(EVP_Digest(in.data(), in.size(), digest, &size, EVP_md5(), nullptr), 1);
        expected.push_back(VornBinUtility::ToHash(std::span<const uint8_t>(digest, size)));
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is copied, since the loop changes it while the threads run. The rest is captured by
        // reference and has to live until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Threads start at different inputs and wrap around, so for the same round number
                // they digest different texts: thread 7 in round 10 takes 17 % 16 = 1.
                size_t i = static_cast<size_t>(t + round) % inputs.size();
                if (HashAlgorithmHelper<MD5>::ComputeHash(inputs[i]) != expected[i]) ++mismatches;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(VornHexEncipherTest, UpperCaseTextAndBack) {
    const std::vector<uint8_t> two{0x0A, 0x1B};
    EXPECT_EQ(VornHexEncipher::ByteArrayToHexString(two), "0A1B");
    EXPECT_EQ(VornHexEncipher::ByteArrayToHexString({}), "");
    EXPECT_EQ(VornHexEncipher::ByteArrayToHexStringWithSpace({}), "");
    // Each byte is followed by a space, the last one too.
    EXPECT_EQ(VornHexEncipher::ByteArrayToHexStringWithSpace(two), "0A 1B ");
    EXPECT_EQ(VornBinUtility::ToHash(two), "0a1b");

    struct Case {
        const char* text;
        std::optional<std::vector<uint8_t>> bytes;
    } cases[] = {
        {"0a 1B", two},           {"0A1B", two},
        {" 0 a1 b ", two},        {"", std::vector<uint8_t>{}},
        {"0a1", std::nullopt},    {"0g", std::nullopt},
        {"0a\t1b", std::nullopt},
    };
    // Spaces are skipped even between the two digits of a byte, so " 0 a1 b " reads as 0a1b. An
    // odd number of digits, a letter that is not hex or a tab gives nullopt, while empty text
    // gives an empty array and is no failure.
    for (auto& c : cases)
        EXPECT_EQ(VornHexEncipher::HexStringToByteArray(c.text), c.bytes) << c.text;
}
