/*
 * Runs the voice agency through recording, upload, download, playback, streaming recognition and
 * login against a voice service whose next failure a test can choose. A request goes to the agency
 * with a callback; some answers come inside the call, while others wait until a later Frame drains
 * them, so tests alternate calls with frames and check the size of their answer vectors. An upload
 * takes its conversation and languages from the recording made before it, not from its own
 * arguments. Most tests must log in first. The code passed to a callback is the agency's own, and
 * the service's code appears in the message text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "chat/sdk/tests/VoiceFixture.h"
#include "chat/sdk/voice/gme/CsdkGmeLanguageCodes.h"
#include "engine/core/LogCapture.h"
#include "engine/voice/VoiceCode.h"

namespace vorn::chat::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogKind;
using engine::SystemLanguage;
using engine::voice::VoiceCode;
using engine::voice::VoiceStep;
using P = GMEVoiceDeleteProxy;

// One answer of a slot, whatever its shape.
struct Answer {
    // In these tests 2000 means success; -99, -70 and 2001 are failures, depending on the slot.
    int code = 0;
    CsdkConversationHandle conversation;
    // Callbacks fill an Answer by position as code, conversation, msg, fileId, path, text, with ""
    // for what a slot does not supply. Reordering these members would silently mix up the strings.
    std::string msg, fileId, path, text;
};

struct VoiceAgencyTest : VoiceFixture {
    void SetUp() override {
        // The base setup comes first because speech belongs to it.
        VoiceFixture::SetUp();
        // One spoken phrase with a result for English and one for French. No entry is added for
        // Japanese, which the upload test uses to make speech-to-text fail.
        speech->Add("hello world", "en-US", "hello world");
        speech->Add("hello world", "fr-FR", "bonjour le monde");
    }

    // A new object on each call. Handles compare by pointer, so two conversations with equal
    // contents still count as different.
    CsdkConversationHandle Conversation() {
        return std::make_shared<CsdkChatConversation>(CsdkChatConversationType::Single);
    }
    // The argument goes to SourceLanguage. With French there, the upload test gets the French
    // text; left at Unknown, the text comes back in English.
    std::shared_ptr<SystemLanguageStruct> English(SystemLanguage into = SystemLanguage::Unknown) {
        auto conf = std::make_shared<SystemLanguageStruct>();
        conf->TargetLanguage = SystemLanguage::English;
        conf->SourceLanguage = into;
        return conf;
    }

    // Records for that long and stops; answers the end slot's answers.
    std::vector<Answer> Record(const std::string& path, double seconds,
                               CsdkConversationHandle conversation = nullptr,
                               std::shared_ptr<SystemLanguageStruct> conf = nullptr) {
        // The end callback writes into this local by reference; the frame after the stop lets the
        // answer arrive while it is in scope.
        std::vector<Answer> ends;
        agency->StartRecording(
            path, conversation, [](int, CsdkConversationHandle, std::string) {}, conf);
        // Moves the clock while recording, which gives the recording its length.
        Frame(seconds);
        agency->StopRecordingOnly(
            [](int, CsdkConversationHandle, std::string) {},
            [&ends](int code, CsdkConversationHandle c, std::string msg, std::string file) {
                ends.push_back({code, c, msg, "", file, ""});
            });
        Frame();
        return ends;
    }

    // The callback keeps a reference, so the vector must outlive the upload's answer. Several
    // uploads may share one vector, which then shows the order in which they were answered.
    P::UploadRecordedFile Collect(std::vector<Answer>& into) {
        return [&into](int code, CsdkConversationHandle c, std::string msg, std::string id,
                       std::string path, std::string text) {
            into.push_back({code, c, msg, id, path, text});
        };
    }

    // Uploads a recording of two seconds; answers its file id.
    std::string Uploaded(const std::string& name) {
        Record(Path(name), 2);
        std::vector<Answer> up;
        agency->UploadRecordedFile(Path(name), Collect(up));
        Frame();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns a string. The next line therefore guards against an empty vector.
        EXPECT_EQ(up.size(), 1u);
        return up.empty() ? "" : up[0].fileId;
    }
};

// Covers one success and two failures, each with exactly one end answer, and a path only on
// success.
TEST_F(VoiceAgencyTest, RecordingEndsWithItsFileOrItsFailure) {
    LogIn();
    struct Case {
        const char* name;
        double seconds;
        // Deletes the target folder while recording, so the recording has nowhere to be saved.
        bool removeFolder;
        int code;
        bool hasPath;
    };
    // Two seconds succeed with 2000, half a second is too short and gives -70, and two seconds
    // with the folder removed give -99.
    for (const Case& c :
         {Case{"long enough", 2.0, false, 2000, true}, Case{"too short", 0.5, false, -70, false},
          Case{"file lost", 2.0, true, -99, false}}) {
        // Made again for each row, since a row may delete it.
        fs::create_directories(dir / "rec");
        const std::string path = (dir / "rec" / "a.wav").string();
        std::vector<Answer> ends;
        agency->StartRecording(
            path, nullptr, [](int, CsdkConversationHandle, std::string) {}, nullptr);
        Frame(c.seconds);
        // Must come between start and stop: the folder exists when recording begins and is gone
        // when the file is due.
        if (c.removeFolder) fs::remove_all(dir / "rec");
        agency->StopRecordingOnly(
            [](int, CsdkConversationHandle, std::string) {},
            [&](int code, CsdkConversationHandle, std::string msg, std::string file) {
                ends.push_back({code, nullptr, msg, "", file, ""});
            });
        // Two frames, so that a late or repeated answer would show in the size check.
        Frame();
        Frame();
        ASSERT_EQ(ends.size(), 1u) << c.name;
        EXPECT_EQ(ends[0].code, c.code) << c.name;
        EXPECT_EQ(ends[0].path, c.hasPath ? path : "") << c.name;
        // rfind with position 0 is a starts-with test; the code after the prefix is left open.
        EXPECT_EQ(ends[0].msg.rfind("OnStreamingSpeechComplete code : ", 0), 0u) << c.name;
    }
}

// Separates two channels: the start callback runs inside StartRecording, while status events are
// queued until a frame.
TEST_F(VoiceAgencyTest, StartIsAnsweredAtOnceAndStatusesFollowAtTheNextDrain) {
    LogIn();
    std::vector<Answer> started;
    auto conversation = Conversation();
    agency->StartRecording(
        Path("a.wav"), conversation,
        [&](int code, CsdkConversationHandle c, std::string msg) {
            started.push_back({code, c, msg, "", "", ""});
        },
        nullptr);
    // No frame has run yet, so the answer came from within the call.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].code, 2000);
    EXPECT_EQ(started[0].msg, "Start Recording Only");
    EXPECT_EQ(started[0].conversation, conversation);
    EXPECT_TRUE(statuses.empty());
    Frame();
    // Both statuses arrive in one drain, in this order.
    EXPECT_EQ(statuses, (std::vector<std::pair<CsdkVoiceAction, std::string>>{
                            {CsdkVoiceAction::RecordStart, ""},
                            {CsdkVoiceAction::Recording, "StartRecording"}}));

    // A second start while recording fails with the service's code.
    agency->StartRecording(
        Path("b.wav"), nullptr,
        [&](int code, CsdkConversationHandle c, std::string msg) {
            started.push_back({code, c, msg, "", "", ""});
        },
        nullptr);
    // Also answered within the call. The agency's code is -99, and the service's 1003 appears only
    // in the message.
    EXPECT_EQ(started.back().code, -99);
    EXPECT_EQ(started.back().msg, "StartRecordingOnly error : 1003");
}

// The upload itself takes one frame and speech-to-text one more, so the frame at which the answer
// appears tells which route was taken.
TEST_F(VoiceAgencyTest, UploadAnswersAfterSpeechToTextOnlyWhenAsked) {
    LogIn();
    // With a language pair: answered once the text is back.
    Record(Path("a.wav"), 2, nullptr, English(SystemLanguage::French));
    std::vector<Answer> up;
    // No languages are passed here; the upload uses the pair given to the recording.
    agency->UploadRecordedFile(Path("a.wav"), Collect(up));
    Frame();
    EXPECT_TRUE(up.empty());  // uploaded; the text comes at the next poll
    Frame();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].code, 2000);
    // The French entry added in SetUp, chosen by the second language of the pair.
    EXPECT_EQ(up[0].text, "bonjour le monde");
    EXPECT_EQ(up[0].path, Path("a.wav"));
    EXPECT_EQ(up[0].fileId.size(), 32u);

    // Without: answered at the upload's completion, with no text.
    Record(Path("b.wav"), 2);
    // Recorded without a pair, so the pair from the first recording must not linger. Answers go on
    // collecting in the same vector, which makes this one up[1].
    agency->UploadRecordedFile(Path("b.wav"), Collect(up));
    Frame();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[1].code, 2000);
    // The 0 in the message is the service's result, while the callback's own code for the same
    // success is 2000.
    EXPECT_EQ(up[1].msg, "OnUploadRecordFileResult Code 0");
    EXPECT_EQ(up[1].text, "");

    // Speech-to-text that fails still answers, with the file id and the path.
    auto japanese = std::make_shared<SystemLanguageStruct>();
    // SetUp adds no Japanese result, so the upload succeeds and only the conversion fails. That is
    // why the failed answer can still carry a file id.
    japanese->TargetLanguage = SystemLanguage::Japanese;
    Record(Path("c.wav"), 2, nullptr, japanese);
    agency->UploadRecordedFile(Path("c.wav"), Collect(up));
    Frame();
    Frame();
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[2].code, -99);
    EXPECT_EQ(up[2].fileId.size(), 32u);
    EXPECT_EQ(up[2].path, Path("c.wav"));

    // Refused at once.
    agency->UploadRecordedFile(Path("missing.wav"), Collect(up));
    // No frame in between: a file that does not exist is refused inside the call.
    ASSERT_EQ(up.size(), 4u);
    EXPECT_EQ(up[3].code, -99);
    EXPECT_EQ(up[3].msg, "Upload Record File Error 8193");
}

// Guards against answers being filled from the agency's latest recording instead of from the one
// that was uploaded.
TEST_F(VoiceAgencyTest, EachUploadKeepsTheConversationAndLanguagesOfItsCall) {
    LogIn();
    auto first = Conversation(), second = Conversation();
    // A system language other than English, so that the English text expected below cannot be
    // explained by the device setting.
    engine::Application::SetSystemLanguage(SystemLanguage::French);
    Record(Path("a.wav"), 2, first, English());
    std::vector<Answer> a, b;
    agency->UploadRecordedFile(Path("a.wav"), Collect(a));
    // The next recording starts before the first upload is answered, for another
    // conversation and without speech-to-text.
    agency->StartRecording(
        Path("b.wav"), second, [](int, CsdkConversationHandle, std::string) {}, nullptr);
    // The first frame completes the upload of a.wav while b.wav is being recorded, and the second
    // brings its text.
    Frame(2);
    Frame();
    ASSERT_EQ(a.size(), 1u);
    // Not the second conversation, although that was the current one when the answer came.
    EXPECT_EQ(a[0].conversation, first);
    EXPECT_EQ(a[0].text, "hello world");

    agency->StopRecordingOnly([](int, CsdkConversationHandle, std::string) {},
                              [](int, CsdkConversationHandle, std::string, std::string) {});
    Frame();
    agency->UploadRecordedFile(Path("b.wav"), Collect(b));
    Frame();
    // One frame is enough, because b.wav was recorded without languages.
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].conversation, second);
    EXPECT_EQ(b[0].text, "");
}

// A later request on the same slot must not replace the callback of one still waiting.
TEST_F(VoiceAgencyTest, OverlappingRequestsOnOneSlotEachGetTheirOwnAnswer) {
    LogIn();
    Record(Path("a.wav"), 2);
    Record(Path("b.wav"), 3);
    std::vector<Answer> a, b;
    // Both uploads go out before any frame, so they wait on the slot together.
    agency->UploadRecordedFile(Path("a.wav"), Collect(a));
    agency->UploadRecordedFile(Path("b.wav"), Collect(b));
    Frame();
    Frame();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // The path in each answer shows which request it belongs to.
    EXPECT_EQ(a[0].path, Path("a.wav"));
    EXPECT_EQ(b[0].path, Path("b.wav"));
    EXPECT_NE(a[0].fileId, b[0].fileId);

    // Two downloads in flight, one per callback.
    std::vector<std::string> gotA, gotB;
    agency->DownloadRecordedFile(a[0].fileId, Path("a2.wav"),
                                 [&](int, std::string, std::string p) { gotA.push_back(p); });
    agency->DownloadRecordedFile(b[0].fileId, Path("b2.wav"),
                                 [&](int, std::string, std::string p) { gotB.push_back(p); });
    Frame();
    // Comparing whole vectors checks two things at once: each callback ran once, and it received
    // its own path.
    EXPECT_EQ(gotA, std::vector<std::string>{Path("a2.wav")});
    EXPECT_EQ(gotB, std::vector<std::string>{Path("b2.wav")});
}

TEST_F(VoiceAgencyTest, DownloadThenPlayDeletesTheFileOnlyAfterASuccessfulPlay) {
    LogIn();
    // Downloading needs a real file id, so a recording is uploaded first.
    const std::string id = Uploaded("a.wav");
    std::vector<std::pair<int, std::string>> downloads;
    agency->DownloadRecordedFile(id, Path("down.wav"),
                                 [&](int code, std::string msg, std::string p) {
                                     downloads.push_back({code, p});
                                     // This check runs only if the callback does; the comparison
                                     // after the frame catches a callback that never came.
                                     EXPECT_EQ(msg, "Download Record File Success");
                                 });
    Frame();
    ASSERT_EQ(downloads, (std::vector<std::pair<int, std::string>>{{2000, Path("down.wav")}}));
    // A duration in milliseconds for the two recorded seconds, not the success code of the same
    // value.
    EXPECT_EQ(agency->GetVoiceFileDuration(Path("down.wav")), 2000);

    std::vector<std::pair<int, std::string>> started, finished;
    // Keeps the two answers of a playback apart: started is filled by the start callback and
    // finished by the completion.
    auto play = [&](const std::string& path) {
        agency->PlayRecordedFile(
            path,
            [&](int code, std::string msg) {
                started.push_back({code, msg});
            },
            [&](int code, std::string msg) {
                finished.push_back({code, msg});
            });
    };
    // A failed playback keeps the file.
    vendor().FailNext(VoiceStep::PlayComplete, 20482);
    play(Path("down.wav"));
    // Just past the two seconds of the file, so the playback reaches its end.
    Frame(2.1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0],
              (std::pair<int, std::string>{-99, "Play Record File Error code: 20482"}));
    EXPECT_TRUE(fs::exists(Path("down.wav")));

    // Empties the list so that the first two entries below belong to this playback.
    statuses.clear();
    play(Path("down.wav"));
    EXPECT_EQ(started.back(), (std::pair<int, std::string>{2000, "Play Record File Success "}));
    // Half way through the file. With the 1.1 seconds that follow, the total is 2.1, past its
    // length of 2.
    Frame(1);
    EXPECT_TRUE(fs::exists(Path("down.wav")));  // still playing
    Frame(1.1);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[1], (std::pair<int, std::string>{2000, ""}));
    // Deletion comes with the successful completion; a caller that wants to play the file again
    // has to download it again.
    EXPECT_FALSE(fs::exists(Path("down.wav")));
    EXPECT_EQ(statuses[0],
              (std::pair<CsdkVoiceAction, std::string>{CsdkVoiceAction::PlayStart, ""}));
    EXPECT_EQ(statuses[1], (std::pair<CsdkVoiceAction, std::string>{CsdkVoiceAction::Playing, ""}));

    // A file that cannot be played fails at once.
    statuses.clear();
    // The successful playback has just deleted this file, which is what makes it unplayable now.
    play(Path("down.wav"));
    EXPECT_EQ(started.back(), (std::pair<int, std::string>{2001, "Play Record File Error "}));
    Frame();
    // The service's 20484 arrives through the status event after a frame; the start callback's
    // message does not contain it.
    EXPECT_EQ(statuses.back(), (std::pair<CsdkVoiceAction, std::string>{
                                   CsdkVoiceAction::PlayError, "Play Record File Error 20484"}));
}

TEST_F(VoiceAgencyTest, OnlyTheFileTheAgencyPlayedIsDeleted) {
    LogIn();
    Record(Path("mine.wav"), 2);
    Record(Path("other.wav"), 2);
    std::vector<int> finished;
    // Fills the finish slot directly, without a playback requested through the agency.
    P::BindPlayFinishRecordedFile([&](int code, std::string) { finished.push_back(code); });
    // Another user of the voice service plays a file; its completion reaches the slot as it
    // stands, but the file is not the agency's to delete.
    ASSERT_EQ(vendor().Ptt().PlayRecordedFile(Path("other.wav")), VoiceCode::Ok);
    // Past the two recorded seconds, so the service reports completion.
    Frame(2.1);
    EXPECT_EQ(finished, std::vector<int>{2000});
    EXPECT_TRUE(fs::exists(Path("other.wav")));
}

TEST_F(VoiceAgencyTest, DownloadFailuresAnswerOnce) {
    LogIn();
    std::vector<std::pair<int, std::string>> got;
    // Joins message and path with a bar, so that an empty path shows as a trailing "|" in the
    // expected text.
    auto collect = [&](int code, std::string msg, std::string path) {
        got.push_back({code, msg + "|" + path});
    };
    agency->DownloadRecordedFile("", Path("x.wav"), collect);  // refused at once
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::pair<int, std::string>{2001, "DownLoad Record File Fail code: 1004|"}));
    // A 32-character id that belongs to no upload. It is accepted by the call and fails later,
    // unlike the empty id above.
    agency->DownloadRecordedFile("0123456789abcdef0123456789abcdef", Path("x.wav"), collect);
    // The extra frame would reveal a second answer.
    Frame();
    Frame();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1],
              (std::pair<int, std::string>{2001, "DownLoad Record File Fail code: 12292|"}));
    // A failed download must not leave a file at the target path.
    EXPECT_FALSE(fs::exists(Path("x.wav")));
}

// Puts every kind of request in flight, uninitialises, and expects one failure for each, so no
// caller waits for ever.
TEST_F(VoiceAgencyTest, RequestsWaitingAtUninitAreAnsweredOnce) {
    LogIn();
    // A valid id, so that the download below really goes out instead of being refused at once.
    const std::string id = Uploaded("down.wav");
    Record(Path("up.wav"), 2);
    Record(Path("play.wav"), 2);
    Record(Path("text.wav"), 2, nullptr, English(SystemLanguage::French));

    std::vector<Answer> up, ends;
    std::vector<int> downloads, plays;
    agency->UploadRecordedFile(Path("text.wav"), Collect(up));
    // One frame completes this upload, leaving its text to come. The requests that follow get no
    // frame, so they are still waiting at the uninit.
    Frame();  // uploaded; its speech-to-text is still out
    agency->UploadRecordedFile(Path("up.wav"), Collect(up));
    agency->DownloadRecordedFile(id, Path("again.wav"),
                                 [&](int code, std::string msg, std::string) {
                                     downloads.push_back(code);
                                     EXPECT_EQ(msg, "voice uninitialised before the answer came");
                                 });
    agency->PlayRecordedFile(
        Path("play.wav"), [](int, std::string) {},
        [&](int code, std::string) { plays.push_back(code); });
    agency->StartRecording(
        Path("last.wav"), nullptr, [](int, CsdkConversationHandle, std::string) {}, nullptr);
    agency->StopRecordingOnly(
        [](int, CsdkConversationHandle, std::string) {},
        [&](int code, CsdkConversationHandle c, std::string msg, std::string f) {
            ends.push_back({code, c, msg, "", f, ""});
        });
    // If something had already been answered, the counts below would not measure the uninit.
    ASSERT_TRUE(up.empty() && ends.empty() && downloads.empty() && plays.empty());

    agency->ProxyUnInit();
    // Five seconds of frames give late answers from the service time to arrive, so the counts also
    // prove that nothing is answered twice.
    for (int i = 0; i < 5; ++i) Frame(1);
    ASSERT_EQ(up.size(), 2u);
    for (const auto& a : up) {
        EXPECT_EQ(a.code, -99);
        EXPECT_EQ(a.msg, "voice uninitialised before the answer came");
    }
    EXPECT_EQ(up[0].path, Path("up.wav"));  // the upload still out, then the text still out
    EXPECT_EQ(up[1].path, Path("text.wav"));
    // This upload had finished before the uninit, so its file id was known and is passed on even
    // though the text failed.
    EXPECT_EQ(up[1].fileId.size(), 32u);
    // Each slot keeps its own failure code: downloads give 2001, the others -99.
    EXPECT_EQ(downloads, std::vector<int>{2001});
    EXPECT_EQ(plays, std::vector<int>{-99});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].code, -99);
}

// The streaming start slot gets at most one answer per recording: a refusal, the first words or
// the first failure. The full text comes later through the stop call.
TEST_F(VoiceAgencyTest, StreamingRecognition) {
    LogIn();
    std::vector<Answer> streamed;
    auto collect = [&](int code, CsdkConversationHandle c, std::string msg, std::string text) {
        streamed.push_back({code, c, msg, "", "", text});
    };

    // Without a language pair the translation language is unknown: not supported.
    agency->StartRecordingWithStreamingRecognition(Path("a.wav"), nullptr, collect, nullptr);
    // No frame has run, so the refusal came inside the call.
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(streamed[0].code, -99);
    EXPECT_EQ(streamed[0].msg, "Unknown  is not support!");
    Frame();
    // The status event for the same refusal arrives only with the frame.
    EXPECT_EQ(statuses.back(),
              (std::pair<CsdkVoiceAction, std::string>{
                  CsdkVoiceAction::RecordError,
                  "StartRecordingWithStreamingRecognition error language not support!"}));

    // The first words heard reach the game once.
    streamed.clear();
    auto conversation = Conversation();
    agency->StartRecordingWithStreamingRecognition(Path("a.wav"), conversation, collect,
                                                   English(SystemLanguage::English));
    // A start that succeeds says nothing yet; the slot waits for the first words.
    EXPECT_TRUE(streamed.empty());
    // Three seconds in three frames leave room for more than one report, so a size of 1 shows that
    // later ones are not passed on.
    for (int i = 0; i < 3; ++i) Frame(1);
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(streamed[0].code, 2000);
    EXPECT_EQ(streamed[0].msg, "OnStreamingRecisRunning");
    // Only the part heard by the first report; the whole phrase is checked after the stop.
    EXPECT_EQ(streamed[0].text, "hello");

    std::vector<Answer> translated;
    agency->StopRecording([](int, CsdkConversationHandle, std::string) {},
                          [&](int code, CsdkConversationHandle c, std::string msg, std::string t) {
                              translated.push_back({code, c, msg, "", "", t});
                          });
    Frame();
    ASSERT_EQ(translated.size(), 1u);
    EXPECT_EQ(translated[0].code, 2000);
    // The stop call was given no conversation, so this one was kept from the start.
    EXPECT_EQ(translated[0].conversation, conversation);
    EXPECT_EQ(translated[0].text, "hello world");

    // A failing report answers the streaming slot once, with no text.
    streamed.clear();
    // Armed before the start, so the first running report of this recording is the one that fails.
    vendor().FailNext(VoiceStep::StreamingRunning, 32786);
    agency->StartRecordingWithStreamingRecognition(Path("b.wav"), conversation, collect,
                                                   English(SystemLanguage::English));
    for (int i = 0; i < 3; ++i) Frame(1);
    // Recording goes on for three seconds, yet the failure is reported once.
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(streamed[0].code, -99);
    EXPECT_EQ(streamed[0].text, "");
    EXPECT_EQ(streamed[0].msg, "OnStreamingRecisRunning error : 32786");
}

// A cancelled start would otherwise never be answered, because the words it waits for no longer
// come.
TEST_F(VoiceAgencyTest, CancellingAStreamingRecordingAnswersItsStartOnce) {
    LogIn();
    std::vector<Answer> streamed;
    agency->StartRecordingWithStreamingRecognition(
        Path("a.wav"), Conversation(),
        [&](int code, CsdkConversationHandle c, std::string msg, std::string text) {
            streamed.push_back({code, c, msg, "", "", text});
        },
        English(SystemLanguage::English));
    // Cancelled before any frame, so no words can have been reported yet.
    agency->OnCancelRecording();
    // Frames after the cancel would expose a second answer or words that still got through.
    for (int i = 0; i < 3; ++i) Frame(1);
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(streamed[0].code, -99);
    EXPECT_EQ(streamed[0].msg, "recording cancelled before the answer came");
    EXPECT_EQ(streamed[0].text, "");
}

// A streaming recording stopped before its first report, then another: the first start hears
// once that it stopped, and the words of the second reach only the second.
TEST_F(VoiceAgencyTest, AStreamingStartHearsOnlyItsOwnRecording) {
    LogIn();
    std::vector<Answer> first, second;
    // Builds a callback tied to one vector, so each start has its own record and a crossed answer
    // would land in the wrong one.
    auto into = [](std::vector<Answer>& answers) {
        return [&answers](int code, CsdkConversationHandle c, std::string msg, std::string text) {
            answers.push_back({code, c, msg, "", "", text});
        };
    };
    // The end answers are not the subject here, so they are dropped.
    auto ignore = [](int, CsdkConversationHandle, std::string, std::string) {};
    agency->StartRecordingWithStreamingRecognition(Path("a.wav"), Conversation(), into(first),
                                                   English(SystemLanguage::English));
    // Too short for a first report: the start is still unanswered when the recording stops.
    Frame(0.5);
    agency->StopRecording([](int, CsdkConversationHandle, std::string) {}, ignore);
    Frame();
    agency->StartRecordingWithStreamingRecognition(Path("b.wav"), Conversation(), into(second),
                                                   English(SystemLanguage::English));
    // Long enough for words to be reported, all within the second recording.
    for (int i = 0; i < 4; ++i) Frame(1);
    agency->StopRecording([](int, CsdkConversationHandle, std::string) {}, ignore);
    Frame();

    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].code, -99);
    // The message tells a stop from a cancel, though both give -99.
    EXPECT_EQ(first[0].msg, "recording stopped before the answer came");
    EXPECT_EQ(first[0].text, "");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].code, 2000);
    // The first start's vector still holds one entry at this point, so these words did not reach
    // it as well.
    EXPECT_EQ(second[0].text, "hello");
}

// The helper object ties the voice service to the engine: losing focus pauses it, uninit removes
// the helper, and quitting shuts the service down.
TEST_F(VoiceAgencyTest, PollHelperFollowsFocusAndQuit) {
    LogIn();
    auto helper = agency->pollHelper();
    ASSERT_TRUE(engine::Alive(helper));
    auto* go = helper->sceneObject();
    // The helper lives on its own object, which is hidden, left out of saving and kept as
    // persistent.
    EXPECT_EQ(go->name(), "GmeEnginePollHelper");
    EXPECT_EQ(go->hiding(), engine::ObjectHiding::HiddenAndNotSaved);
    EXPECT_TRUE(go->IsPersistent());

    // Time without focus does not count towards the recording.
    agency->StartRecording(
        Path("a.wav"), nullptr, [](int, CsdkConversationHandle, std::string) {}, nullptr);
    Frame(1);
    engine.SetFocused(false);
    EXPECT_TRUE(vendor().isPaused());
    // If these ten seconds counted, the duration below would be 12000 rather than 1 + 1 seconds,
    // or 2000.
    Frame(10);
    engine.SetFocused(true);
    Frame(1);
    agency->StopRecordingOnly([](int, CsdkConversationHandle, std::string) {},
                              [](int, CsdkConversationHandle, std::string, std::string) {});
    EXPECT_EQ(agency->GetVoiceFileDuration(Path("a.wav")), 2000);

    // Sign-out destroys the helper; a new login makes another.
    CsdkChatVoiceMrg::Instance()->ProxyUnInit();
    Frame();
    // Our handle to the helper is still held, so this asks whether the engine object lives and not
    // whether the pointer is null.
    EXPECT_FALSE(engine::Alive(helper));
    LogIn();
    EXPECT_TRUE(engine::Alive(agency->pollHelper()));
    EXPECT_TRUE(vendor().isInitialised());

    engine.Quit();
    // Nobody called ProxyUnInit this time; quitting the engine did it.
    EXPECT_FALSE(vendor().isInitialised());
}

TEST_F(VoiceAgencyTest, LanguageTablesBothWays) {
    // Language number and expected code. An empty code means that the number has none, and numbers
    // outside the table, such as -1 and 43, give the same answer instead of failing.
    const std::vector<std::pair<int, std::string>> codes = {
        {15, "de-DE"}, {32, "sk-SK"}, {33, "sl-SI"},
        {10, "en-US"}, {0, "af-ZA"},  {41, "cmn-Hant-TW"},
        {20, "jv-ID"}, {12, ""},      {42, ""},
        {-1, ""},      {43, ""},
    };
    // Made without a login, since the tables do not need the service.
    CsdkVoiceGMEAgency a;
    for (const auto& [n, code] : codes) {
        EXPECT_EQ(a.QueryIsocodeBySystemLanguage(static_cast<SystemLanguage>(n)), code) << n;
        // Several numbers share the empty code, so it cannot be turned back into one of them.
        if (!code.empty()) {
            EXPECT_EQ(static_cast<int>(a.QuerySystemLanguageByIso(code)), n) << code;
        }
    }
    // Matching is exact in case: "en-us" gets 42, the same answer as an empty or unknown code,
    // although "en-US" is known.
    const std::vector<std::pair<std::string, int>> reverse = {
        {"ru-RU", 30}, {"cmn-Hans-CN", 40}, {"en-us", 42}, {"", 42}, {"xx-XX", 42},
    };
    for (const auto& [code, n] : reverse)
        EXPECT_EQ(static_cast<int>(a.QuerySystemLanguageByIso(code)), n) << code;
}

TEST_F(VoiceAgencyTest, MicPermissionOutsideTheKnownValuesReadsAsDenied) {
    CsdkVoiceGMEAgency a;
    // Pairs of the service's value and the expected answer. 0, 2 and 3 pass through unchanged; 7
    // and -1 are outside the known values and become 1.
    for (auto [vendorValue, expected] : {std::pair{0, 0}, {2, 2}, {3, 3}, {7, 1}, {-1, 1}}) {
        vendor().SetMicPermission(vendorValue);
        EXPECT_EQ(a.CheckMicPermission(), expected) << vendorValue;
    }
}

// Bad app ids must fail with a status and leave no id behind, and a good login must keep the key
// out of the log and the saved files.
TEST_F(VoiceAgencyTest, InitFailuresAreReportedAndTheKeyIsNeverLogged) {
    LogCapture log;
    // Set before the logins, and read back from the service after the one that succeeds.
    CsdkVoiceSetting::SetRegion("eu-frankfurt");
    // One id is not a number, and the other is 2 to the power 32, one more than an unsigned 32-bit
    // value can hold.
    for (const char* appId : {"voice-app", "4294967296"}) {
        CsdkVoiceAgencyInitArg arg(appId, kOpenId, "1.0");
        LogIn(arg);
        Frame();
        EXPECT_EQ(statuses.back(), (std::pair<CsdkVoiceAction, std::string>{
                                       CsdkVoiceAction::InitError, "GME Init error"}))
            << appId;
        EXPECT_EQ(CSDKGMEProduceData::s_appID(), "") << appId;
        // Undoes the failed attempt, so the next login starts from the beginning.
        CsdkChatVoiceMrg::Instance()->ProxyUnInit();
    }
    // Counted over both attempts together.
    EXPECT_EQ(log.Count(LogKind::Error, "[GME Init error]   ====> ERROR_CODE:1004"), 1);

    CsdkVoiceAgencyInitArg arg(kAppId, kOpenId, "1.0");
    // Turns on debug for the good login: the ids may then appear in the log, but the key still
    // must not.
    arg.Debug = true;
    LogIn(arg);
    EXPECT_TRUE(vendor().isInitialised());
    EXPECT_TRUE(vendor().Ptt().isAuthorised());
    EXPECT_EQ(vendor().region(), "eu-frankfurt");
    // The key was really in use, so its absence from the log and the files below means something.
    EXPECT_EQ(CSDKGMEProduceData::s_SdkVoiceAuthKey(), kVoiceKey);
    EXPECT_TRUE(log.Contains("[GME] SdkAppID->" + kAppId + "    openid->" + kOpenId));
    EXPECT_FALSE(log.Contains(kVoiceKey));
    // Searches every regular file under the app folder, whatever its name or depth.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "app")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        // Stream buffer iterators read the raw characters, white space included, so the search
        // covers the whole content.
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content.find(kVoiceKey), std::string::npos) << entry.path();
    }
}

// Both answers come in one drain, so an exception that escaped from the first callback would stop
// the second.
TEST_F(VoiceAgencyTest, AThrowingGameCallbackIsReportedAndLaterEventsArrive) {
    LogIn();
    // Captured after the login, so the login's own lines are not included.
    LogCapture log;
    Record(Path("a.wav"), 2);
    Record(Path("b.wav"), 2);
    int later = 0;
    agency->UploadRecordedFile(
        Path("a.wav"), [](int, CsdkConversationHandle, std::string, std::string, std::string,
                          std::string) { throw std::runtime_error("game bug"); });
    agency->UploadRecordedFile(
        Path("b.wav"), [&](int, CsdkConversationHandle, std::string, std::string, std::string,
                           std::string) { ++later; });
    Frame();
    EXPECT_EQ(later, 1);
    // The exception's text reaches the log once as an error, and the game's frame goes on.
    EXPECT_EQ(log.Count(LogKind::Error, "game bug"), 1);
}

// Binding again at each login must not add a second handler, or every upload would be answered
// twice.
TEST_F(VoiceAgencyTest, HandlersAreBoundOnceAcrossLogins) {
    LogIn();
    CsdkChatVoiceMrg::Instance()->ProxyUnInit();
    LogIn();  // registers and binds again
    EXPECT_EQ(vendor().Ptt().uploadComplete.count(), 1u);
    Record(Path("a.wav"), 2);
    int answers = 0;
    // Fills the slot directly, and the upload below goes straight to the service, so the number
    // counts how often the completion handler ran.
    P::BindUploadRecordedFile([&](int, CsdkConversationHandle, std::string, std::string,
                                  std::string, std::string) { ++answers; });
    ASSERT_EQ(vendor().Ptt().UploadRecordedFile(Path("a.wav")), VoiceCode::Ok);
    Frame();
    EXPECT_EQ(answers, 1);

    // A released agency leaves no handler behind.
    CsdkChatVoiceMrg::Instance()->ProxyUnInit();
    // The service outlives the agency here, so a handler left on it would be called for an object
    // that no longer exists.
    agency.reset();
    EXPECT_EQ(vendor().Ptt().uploadComplete.count(), 0u);
}

}  // namespace
}  // namespace vorn::chat::testing
