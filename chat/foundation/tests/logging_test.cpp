/*
 * Tests logging from the call that makes an entry to the line in the file, the console and the
 * report sink. LogHelper takes entries and LogUtil queues, saves and reports them; both keep
 * process-wide state, so the fixture resets it before and after each test. A temporary data root,
 * in-memory preferences and a clock that stands still make file names and time stamps exact. Most
 * tests run without a worker, so a save writes in place; the last two start one and drive the
 * engine until the queued work is done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chat/foundation/logging/CsdkChatConnServiceView.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/logging/LogHelperDataAsset.h"
#include "chat/foundation/logging/LogUtil.h"
#include "chat/foundation/utils/ChatTime.h"
#include "chat/foundation/utils/VornMd5Encipher.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/RandomSource.h"
#include "runtime/encoding/SecretMask.h"
#include "runtime/threading/ThreadActionWorker.h"

namespace vorn::chat {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogKind;

// 2024-01-05 09:03:07 at UTC+8.
constexpr int64_t kStartUtcMs = 1704416587000;

// Answers from plain fields, which tests change between calls to act out a login; an empty role
// means none is known.
struct FakeConnService : CsdkChatConnServiceView {
    bool init = false;
    bool authMrg = false;
    std::optional<std::string> role;
    bool isInit() const override { return init; }
    bool hasAuthMrg() const override { return authMrg; }
    std::optional<std::string> roleId() const override { return role; }
};

// Answers like FakeConnService and notes whether the log store's lock was held while it was
// asked: the connection service may log (and so take that lock) while it answers.
struct LockProbeConnService : FakeConnService {
    // Mutable because the interface's methods are const and still have to count.
    mutable std::atomic<int> askedUnderLock{0};
    // Lets another thread take the store's lock through PendingCount. If the caller holds it, that
    // thread blocks, the wait runs out after two seconds and the count goes up. Trying from the
    // calling thread itself could deadlock instead of giving an answer.
    void Probe() const {
        // Shared with the thread, which may still be blocked when Probe gives up and returns.
        auto done = std::make_shared<std::promise<void>>();
        auto free = done->get_future();
        std::thread([done] {
            LogUtil::PendingCount();  // takes the store's lock
            done->set_value();
        }).detach();
        if (free.wait_for(std::chrono::seconds(2)) != std::future_status::ready) ++askedUnderLock;
    }
    bool isInit() const override {
        Probe();
        return init;
    }
    bool hasAuthMrg() const override {
        Probe();
        return authMrg;
    }
    std::optional<std::string> roleId() const override {
        Probe();
        return role;
    }
};

// A file that cannot be opened gives an empty list, so callers assert the size before indexing.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Gives an empty text while the file does not exist yet, which PeriodicSaveGoesThroughTheWorker
// relies on when it polls.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test left behind before the root, preferences and clock are
        // replaced.
        LogHelper::Reset();
        // The process id and test name keep test processes running at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("vorn-log-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        engine::Application::SetDataRoot(root.string());
        engine::PlayerPreferences::OpenInMemory();
        clock = std::make_shared<engine::ManualClock>(kStartUtcMs);
        ChatTime::SetClock(clock);
        // A fixed offset makes the expected 09:03:07 independent of the time zone of the machine.
        ChatTime::SetTimeZone(runtime::TimeZone::FixedOffset(std::chrono::hours(8)));
        CsdkChatConnServiceView::Register(nullptr);
    }
    void TearDown() override {
        LogHelper::Reset();
        LogHelperDataAsset::SetLoader(nullptr);
        CsdkChatConnServiceView::Register(nullptr);
        ChatTime::SetClock(nullptr);
        ChatTime::SetTimeZone(std::nullopt);
        engine::Application::Reset();
        // The error code overload keeps a failed deletion from throwing out of the tear-down.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Logs() const { return (root / "persistent" / "Logs").string(); }
    std::string LogFolder() const { return engine::Application::persistentDataPath() + "/Logs"; }

    fs::path root;
    // No test here advances it, so all entries of a test carry the same second and a restart gets
    // the same file name.
    std::shared_ptr<engine::ManualClock> clock;
};

TEST_F(LoggingTest, NothingIsFormattedWhileOff) {
    int calls = 0;
    // Counts and throws, so running it even once cannot go unnoticed. The unreachable return is
    // there to make the lambda's result a std::string.
    auto factory = [&] {
        ++calls;
        throw std::runtime_error("must not run");
        return std::string();
    };
    LogHelper::SetDebug(false);  // before any initialisation: nothing
    EXPECT_FALSE(LogHelper::IsInit());
    LogHelper::Log(factory);
    LogHelper::LogError(factory);
    LogHelper::LogWarning(factory);
    LogHelper::LogTrack(factory);
    EXPECT_EQ(calls, 0);

    LogHelper::SetDebug(true);
    // Checks the second way of being off: the helper stays initialised, but factories still must
    // not run.
    LogHelper::SetDebug(false);  // initialised, now off again
    LogHelper::Log(factory);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(LogHelper::IsInit());
}

TEST_F(LoggingTest, EntriesFileNameAndOrder) {
    LogCapture console;
    LogHelper::SetDebug(true);
    // A repeated start would add its opening lines again and break the count of ten below.
    LogHelper::SetDebug(true);  // initialises once
    std::string file = LogUtil::FilePath();
    // The file name has no leading zeros, unlike the time stamps inside the entries.
    EXPECT_EQ(fs::path(file).filename().string(), "2024-1-5-9-3-7.log");
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(LogFolder()));

    LogHelper::Log([] { return "hello"; });
    LogHelper::LogWarning([] { return std::string("careful"); });
    LogHelper::LogError([] { return std::string("quiet failure"); }, LogEnum::ERROR, false);
    LogHelper::LogTrack([] { return std::string("step"); });
    LogHelper::Log([] { return 42; });
    // A null C string has to become an empty entry, not a crash.
    LogHelper::Log([]() -> const char* { return nullptr; });
    EXPECT_EQ(console.Count(LogKind::Error, "quiet failure"), 0);
    EXPECT_EQ(console.Count(LogKind::Warning, "careful"), 1);
    EXPECT_EQ(console.Count(LogKind::Log, "hello"), 1);

    LogUtil::SaveLog();  // no worker running: written in place
    auto lines = ReadLines(file);
    // Four opening lines written at initialisation plus the six entries above.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0],
              "[INFO] 2024-01-05 09:03:07=>********************系统日志*********************   ]");
    EXPECT_EQ(lines[3],
              "[INFO] 2024-01-05 09:03:07=>********************运行日志*********************   ]");
    EXPECT_EQ(lines[4], "[INFO] 2024-01-05 09:03:07=>hello   ]");
    EXPECT_EQ(lines[5], "[WARNING] 2024-01-05 09:03:07=>careful   ]");
    EXPECT_EQ(lines[6], "[ERROR] 2024-01-05 09:03:07=>quiet failure   ]");
    EXPECT_EQ(lines[7], "[TRACK] 2024-01-05 09:03:07=>step   ]");
    EXPECT_EQ(lines[8], "[INFO] 2024-01-05 09:03:07=>42   ]");
    EXPECT_EQ(lines[9], "[INFO] 2024-01-05 09:03:07=>   ]");
    EXPECT_EQ(LogUtil::PendingCount(), 0u);

    // A second Init changes nothing but says so.
    LogHelper::Init(LogHelperInitArg(true, false, 5, CallStackLogMode::OnlyError));
    EXPECT_EQ(console.Count(LogKind::Warning, "this loghelper already init sucess !"), 1);
    EXPECT_EQ(LogUtil::FilePath(), file);
}

TEST_F(LoggingTest, CleanUpDeletesOnlyLogFilesOfTheLogFolder) {
    fs::create_directories(LogFolder() + "/sub");
    // "x.g" and "a.lo" come close to the extension without matching it, and "sub/keep.log" matches
    // but sits one folder deeper, where the clean-up must not go.
    for (const char* name : {"2023-1-1-1-1-1.log", "notes.txt", "x.g", "a.lo", "sub/keep.log"}) {
        std::ofstream(LogFolder() + "/" + name) << "old";
    }
    std::ofstream(engine::Application::persistentDataPath() + "/other.log") << "not in Logs";
    // The clean-up is part of initialisation, so the old files have to exist before this call.
    LogHelper::SetDebug(true);
    EXPECT_FALSE(fs::exists(LogFolder() + "/2023-1-1-1-1-1.log"));
    for (const char* name : {"notes.txt", "x.g", "a.lo", "sub/keep.log"}) {
        EXPECT_TRUE(fs::exists(LogFolder() + "/" + name)) << name;
    }
    EXPECT_TRUE(fs::exists(engine::Application::persistentDataPath() + "/other.log"));
    LogUtil::SaveLog();
    // Files with the extension log anywhere under the persistent folder.
    EXPECT_EQ(LogHelper::LogFileNum(), 3);
}

TEST_F(LoggingTest, AFailedSaveKeepsItsEntriesForTheNext) {
    LogCapture console;
    LogHelper::SetDebug(true);
    LogHelper::Log([] { return "kept"; });
    std::string file = LogUtil::FilePath();
    // A folder in the file's place makes opening fail even for a user who may write anywhere,
    // which changed permissions would not.
    fs::create_directories(file);  // the file's name is taken: it cannot be opened
    LogUtil::SaveLog();
    EXPECT_EQ(console.Count(LogKind::Error, "LogUtil.SaveLogThread: cannot open " + file), 1);
    EXPECT_GT(LogUtil::PendingCount(), 0u);

    fs::remove(file);
    // The same entries are tried again, without being logged a second time.
    LogUtil::SaveLog();
    EXPECT_EQ(LogUtil::PendingCount(), 0u);
    EXPECT_NE(ReadAll(file).find("kept"), std::string::npos);
}

TEST_F(LoggingTest, SecondStartInTheSameSecondAppends) {
    // Initialising through SetDebug alone deletes old .log files in the folder, as the clean-up
    // test shows. With these settings the first run's file is still there for the second.
    LogHelper::Init(LogHelperInitArg(false, false, 10000, CallStackLogMode::None));
    LogHelper::SetDebug(true);
    LogHelper::Log([] { return "first run"; });
    LogHelper::Dispose();
    std::string file = LogUtil::FilePath();

    LogHelper::Reset();
    LogHelper::Init(LogHelperInitArg(false, false, 10000, CallStackLogMode::None));
    LogHelper::SetDebug(true);
    // The clock has not moved, so the restarted helper arrives at the same name and has to append.
    EXPECT_EQ(LogUtil::FilePath(), file);
    LogHelper::Log([] { return "second run"; });
    LogHelper::Dispose();
    std::string text = ReadAll(file);
    EXPECT_NE(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
    EXPECT_LT(text.find("first run"), text.find("second run"));
}

TEST_F(LoggingTest, NoSecretReachesTheConsoleOrTheFile) {
    LogCapture console;
    LogHelper::SetDebug(true);
    // Puts secrets into several shapes: JSON fields, a query string, a colon with a space, single
    // quotes and a Bearer header. Harmless values stand between them to show that only the secrets
    // go.
    LogHelper::Log([] {
        return std::string(R"({"uid":"u1","token":"tok-abc123","productKey":"PK-SECRET"} )") +
               "sign=deadbeef&ts=1 authCode: XYZ987 actToken='act-1' Authorization: Bearer brr";
    });
    LogHelper::LogError([] { return std::string("login failed, password=hunter2"); });
    LogHelper::Dispose();
    std::string file = ReadAll(LogUtil::FilePath());
    std::string shown;
    for (const auto& line : console.Lines()) shown += line.text + "\n";
    // Looks for the bare values, so a secret left behind under any key or quoting is found in
    // either output.
    for (const char* secret :
         {"tok-abc123", "PK-SECRET", "deadbeef", "XYZ987", "act-1", "brr", "hunter2"}) {
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
        EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(file.find(R"("uid":"u1")"), std::string::npos);
    EXPECT_NE(file.find(R"("token":"***")"), std::string::npos);
    EXPECT_NE(file.find("ts=1"), std::string::npos);
    // Keys match as whole words: "design" ends in "sign" and "tokens" starts with "token", yet
    // neither may be masked.
    EXPECT_EQ(runtime::SecretMask::Scrub("design=ok tokens are fine"), "design=ok tokens are fine");
}

TEST_F(LoggingTest, ExceptionMessagesBecomeErrorEntries) {
    LogHelper::SetDebug(true);
    LogCapture console;
    // The message and the stack trace end up in one entry, joined by " || ".
    engine::Debug::Write(LogKind::Exception, "NullReference: boom", "at Game.Update()");
    engine::Debug::LogError("plain error");       // other kinds are not entries
    // The one error counted is "plain error" itself; a second would mean the exception's entry had
    // been echoed.
    EXPECT_EQ(console.Count(LogKind::Error), 1);  // no console line of its own
    LogHelper::Dispose();
    std::string file = ReadAll(LogUtil::FilePath());
    EXPECT_NE(file.find("[ERROR] 2024-01-05 09:03:07=>NullReference: boom || at Game.Update()   ]"),
              std::string::npos);
    EXPECT_EQ(file.find("plain error"), std::string::npos);
}

TEST_F(LoggingTest, ReportBatchesOfTwentyAndEveryEntryInOrder) {
    std::vector<ReportLogReq> reports;
    LogHelper::SetDebug(true);
    // Gets the opening lines into the file and then out of memory before the sink is set, so that
    // the first batch starts with "entry 0".
    LogUtil::SaveLog();  // the initial lines
    LogUtil::ClearAll();
    LogUtil::SetReportSink([&](const ReportLogReq& r) { reports.push_back(r); });
    for (int i = 0; i < 25; ++i) LogHelper::Log([i] { return "entry " + std::to_string(i); });
    // Of 25 entries the first 20 make one batch; the other five stay below the batch size and are
    // not reported here.
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].ItemStructs.size(), 20u);
    EXPECT_EQ(reports[0].ItemStructs[0].AccountID, "CPP");
    EXPECT_EQ(reports[0].ItemStructs[0].LOGType, "INFO");
    EXPECT_EQ(reports[0].ItemStructs[0].Level, LogReportLevel::LEVEL_INFO);
    // The reported content is the complete formatted line, not just the message.
    EXPECT_EQ(reports[0].ItemStructs[19].Content, "[INFO] 2024-01-05 09:03:07=>entry 19   ]");
    EXPECT_EQ(reports[0].DeviceID, LogUtil::DeviceId());
    LogUtil::SaveLog();
    auto lines = ReadLines(LogUtil::FilePath());
    // The four opening lines were already on disk. All 25 entries follow, so reporting an entry
    // does not take it out of the save.
    ASSERT_EQ(lines.size(), 4u + 25u);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(lines[4 + i], "[INFO] 2024-01-05 09:03:07=>entry " + std::to_string(i) + "   ]");
    }
    EXPECT_EQ(ReportLevelOf(LogEnum::TRACK), LogReportLevel::LEVEL_DEBUG);
    EXPECT_EQ(ReportLevelOf(LogEnum::WARNING), LogReportLevel::LEVEL_WARN);
}

TEST_F(LoggingTest, DeviceIdIsMadeOnceAndTakesTheRoleOnce) {
    auto service = std::make_shared<FakeConnService>();
    // Registered before logging starts but not yet logged in, so the new id is made without a
    // role.
    CsdkChatConnServiceView::Register(service);
    LogHelper::SetDebug(true);
    std::string id = engine::PlayerPreferences::GetString("DeviceId");
    // A digest of 32 characters followed by six underscores, 38 in all.
    ASSERT_EQ(id.size(), 32u + 1u + 5u);
    EXPECT_EQ(id.substr(32), "______");
    EXPECT_EQ(LogUtil::DeviceId(), id);

    service->authMrg = true;
    service->role = "r1";
    // The role is added when the id is next asked for after login; asking again must not add
    // "___r1" a second time.
    EXPECT_EQ(LogUtil::DeviceId(), id + "___r1");
    EXPECT_EQ(LogUtil::DeviceId(), id + "___r1");  // once

    // A stored id is used unchanged by the next start.
    LogHelper::Reset();
    engine::PlayerPreferences::SetString("DeviceId", "stored-id");
    // With the login gone no role is added, so the stored text comes back exactly.
    service->authMrg = false;
    LogHelper::SetDebug(true);
    EXPECT_EQ(LogUtil::DeviceId(), "stored-id");
}

TEST_F(LoggingTest, SeededDeviceIdIsTheDigestOfTheTimeAndTheDrawnNumber) {
    // Must come before SetDebug, because the id is made during initialisation.
    LogUtil::SetRandomSeed(5);
    LogHelper::SetDebug(true);
    // A second source with the same seed repeats the first draw, so the test can rebuild the
    // digest input of time, "&", number, "&".
    const int drawn = engine::RandomSource(5).Between(0, 9998);
    const std::string expected = VornMd5Encipher::GetMD5Hash(std::to_string(kStartUtcMs) + "&" +
                                                             std::to_string(drawn) + "&") +
                                 "______";
    EXPECT_EQ(engine::PlayerPreferences::GetString("DeviceId"), expected);

    // The same seed and time on a fresh device give the same id.
    LogHelper::Reset();
    // Otherwise the stored id would be reused and the comparison would prove nothing. The seed is
    // set again to restart the sequence at its first number.
    engine::PlayerPreferences::DeleteAll();
    LogUtil::SetRandomSeed(5);
    LogHelper::SetDebug(true);
    EXPECT_EQ(LogUtil::DeviceId(), expected);
    LogUtil::SetRandomSeed(std::nullopt);
}

TEST_F(LoggingTest, TheConnectionServiceIsAskedOutsideTheStoreLock) {
    auto service = std::make_shared<LockProbeConnService>();
    service->init = true;
    service->authMrg = true;
    service->role = "r7";
    CsdkChatConnServiceView::Register(service);
    LogHelper::SetDebug(true);
    LogHelper::Log([] { return "entry"; });
    LogUtil::SaveLog();  // no worker: the save asks whether the service is initialised
    // Finding the role in the id shows that the service really was asked, so the zero below is not
    // just a lack of questions.
    EXPECT_NE(LogUtil::DeviceId().find("___r7"), std::string::npos);
    EXPECT_NE(ReadAll(LogUtil::FilePath()).find("entry"), std::string::npos);
    // Counts the probes that ran out of time; one is enough to show a question asked with the lock
    // held.
    EXPECT_EQ(service->askedUnderLock.load(), 0);
}

TEST_F(LoggingTest, DisposeFlushesInPlaceAndLaterEntriesWait) {
    LogHelper::SetDebug(true);
    LogHelper::Log([] { return "before dispose"; });
    LogHelper::Dispose();  // no worker at all
    std::string file = LogUtil::FilePath();
    EXPECT_NE(ReadAll(file).find("before dispose"), std::string::npos);
    // A second Dispose must be harmless and must not stop later entries from being taken.
    LogHelper::Dispose();
    LogHelper::Log([] { return "after dispose"; });
    // Entries logged after Dispose are kept in memory but not written.
    EXPECT_EQ(LogUtil::PendingCount(), 1u);
    EXPECT_EQ(ReadAll(file).find("after dispose"), std::string::npos);
}

TEST_F(LoggingTest, ViewerListsAndCallStack) {
    LogHelper::Init(LogHelperInitArg(true, true, 10000, CallStackLogMode::OnlyError));
    LogHelper::SetDebug(true);
    // Has to stay directly above the LogError call: the test looks for that call's line number in
    // the stack, so anything put between the two breaks it.
    const int errorLine = __LINE__ + 1;
    LogHelper::LogError([] { return "with stack"; });
    LogHelper::LogWarning([] { return std::string("w"); });
    // These are the four opening lines, since the test logs no INFO entry itself.
    EXPECT_EQ(LogHelper::LogNum(LogEnum::INFO), 4);
    EXPECT_EQ(LogHelper::LogNum(LogEnum::ERROR), 1);
    EXPECT_EQ(LogHelper::LogNum(LogEnum::ALL),
              LogHelper::LogNum(LogEnum::INFO) + LogHelper::LogNum(LogEnum::WARNING) +
                  LogHelper::LogNum(LogEnum::ERROR) + LogHelper::LogNum(LogEnum::TRACK));
    auto errors = LogUtil::GetList(LogEnum::ERROR);
    // GetList returns something that can be null, so this has to stop the test before it is
    // dereferenced.
    ASSERT_TRUE(errors);
    const std::string& entry = (*errors)[0].content;
    EXPECT_NE(entry.find("with stack   \n# "), std::string::npos);
    // The caller's frame shows its file and line from the debug information.
    const std::string here = "logging_test.cpp/." + std::to_string(errorLine) + " @";
    EXPECT_NE(entry.find(here), std::string::npos) << entry;
    // The closing bracket comes after the stack, so the stack is part of the entry rather than a
    // line of its own.
    EXPECT_EQ((*errors)[0].content.back(), ']');
    LogHelper::ClearLogView();
    EXPECT_EQ(LogHelper::LogNum(), 0);
}

TEST_F(LoggingTest, MissingSettingsLeaveLoggingOff) {
    // An empty optional means there are no settings; SetDebug(true) then cannot initialise, and
    // the factory below must not run.
    LogHelperDataAsset::SetLoader([] { return std::optional<LogHelperData>(); });
    int calls = 0;
    LogHelper::SetDebug(true);
    LogHelper::Log([&] { return ++calls; });
    EXPECT_FALSE(LogHelper::IsInit());
    EXPECT_EQ(calls, 0);
    LogHelper::Dispose();  // never loaded: nothing
}

TEST_F(LoggingTest, FolderOpenerRunsNoShell) {
    // Turns an exception into its message so that each call can be checked in one line.
    auto raised = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    // No platform has been set yet, and the message shows that the default is Android, where
    // opening a folder is refused.
    EXPECT_EQ(raised([] { LogUtil::OpenLogDictory(); }),
              "Not support open folder on 'Android' platform.");
    engine::Application::SetPlatform(engine::PlatformKind::EditorOnWindows);
    std::string missing = (root / "nowhere").string();
    // The path is checked before anything is opened, and the message carries it unchanged.
    EXPECT_EQ(raised([&] { LogUtil::Execute(missing); }), "找不到路径:" + missing);
    EXPECT_EQ(raised([&] { LogUtil::Execute(root.string()); }), "");
    ASSERT_FALSE(engine::Application::openedUrls().empty());
    // The folder is opened as a file URL through Application, which records it, so the test sees
    // the request without a window or a command.
    EXPECT_EQ(engine::Application::openedUrls().back(), "file://" + root.string());
}

TEST_F(LoggingTest, ASaveQueuedBeforeDisposeWritesNothingAfterIt) {
    engine::Engine engine(std::make_shared<engine::ManualClock>());
    runtime::ThreadActionWorker::Init();
    LogHelper::SetDebug(true);
    std::promise<void> release;
    // A shared future, because the worker's action has to be copyable if it is held in a
    // std::function, and a plain future can only be moved.
    auto gate = release.get_future().share();
    // Keeps the worker busy so that the save below stays queued while Dispose does its own
    // writing.
    runtime::ThreadActionWorker::Add([gate] { gate.wait(); }, std::string("gate"));
    LogHelper::Log([] { return "before dispose"; });
    LogUtil::SaveLog();  // queued behind the gate
    LogUtil::Dispose();  // writes in place
    LogHelper::Log([] { return "after dispose"; });
    std::atomic<bool> drained{false};
    // Queued after the save, so once it has run the save has had its turn and the file can be
    // checked.
    runtime::ThreadActionWorker::Add([&] { drained = true; }, std::string("drained"));
    // Must come before RunUntil, or the worker would wait at the gate and nothing behind it would
    // run.
    release.set_value();
    ASSERT_TRUE(engine.RunUntil([&] { return drained.load(); }, 10));
    std::string text = ReadAll(LogUtil::FilePath());
    EXPECT_NE(text.find("before dispose"), std::string::npos);
    EXPECT_EQ(text.find("after dispose"), std::string::npos);
    // The late save found logging disposed and left the new entry pending.
    EXPECT_EQ(LogUtil::PendingCount(), 1u);
}

TEST_F(LoggingTest, PeriodicSaveGoesThroughTheWorker) {
    engine::Engine engine(std::make_shared<engine::ManualClock>());
    runtime::ThreadActionWorker::Init();
    LogHelper::SetDebug(true);
    LogHelper::Log([] { return "through the worker"; });
    LogUtil::SaveLog();
    std::string file = LogUtil::FilePath();
    // The write now happens on the worker, so the test runs the engine and reads the file again
    // until the entry shows up.
    EXPECT_TRUE(engine.RunUntil(
        [&] { return ReadAll(file).find("through the worker") != std::string::npos; }, 10));
    // The byte FF is not valid UTF-8 and comes out as the replacement character U+FFFD, which is
    // EF BF BD in UTF-8.
    EXPECT_EQ(LogUtil::ToEncoding("ok\xff", "gbk"), "ok\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vorn::chat
