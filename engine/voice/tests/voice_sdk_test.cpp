/*
 * Drives a voice context through recording, transfers, playback, recognition and rooms on a clock
 * that moves only when told to. The fixture gives each test a fresh context and keeps hold of its
 * clock, store, speech table and room hub, so a test can move time and look at the remote side
 * directly. Calls answer a code at once, while outcomes arrive as events; a test therefore
 * subscribes, advances the clock, calls Poll and then reads what its handlers gathered. Transfers
 * also need a signed buffer, which InitAndAuthorise applies. The last test works on the bytes of a
 * WaveFile alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/voice/VoiceAuthBuffer.h"
#include "engine/voice/VoiceCode.h"
#include "engine/voice/VoiceSdk.h"
#include "engine/voice/WaveFile.h"

namespace vorn::engine::voice {
namespace {

namespace fs = std::filesystem;
using C = VoiceCode;

// The same app id twice: buffers are made from the number, while Init and the key table take the
// text. The two must agree, or no buffer would be accepted.
constexpr int32_t kApp = 1400012345;
const std::string kAppText = "1400012345";
const std::string kKey = "app-auth-key";
const std::string kOpenId = "10086";

// Holds shared pointers to the parts the context works with, so both see the same state: words
// added to speech or a member joined to rooms count at once in the running context.
struct VoiceSdkTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    fs::path dir;
    std::shared_ptr<SpeechTable> speech = std::make_shared<SpeechTable>();
    std::shared_ptr<VoiceRoomHub> rooms = std::make_shared<VoiceRoomHub>();
    std::shared_ptr<VoiceFileStore> store;

    void SetUp() override {
        // The process id and test name keep runs side by side out of each other's files; whatever
        // an earlier run left under the same name is removed first.
        dir = fs::temp_directory_path() /
              ("vorn-voice-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        uint64_t n = 0;
        // Replaces the random source with a counter, so ids are repeatable. The counter is
        // captured by value and lives on in the lambda after SetUp returns; the first number is
        // 0x1234abcd00000001.
        store = std::make_shared<VoiceFileStore>(
            (dir / "store").string(), [n]() mutable { return 0x1234abcd00000000ULL + ++n; });
        VoiceSdkOptions o;
        o.clock = clock;
        o.store = store;
        o.speech = speech;
        o.rooms = rooms;
        // The only app the service knows, so a buffer for any other app id is refused.
        o.appKeys[kAppText] = kKey;
        o.microphone = AudioSource::Tone(440, 0.5, "hello there world");
        VoiceSdk::Reset(o);
    }
    void TearDown() override {
        // Puts a default context in place of the one using this test's clock and store, before the
        // folder goes.
        VoiceSdk::Reset();
        std::error_code ec;
        // The error code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        fs::remove_all(dir, ec);
    }

    // Looked up at each call, because Reset replaces the context.
    VoiceSdk& sdk() { return VoiceSdk::Instance(); }
    VoicePtt& ptt() { return sdk().Ptt(); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A failed ASSERT leaves only this helper, not the test that called it. The room id is empty
    // because the buffer is for voice messages; one signed for a room is refused here.
    void InitAndAuthorise() {
        ASSERT_EQ(sdk().Init(kAppText, kOpenId), C::Ok);
        ASSERT_EQ(ptt().ApplyAuthBuffer(VoiceAuthBuffer::Make(kApp, "", kOpenId, kKey)), C::Ok);
    }
    // Advances audio time and polls.
    void Pass(double seconds) {
        clock->Advance(seconds);
        sdk().Poll();
    }
    // Records for that long into the file; answers the record-complete code.
    int Record(const std::string& path, double seconds) {
        // Stays within the helper's contract only when no recording is running, since the start
        // must answer Ok. A recording that is too short still stops with Ok; its real outcome is
        // the event's code, and -1 means that no event came.
        EXPECT_EQ(ptt().StartRecording(path), C::Ok);
        clock->Advance(seconds);
        int code = -1;
        auto sub = ptt().recordFileComplete.Subscribe([&](int c, std::string) { code = c; });
        EXPECT_EQ(ptt().StopRecording(), C::Ok);
        sdk().Poll();
        return code;
    }
    // Uploads the file; answers the file id the store issued.
    std::string Upload(const std::string& path) {
        // Empty when no event came, "failed" when it carried an error. One poll is enough because
        // transferSeconds is left at 0.
        std::string id;
        auto sub = ptt().uploadComplete.Subscribe(
            [&](int c, std::string, std::string fileId) { id = c == C::Ok ? fileId : "failed"; });
        EXPECT_EQ(ptt().UploadRecordedFile(path), C::Ok);
        sdk().Poll();
        return id;
    }
};

TEST_F(VoiceSdkTest, CallsBeforeInitAndInitTwiceAnswerTheirCodes) {
    // Used twice, before Init and after Uninit. Several arguments are bad as well, such as an
    // absent file or an empty buffer, so the expected code also shows that the context check comes
    // before the argument checks.
    const std::vector<std::pair<const char*, std::function<int()>>> beforeInit = {
        {"record", [&] { return ptt().StartRecording(Path("a.wav")); }},
        {"stop", [&] { return ptt().StopRecording(); }},
        {"upload", [&] { return ptt().UploadRecordedFile(Path("a.wav")); }},
        {"download", [&] { return ptt().DownloadRecordedFile("id", Path("a.wav")); }},
        {"play", [&] { return ptt().PlayRecordedFile(Path("a.wav")); }},
        {"auth", [&] { return ptt().ApplyAuthBuffer({}); }},
        {"enter", [&] { return sdk().EnterRoom("r", 1, {}); }},
        {"mic", [&] { return sdk().EnableMic(true); }},
        {"pause", [&] { return sdk().Pause(); }},
        {"uninit", [&] { return sdk().Uninit(); }},
    };
    for (const auto& [name, call] : beforeInit) EXPECT_EQ(call(), C::ContextNotStart) << name;

    // An empty app id, a letter, a sign and an empty open id. A refused Init leaves the context
    // uninitialised, which is why the good one below succeeds.
    for (auto [app, open] : {std::pair{"", "1"}, {"14a", "1"}, {"-1", "1"}, {kAppText.c_str(), ""}})
        EXPECT_EQ(sdk().Init(app, open), C::InvalidArgument) << app << "/" << open;
    EXPECT_EQ(sdk().Init(kAppText, kOpenId), C::Ok);
    EXPECT_EQ(sdk().Init(kAppText, kOpenId), C::HasInTheState);
    EXPECT_EQ(sdk().Uninit(), C::Ok);
    for (const auto& [name, call] : beforeInit) EXPECT_EQ(call(), C::ContextNotStart) << name;

    ASSERT_EQ(sdk().Init(kAppText, kOpenId), C::Ok);
    int offMain = 0;
    // Joined at once, so offMain is written before it is read; the check itself stays on the
    // test's thread.
    std::thread([&] { offMain = ptt().StartRecording(Path("a.wav")); }).join();
    EXPECT_EQ(offMain, C::NotInMainThread);
}

TEST_F(VoiceSdkTest, RecordingLengthFollowsAudioTime) {
    InitAndAuthorise();
    ASSERT_EQ(Record(Path("a.wav"), 2.5), C::Ok);
    auto wave = WaveFile::Read(Path("a.wav"));
    ASSERT_TRUE(wave) << wave.message();
    EXPECT_EQ(wave->DurationMs(), 2500);
    EXPECT_EQ(wave->words, "hello there world");
    EXPECT_EQ(ptt().GetVoiceFileDuration(Path("a.wav")), 2500);

    // Paused time is not recorded.
    ASSERT_EQ(ptt().StartRecording(Path("b.wav")), C::Ok);
    clock->Advance(1.0);
    ASSERT_EQ(sdk().Pause(), C::Ok);
    // These 30 seconds must not count: 1.0 before the pause and 0.5 after it make the 1500 ms
    // expected below.
    clock->Advance(30.0);
    ASSERT_EQ(sdk().Resume(), C::Ok);
    clock->Advance(0.5);
    EXPECT_GT(ptt().GetMicLevel(), 20);
    // No poll follows before the duration is read: the file is there when StopRecording returns,
    // and only its event waits.
    ASSERT_EQ(ptt().StopRecording(), C::Ok);
    EXPECT_EQ(ptt().GetVoiceFileDuration(Path("b.wav")), 1500);

    // Too short: no file is kept.
    EXPECT_EQ(Record(Path("c.wav"), 0.9), C::RecordAudioTooShort);
    EXPECT_FALSE(fs::exists(Path("c.wav")));
    EXPECT_EQ(ptt().StopRecording(), C::RecordNotStarted);

    // A recording that reaches the limit stops itself.
    int code = -1;
    auto sub = ptt().recordFileComplete.Subscribe([&](int c, std::string) { code = c; });
    ASSERT_EQ(ptt().StartRecording(Path("d.wav")), C::Ok);
    // A single late poll at 61 seconds still yields a file of exactly 60000 ms, because the limit
    // and not the moment of the poll sets the length.
    Pass(61);
    EXPECT_EQ(code, C::Ok);
    EXPECT_FALSE(ptt().isRecording());
    EXPECT_EQ(ptt().GetVoiceFileDuration(Path("d.wav")), 60000);

    // Permission is read at each start, so a change after Init takes effect, and the refusal is
    // the call's own answer rather than an event.
    sdk().SetMicPermission(VoicePermission::Denied);
    EXPECT_EQ(ptt().StartRecording(Path("e.wav")), C::RecordPermissionMicError);
}

TEST_F(VoiceSdkTest, StoreIssuesOpaqueIdsAndRefusesOthers) {
    InitAndAuthorise();
    ASSERT_EQ(Record(Path("a.wav"), 2), C::Ok);
    const std::string first = Upload(Path("a.wav"));
    // The same file uploaded again must get an id of its own.
    const std::string second = Upload(Path("a.wav"));
    for (const auto& id : {first, second}) {
        EXPECT_EQ(id.size(), 32u) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        // The path on disk must not contain the id that clients are given.
        EXPECT_EQ(store->StoredPath(id)->find(id), std::string::npos);
    }
    EXPECT_NE(first, second);

    std::vector<std::pair<int, std::string>> downloads;
    auto sub = ptt().downloadComplete.Subscribe([&](int code, std::string path, std::string) {
        downloads.push_back({code, path});
    });
    // A relative path, an absolute path, an issued id one digit short and a plain file name. None
    // was issued by the store, yet each call answers Ok, as the refusal comes only with the event.
    const std::string outside = (dir / "outside.wav").string();
    for (const std::string& id :
         {std::string("../outside"), outside, first.substr(0, 31), std::string("1.wav")})
        ASSERT_EQ(ptt().DownloadRecordedFile(id, Path("x.wav")), C::Ok);
    ASSERT_EQ(ptt().DownloadRecordedFile(second, Path("copy.wav")), C::Ok);
    EXPECT_TRUE(downloads.empty());  // at the next poll
    sdk().Poll();
    ASSERT_EQ(downloads.size(), 5u);
    // Events keep the order of the requests, so the four refusals come first and the valid
    // download is at index 4.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(downloads[i].first, C::DownloadRemoteFileAccessError);
    EXPECT_FALSE(fs::exists(Path("x.wav")));
    EXPECT_EQ(downloads[4], (std::pair<int, std::string>{C::Ok, Path("copy.wav")}));
    EXPECT_EQ(ptt().GetVoiceFileDuration(Path("copy.wav")), 2000);

    // Unlike an unknown id, an absent local file and an empty id are refused by the call itself.
    EXPECT_EQ(ptt().UploadRecordedFile(Path("missing.wav")), C::UploadFileAccessError);
    EXPECT_EQ(ptt().DownloadRecordedFile("", Path("x.wav")), C::InvalidArgument);
}

TEST_F(VoiceSdkTest, TransfersNeedASignedBuffer) {
    ASSERT_EQ(sdk().Init(kAppText, kOpenId), C::Ok);
    // Neither the file nor the id exists, so these codes show that the signature is checked first.
    EXPECT_EQ(ptt().UploadRecordedFile(Path("a.wav")), C::UploadSignCheckFail);
    EXPECT_EQ(ptt().DownloadRecordedFile("id", Path("a.wav")), C::DownloadSignCheckFail);
    // Each of the first four differs from the accepted buffer in one part: key, open id, app id or
    // room. The last two are too short to hold a signed buffer.
    const std::vector<std::vector<uint8_t>> refused = {
        VoiceAuthBuffer::Make(kApp, "", kOpenId, "other-key"),
        VoiceAuthBuffer::Make(kApp, "", "other-open-id", kKey),
        VoiceAuthBuffer::Make(kApp + 1, "", kOpenId, kKey),
        VoiceAuthBuffer::Make(kApp, "room", kOpenId, kKey),
        {},
        {'V', 'A', 'B', '1', 0, 0},
    };
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(ptt().ApplyAuthBuffer(refused[i]), C::AuthFailed) << i;
    auto buffer = VoiceAuthBuffer::Make(kApp, "", kOpenId, kKey);
    // The key signs the buffer but must not be readable in it.
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()).find(kKey), std::string::npos);
    EXPECT_EQ(ptt().ApplyAuthBuffer(buffer), C::Ok);
}

TEST_F(VoiceSdkTest, PlaybackEndsAfterItsDurationOrWhenStopped) {
    InitAndAuthorise();
    ASSERT_EQ(Record(Path("a.wav"), 2), C::Ok);
    std::vector<int> codes;
    auto sub = ptt().playComplete.Subscribe([&](int c, std::string) { codes.push_back(c); });
    ASSERT_EQ(ptt().PlayRecordedFile(Path("a.wav")), C::Ok);
    // The file lasts 2 seconds: nothing is raised at 1.9, and the event comes once the total
    // reaches 2.0.
    Pass(1.9);
    EXPECT_TRUE(codes.empty());
    Pass(0.1);
    EXPECT_EQ(codes, std::vector<int>{C::Ok});

    ASSERT_EQ(ptt().PlayRecordedFile(Path("a.wav")), C::Ok);
    ASSERT_EQ(ptt().PlayRecordedFile(Path("a.wav")), C::Ok);  // ends the first
    ptt().StopPlayFile();
    // Runs well past the file's length to show that a cancelled playback does not also report a
    // normal end. The first Ok in the list is from the playback above.
    Pass(5);
    EXPECT_EQ(codes, (std::vector<int>{C::Ok, C::UserCanceled, C::UserCanceled}));
    EXPECT_EQ(ptt().PlayRecordedFile(Path("missing.wav")), C::PlayerOpenFileError);
}

TEST_F(VoiceSdkTest, SpeechToTextReadsTheTable) {
    // Entries are found by the words in the recording and a language. The same words under "fr-FR"
    // serve as the translation.
    speech->Add("hello there world", "en-US", "hello there world");
    speech->Add("hello there world", "fr-FR", "bonjour tout le monde");
    InitAndAuthorise();
    ASSERT_EQ(Record(Path("a.wav"), 2), C::Ok);
    const std::string id = Upload(Path("a.wav"));
    std::vector<std::pair<int, std::string>> got;
    auto sub = ptt().speechToTextComplete.Subscribe([&](int c, std::string, std::string text) {
        got.push_back({c, text});
    });
    (void)ptt().SpeechToText(id, "en-US", "");
    (void)ptt().SpeechToText(id, "en-US", "fr-FR");
    (void)ptt().SpeechToText(id, "ja-JP", "");
    (void)ptt().SpeechToText("feedface", "en-US", "");
    (void)ptt().SpeechToText(id, "", "");
    sdk().Poll();
    // In request order: no target language gives the spoken text, a target gives the translation,
    // a language without an entry, an id the store never issued, and an empty language. Each
    // failure has its own code and an empty text.
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{C::Ok, "hello there world"},
                                                             {C::Ok, "bonjour tout le monde"},
                                                             {C::SpeechRecognitionError, ""},
                                                             {C::SpeechInternalError, ""},
                                                             {C::SpeechParamNull, ""}}));
}

TEST_F(VoiceSdkTest, StreamingReportsTheWordsHeardSoFar) {
    speech->Add("hello there world", "en-US", "hello there world");
    InitAndAuthorise();
    std::vector<std::string> partial;
    auto running = ptt().streamingRecognitionRunning.Subscribe(
        [&](int, std::string, std::string, std::string text) { partial.push_back(text); });
    std::string fileId, text;
    auto done = ptt().streamingRecognitionComplete.Subscribe(
        [&](int c, std::string id, std::string, std::string t) {
            EXPECT_EQ(c, C::Ok);
            fileId = id;
            text = t;
        });
    ASSERT_EQ(ptt().StartRecordingWithStreamingRecognition(Path("a.wav"), "en-US", ""), C::Ok);
    // One more word is reported at each one-second interval. Five seconds pass but only three
    // reports come, since nothing is raised once the words have run out.
    for (int i = 0; i < 5; ++i) Pass(1);
    EXPECT_EQ(partial, (std::vector<std::string>{"hello", "hello there", "hello there world"}));
    ASSERT_EQ(ptt().StopRecording(), C::Ok);
    sdk().Poll();
    EXPECT_EQ(text, "hello there world");
    // The final event carries an id the store knows, so the recording was uploaded without a
    // separate call.
    EXPECT_TRUE(store->StoredPath(fileId));
}

TEST_F(VoiceSdkTest, RoomsWithMembersAndAudioSwitches) {
    InitAndAuthorise();
    EXPECT_EQ(sdk().EnableMic(true), C::RoomNotExist);
    EXPECT_EQ(sdk().ExitRoom(), C::RoomNotExist);
    std::vector<std::pair<int, std::string>> entered;
    int exited = 0;
    auto a = sdk().enterRoomComplete.Subscribe([&](int c, std::string err) {
        entered.push_back({c, err});
    });
    auto b = sdk().exitRoomComplete.Subscribe([&] { ++exited; });

    // Signed for "r2" but used for "r1": the call answers Ok, and the refusal arrives with the
    // event.
    ASSERT_EQ(sdk().EnterRoom("r1", 1, VoiceAuthBuffer::Make(kApp, "r2", kOpenId, kKey)), C::Ok);
    sdk().Poll();
    EXPECT_EQ(entered.back().first, C::AuthFailed);
    EXPECT_FALSE(sdk().IsRoomEntered());

    // Joins through the hub directly, standing in for another client that is already in the room.
    rooms->Join("r1", "20001");
    ASSERT_EQ(sdk().EnterRoom("r1", 1, VoiceAuthBuffer::Make(kApp, "r1", kOpenId, kKey)), C::Ok);
    // The first entry is still pending, which is enough to refuse a second; the pending one goes
    // on undisturbed and completes at the poll.
    EXPECT_EQ(sdk().EnterRoom("r1", 1, {}), C::HasInTheState);
    EXPECT_FALSE(sdk().IsRoomEntered());
    sdk().Poll();
    EXPECT_EQ(entered.back(), (std::pair<int, std::string>{C::Ok, ""}));
    // The own open id is listed first although the other member joined earlier.
    EXPECT_EQ(sdk().RoomMembers(), (std::vector<std::string>{kOpenId, "20001"}));

    EXPECT_EQ(sdk().GetMicState(), 0);
    EXPECT_EQ(sdk().EnableMic(true), C::Ok);
    EXPECT_EQ(sdk().EnableSpeaker(true), C::Ok);
    EXPECT_EQ(sdk().GetMicState(), 1);
    EXPECT_EQ(sdk().GetSpeakerState(), 1);
    // The nearest values outside the range of 0 to 200.
    for (int v : {-1, 201}) EXPECT_EQ(sdk().SetMicVolume(v), C::InvalidArgument);
    EXPECT_EQ(sdk().SetSpeakerVolume(150), C::Ok);
    EXPECT_EQ(sdk().GetSpeakerVolume(), 150);

    EXPECT_EQ(sdk().ExitRoom(), C::Ok);
    sdk().Poll();
    EXPECT_EQ(exited, 1);
    // The microphone was switched on above, but outside a room it reads as off.
    EXPECT_EQ(sdk().GetMicState(), 0);
    // Leaving removes only the own member from the hub.
    EXPECT_EQ(rooms->Members("r1"), std::vector<std::string>{"20001"});
}

TEST_F(VoiceSdkTest, AThrowingHandlerDoesNotStopLaterEvents) {
    InitAndAuthorise();
    LogCapture log;
    int later = 0;
    // Throws while the event is being delivered. The other handler of the same event and the
    // upload's handler must still run, which makes two, and the fault is logged once as an error.
    auto thrower = ptt().recordFileComplete.Subscribe(
        [](int, std::string) { throw std::runtime_error("game fault"); });
    auto next = ptt().recordFileComplete.Subscribe([&](int, std::string) { ++later; });
    auto upload = ptt().uploadComplete.Subscribe([&](int, std::string, std::string) { ++later; });
    ASSERT_EQ(ptt().StartRecording(Path("a.wav")), C::Ok);
    clock->Advance(2);
    ASSERT_EQ(ptt().StopRecording(), C::Ok);
    clock->Advance(1);  // the record event is due before the upload's
    ASSERT_EQ(ptt().UploadRecordedFile(Path("a.wav")), C::Ok);
    sdk().Poll();
    EXPECT_EQ(later, 2);
    EXPECT_EQ(log.Count(LogKind::Error, "game fault"), 1);
}

TEST_F(VoiceSdkTest, DamagedFilesAreRefused) {
    WaveFile good;
    good.samples = {1, 2, 3, 4};
    good.words = "hi";
    ASSERT_TRUE(good.Write(Path("good.wav")));
    // The bytes are taken from a written file, so the offsets below follow Write's layout: format
    // chunk header at 12, its body from 20 to 36, then the words and the samples.
    std::ifstream in(Path("good.wav"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Shows that the untouched bytes are accepted, so each refusal below is due to its own damage.
    ASSERT_TRUE(WaveFile::Parse(bytes));

    // Overwrites bytes in place and keeps the length, so the other chunks do not move. Patches
    // holding a zero byte are built with an explicit length, as the text would otherwise end at
    // that byte.
    auto with = [&](size_t at, std::string patch) {
        std::string b = bytes;
        b.replace(at, patch.size(), patch);
        return b;
    };
    // Offset 16 is the format chunk's length, 22 its channel count and 34 its bits per sample. The
    // first 36 bytes end right after the format chunk, which leaves no data chunk to find.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""},
        {"not riff", with(0, "RIFX")},
        {"cut in a chunk", bytes.substr(0, bytes.size() - 3)},
        {"chunk past the end", with(16, std::string("\xff\xff\xff\x7f", 4))},
        {"stereo", with(22, std::string("\x02\x00", 2))},
        {"8-bit", with(34, std::string("\x08\x00", 2))},
        {"no data", bytes.substr(0, 36)},
    };
    for (const auto& [name, b] : damaged) EXPECT_FALSE(WaveFile::Parse(b)) << name;
}

}  // namespace
}  // namespace vorn::engine::voice
