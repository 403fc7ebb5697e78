/*
 * Checks the 12-byte ids, their text form and the device mark that can stand in for the host name.
 * Generator tests inject clock, host, process id and first counter, so whole ids can be predicted;
 * the shared generator is tested only for properties such as uniqueness and its process bytes. The
 * mark is looked up in memory first, then in the preferences, and is made from the device
 * identifier only if both are empty. These are process-wide states, so the tests that touch them
 * share a fixture that resets them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/digest/HashAlgorithmHelper.h"
#include "runtime/digest/MD5.h"
#include "runtime/digest/VornBinUtility.h"
#include "runtime/ids/DevicesUtils.h"
#include "runtime/ids/ObjectId.h"
#include "runtime/ids/ObjectIdGenerator.h"

using namespace vorn::runtime;
using vorn::engine::DeviceInfo;
using vorn::engine::ManualClock;
using vorn::engine::PlayerPreferences;
using V = std::vector<uint8_t>;

namespace {

// Pins every input of a generator. The default process id is wider than 16 bits, which lets the
// layout test see that an id keeps only its low two bytes, 0x23 and 0x45.
ObjectIdGenerator::Sources Fixed(int64_t utcMs, uint32_t pid = 0x12345, uint32_t firstCounter = 0) {
    ObjectIdGenerator::Sources s;
    s.clock = std::make_shared<ManualClock>(utcMs);
    s.hostName = [] { return std::optional<std::string>("build-host"); };
    s.processId = pid;
    s.firstCounter = firstCounter;
    return s;
}

// Gives the expected digest for the host bytes, computed from the text itself.
V Md5(const std::string& text) {
    return HashAlgorithmHelper<MD5>::ComputeHashByteUTF8(text);
}

// The device mark reads the preferences and the device identifier: start each case clean.
class DeviceMarkTest : public ::testing::Test {
protected:
    // Preferences in memory keep the cases off the disk. The cached mark must go too, or it would
    // be returned before the preferences are consulted.
    void SetUp() override {
        PlayerPreferences::OpenInMemory();
        DeviceInfo::Reset();
        DevicesUtils::ForgetCachedMark();
    }
    // The two salts outlast a test, so the defaults are put back here; otherwise marks made later
    // in the process would differ.
    void TearDown() override {
        DevicesUtils::ForgetCachedMark();
        DevicesUtils::DeviceIdFrom("vornq");
        DevicesUtils::DeviceIdTo("#.5823");
        DeviceInfo::Reset();
        PlayerPreferences::OpenInMemory();
    }
};

}  // namespace

TEST(ObjectIdGeneratorTest, LayoutFromInjectedClockHostAndPid) {
    ObjectIdGenerator generator(Fixed(1767225600999));  // 2026-01-01T00:00:00.999Z = 0x6955b900 s
    const V host = Md5("build-host");
    const V first = generator.Next(), second = generator.Next();
    // Four bytes of seconds, high byte first, three from the MD5 of the host name, two of the
    // process id and three of the counter. The 999 milliseconds are dropped.
    const V expectedFirst{0x69,    0x55, 0xb9, 0x00, host[0], host[1],
                          host[2], 0x23, 0x45, 0x00, 0x00,    0x00};
    EXPECT_EQ(first, expectedFirst);
    // Within the same second only the three counter bytes may differ.
    EXPECT_EQ(V(second.begin(), second.end() - 3), V(first.begin(), first.end() - 3));
    EXPECT_EQ(V(second.end() - 3, second.end()), (V{0, 0, 1}));
    EXPECT_EQ(ObjectId(first).ToString().substr(0, 8), "6955b900");
    EXPECT_EQ(ObjectId(first).ToString().size(), 24u);
    EXPECT_EQ(generator.TimeNowBytes(), (std::array<uint8_t, 4>{0x69, 0x55, 0xb9, 0x00}));
    EXPECT_EQ(generator.ProcessId(), 0x12345u);
}

TEST(ObjectIdGeneratorTest, SecondsAreUnsignedAndTheCounterWrapsInThreeBytes) {
    struct Case {
        int64_t utcMs;
        V seconds;
    } cases[] = {
        {2147483647000, {0x7f, 0xff, 0xff, 0xff}},  // 2038-01-19 03:14:07
        {2147483648000, {0x80, 0x00, 0x00, 0x00}},  // one second later
        {2208988800000, {0x83, 0xaa, 0x7e, 0x80}},  // 2040-01-01
        {4294967295000, {0xff, 0xff, 0xff, 0xff}},  // 2106-02-07, the last second
        {-5000, {0, 0, 0, 0}},                      // a clock before 1970
    };
    for (auto& c : cases) {
        ObjectIdGenerator generator(Fixed(c.utcMs));
        V id = generator.Next();
        EXPECT_EQ(V(id.begin(), id.begin() + 4), c.seconds) << c.utcMs;
    }
    // Past the field's range no id is made, and no counter value is spent.
    ObjectIdGenerator late(Fixed(4294967296000, 1, 7));
    EXPECT_THROW(late.Next(), std::range_error);
    EXPECT_THROW(late.TimeNowBytes(), std::range_error);
    // Counter still shows the first value, 7, so a failed call does not use one up.
    EXPECT_EQ(late.Counter(), 7u);
    ObjectIdGenerator nearWrap(Fixed(0, 1, 0xffffff));
    const V last = nearWrap.Next(), wrapped = nearWrap.Next();
    EXPECT_EQ(V(last.end() - 3, last.end()), (V{0xff, 0xff, 0xff}));
    EXPECT_EQ(V(wrapped.end() - 3, wrapped.end()), (V{0x00, 0x00, 0x00}));
    // Here the 32-bit counter itself overflows. Its low three bytes go from ff ff ff to 00 00 00,
    // just as in an ordinary wrap, so the ids show no jump.
    ObjectIdGenerator full(Fixed(0, 1, 0xfffffffe));
    const V a = full.Next(), b = full.Next(), c = full.Next();
    EXPECT_EQ(V(a.end() - 3, a.end()), (V{0xff, 0xff, 0xfe}));
    EXPECT_EQ(V(b.end() - 3, b.end()), (V{0xff, 0xff, 0xff}));
    EXPECT_EQ(V(c.end() - 3, c.end()), (V{0x00, 0x00, 0x00}));
}

TEST(ObjectIdGeneratorTest, IntBytes) {
    // The count selects the lowest bytes, written high byte first: three bytes of 0x01020304 drop
    // the leading 01. Counts outside 1 to 4 throw.
    EXPECT_EQ(ObjectIdGenerator::GetIntBytes(0x01020304, 3), (V{2, 3, 4}));
    EXPECT_EQ(ObjectIdGenerator::GetIntBytes(0x01020304, 4), (V{1, 2, 3, 4}));
    EXPECT_EQ(ObjectIdGenerator::GetIntBytes(0x01020304, 1), (V{4}));
    EXPECT_THROW(ObjectIdGenerator::GetIntBytes(1, 0), std::invalid_argument);
    EXPECT_THROW(ObjectIdGenerator::GetIntBytes(1, 5), std::invalid_argument);
}

TEST(ObjectIdTest, TextParsingAndEquality) {
    const ObjectId empty = ObjectId::Empty();
    EXPECT_EQ(empty.ToString(), "000000000000000000000000");
    EXPECT_EQ(empty, ObjectId("000000000000000000000000"));
    EXPECT_EQ(ObjectId("0A0b0C0d0E0f101112131415").ToString(), "0a0b0c0d0e0f101112131415");
    // A default-constructed id holds no bytes and prints as empty text, which makes it different
    // from Empty, whose twelve bytes are zero.
    EXPECT_EQ(ObjectId().ToString(), "");
    EXPECT_EQ(ObjectId().GetHashCode(), 0u);
    // The hash is taken from the hex text, so equal ids hash alike however they were built.
    EXPECT_EQ(ObjectId::Empty().GetHashCode(),
              std::hash<std::string>{}("000000000000000000000000"));
    EXPECT_NE(ObjectId::Empty(), ObjectId());
    const std::string text = ObjectId("0a0b0c0d0e0f101112131415");
    EXPECT_EQ(text, "0a0b0c0d0e0f101112131415");

    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"0a0b0c0d0e0f101112131415", true},
        {"0A0B0C0D0E0F101112131415", true},
        {"0a0b0c0d0e0f10111213141", false},  // 23 characters
        {"0a0b0c0d0e0f1011121314150", false},
        {"0a0b0c0d0e0f10111213141g", false},
        {"", false},
    };
    for (auto& c : cases) {
        auto id = ObjectId::TryParse(c.text);
        EXPECT_EQ(id.has_value(), c.ok) << c.text;
        if (id) {
            EXPECT_EQ(id->Value().size(), 12u);
        }
    }
    // The constructor throws on text for which TryParse returns no value.
    for (const char* bad : {"", "abc", "zz"})
        EXPECT_THROW(ObjectId{std::string_view(bad)}, std::invalid_argument) << bad;
    EXPECT_EQ(ObjectId::DecodeHex("0aFF"), (V{0x0a, 0xff}));

    // Ids built from bytes are not held to twelve; this one has two, then one. The text must
    // follow the new value.
    ObjectId id(V{1, 2});
    id.Value(V{0xab});
    EXPECT_EQ(id.ToString(), "ab");
    std::unordered_set<ObjectId> set{ObjectId::Empty(), ObjectId("000000000000000000000000")};
    EXPECT_EQ(set.size(), 1u);
}

TEST(ObjectIdTest, NewIdsFromTheSharedGenerator) {
    const ObjectId a = ObjectId::NewObjectId(), b = ObjectId::NewObjectId();
    EXPECT_EQ(a.Value().size(), 12u);
    EXPECT_NE(a, b);
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    // Bytes 7 and 8 hold the low 16 bits of the process id, high byte first.
    EXPECT_EQ(a.Value()[7], static_cast<uint8_t>(pid >> 8));
    EXPECT_EQ(a.Value()[8], static_cast<uint8_t>(pid));
    for (char c : a.ToString())
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << a.ToString();
}

// 500,000 ids in this process and 500,000 in a forked child, all different.
TEST(ObjectIdTest, MillionIdsAcrossTwoProcessesAreUnique) {
    constexpr int kPerProcess = 500000;
    (void)ObjectIdGenerator::Generate();  // the parent's generator exists before the fork
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        std::vector<uint8_t> out;
        out.reserve(kPerProcess * 12);
        for (int i = 0; i < kPerProcess; ++i) {
            auto id = ObjectIdGenerator::Generate();
            out.insert(out.end(), id.begin(), id.end());
        }
        size_t written = 0;
        // A pipe may accept only part of the 6,000,000 bytes at a time, so writing continues from
        // where the last call stopped.
        while (written < out.size()) {
            ssize_t n = ::write(fds[1], out.data() + written, out.size() - written);
            // _exit leaves the child without running the exit handlers it inherited from the test
            // process; the code 2 fails the status check in the parent.
            if (n <= 0) ::_exit(2);
            written += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::unordered_set<std::string> seen;
    seen.reserve(2 * kPerProcess);
    // The parent makes its ids before it reads, so the child may block on a full pipe until the
    // read loop below starts.
    for (int i = 0; i < kPerProcess; ++i) {
        auto id = ObjectIdGenerator::Generate();
        seen.emplace(id.begin(), id.end());
    }
    std::vector<uint8_t> theirs(kPerProcess * 12);
    size_t got = 0;
    while (got < theirs.size()) {
        ssize_t n = ::read(fds[0], theirs.data() + got, theirs.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    // The wait comes after the pipe is drained. Waiting first could hang, with the child stuck in
    // write and the parent not reading.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(got, theirs.size());
    for (size_t i = 0; i < theirs.size(); i += 12)
        seen.emplace(theirs.begin() + i, theirs.begin() + i + 12);
    // The set drops duplicates, so reaching 1,000,000 rules out a repeat within either process as
    // well as between them.
    EXPECT_EQ(seen.size(), 2u * kPerProcess);
    // The child took its own process bytes.
    const uint32_t childPid = static_cast<uint32_t>(child);
    EXPECT_EQ(theirs[7], static_cast<uint8_t>(childPid >> 8));
    EXPECT_EQ(theirs[8], static_cast<uint8_t>(childPid));
}

TEST_F(DeviceMarkTest, MadeFromTheDeviceIdentifierAndStored) {
    DeviceInfo::SetDeviceUniqueIdentifier("dev-1");
    const std::string mark = DevicesUtils::DevicesID();
    // A mark is the first 16 hex digits of the MD5 over salt, identifier and salt, followed by the
    // identifier in clear.
    EXPECT_EQ(mark, VornBinUtility::GetMD5Hash("vornqdev-1#.5823").substr(0, 16) + "dev-1");
    EXPECT_EQ(mark, DevicesUtils::MakeMark("dev-1"));
    EXPECT_EQ(PlayerPreferences::GetString("vorn:devicesutils:devices-mark"), mark);
    DeviceInfo::SetDeviceUniqueIdentifier("dev-2");
    EXPECT_EQ(DevicesUtils::DevicesID(), mark);  // kept in memory
    ObjectId::DevicesIdCheck();
    EXPECT_EQ(PlayerPreferences::GetString(DevicesUtils::KeyDevicesID), mark);
}

TEST_F(DeviceMarkTest, WithoutAnIdentifierARandomUuidIsMarked) {
    DeviceInfo::SetDeviceUniqueIdentifier("");
    const std::string mark = DevicesUtils::DevicesID();
    // 16 digest digits plus a 36-character UUID, whose first dash is at its index 8.
    ASSERT_EQ(mark.size(), 16u + 36u);
    EXPECT_EQ(mark[16 + 8], '-');
    // Feeding the UUID part back in must rebuild the same mark, which shows that the prefix was
    // derived from it.
    EXPECT_EQ(mark, DevicesUtils::MakeMark(mark.substr(16)));
}

TEST_F(DeviceMarkTest, SaltsAreSettingsAndAStoredMarkWins) {
    DeviceInfo::SetDeviceUniqueIdentifier("dev-1");
    // Salts have to be set before the first DevicesID call, since the mark is kept from then on.
    DevicesUtils::DeviceIdFrom("abcde");
    DevicesUtils::DeviceIdTo("!.0001");
    EXPECT_EQ(DevicesUtils::DevicesID(),
              VornBinUtility::GetMD5Hash("abcdedev-1!.0001").substr(0, 16) + "dev-1");

    // Without this the mark in memory would be returned and the stored text would never be read.
    DevicesUtils::ForgetCachedMark();
    PlayerPreferences::SetString(DevicesUtils::KeyDevicesID, "stored-by-an-older-build");
    EXPECT_EQ(DevicesUtils::DevicesID(), "stored-by-an-older-build");
}

TEST_F(DeviceMarkTest, SurvivesARestart) {
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vorn-mark-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir(pattern);
    const std::string file = (dir / "prefs.sqlite").string();

    ASSERT_TRUE(PlayerPreferences::Open(file));
    DeviceInfo::SetDeviceUniqueIdentifier("dev-1");
    const std::string first = DevicesUtils::DevicesID();
    PlayerPreferences::Close();

    // Next start: a changed identifier proves the mark is read back, not made again.
    DevicesUtils::ForgetCachedMark();
    DeviceInfo::SetDeviceUniqueIdentifier("dev-other");
    ASSERT_TRUE(PlayerPreferences::Open(file));
    EXPECT_EQ(DevicesUtils::DevicesID(), first);
    PlayerPreferences::Close();
    std::filesystem::remove_all(dir);
}

TEST_F(DeviceMarkTest, HostHashFallsBackToTheDeviceMark) {
    DeviceInfo::SetDeviceUniqueIdentifier("dev-1");
    ObjectIdGenerator::Sources sources = Fixed(0);
    // An empty optional stands for a host name that cannot be obtained.
    sources.hostName = [] { return std::optional<std::string>(); };
    ObjectIdGenerator generator(sources);
    // The digest covers the whole mark, not just the identifier, and its first three bytes land at
    // positions 4 to 6 of the id.
    const V expected = Md5(DevicesUtils::MakeMark("dev-1"));
    EXPECT_EQ(V(generator.HostHash().begin(), generator.HostHash().end()), expected);
    const V id = generator.Next();
    EXPECT_EQ(V(id.begin() + 4, id.begin() + 7), V(expected.begin(), expected.begin() + 3));
}
