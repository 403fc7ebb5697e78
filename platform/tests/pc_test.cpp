/*
 * Checks the PC SDK against a simulated native library, and checks zip extraction against real and
 * hand-built archives. The fixture installs the simulator and a fake engine window before a test
 * runs. A test then writes the project settings, creates the SDK from them and reads back the
 * native calls the simulator recorded. Results go the other way: the simulator answers inline, on
 * its own thread or during its update call, and the callback slots hear the answer when the engine
 * runs a frame. The zip tests share the fixture mainly for its temporary root folder.
 */
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "engine/pc/ReVaro.h"
#include "engine/pc/User32.h"
#include "platform/pc/SDKHarmony.h"
#include "platform/pc/SDKPC.h"
#include "platform/pc/ZipUtil.h"
#include "platform/sdk/UDebug.h"
#include "platform/tests/PlatformFixture.h"

using namespace vorn::platform;
using namespace vorn::platform::testing;
using vorn::engine::Application;
using vorn::engine::LogKind;
using vorn::engine::pc::ReVaroSimulator;
using vorn::engine::pc::User32;
using CB = VornUSDKCallback;
namespace fs = std::filesystem;

namespace {

// The simulator has to be installed before SDKPC::Create, because construction already makes
// native calls. The base fixture is set up first and torn down last, so the engine exists for as
// long as the simulator does.
struct PcTest : PlatformFixture {
    // Shared with the engine's global slot, so a test can script answers and read calls on the
    // same object the SDK talks to.
    std::shared_ptr<ReVaroSimulator> native = std::make_shared<ReVaroSimulator>();
    void SetUp() override {
        PlatformFixture::SetUp();
        vorn::engine::pc::SetReVaro(native);
        Application::SetProductName("Vorn Game");
        // The owner is given as process 4242, so the window counts as foreign when the editor test
        // compares it with the id of the test's own process.
        User32::AddWindow(0x51, "EngineWindowClass", "Vorn Game", 4242);
    }
    void TearDown() override {
        // Answers may still be on their way on native threads, so they are waited for before the
        // library, the windows and the engine go away.
        native->WaitIdle();
        vorn::engine::pc::SetReVaro(nullptr);
        User32::Reset();
        PlatformFixture::TearDown();
    }
    // Construction reads this resource, so call it before SDKPC::Create; a later call replaces the
    // whole text.
    void Project(const std::string& json) {
        vorn::engine::Resources::SetText("Configs/VornUProject", json);
    }
    // Gives the arguments of the latest registration, or an empty list if there was none. Code
    // that indexes the result relies on the SDK having registered first.
    std::vector<std::string> Register() {
        auto calls = native->callsOf("RegisterLifeCycle_PcSdk");
        return calls.empty() ? std::vector<std::string>{} : calls.back().args;
    }
};

}  // namespace

TEST_F(PcTest, ConstructionRegistersTheLifeCycleByTheProjectSettings) {
    // Flags and numbers arrive as texts here, and ProjectJson is a text that itself holds JSON.
    // One level of escaping is removed on the way, so the library gets {"p":1}.
    Project(
        R"({"isDebug":"false","platform":"3","ProjectJson":"{\"p\":1}","isPublishPackage":"True"})");
    auto sdk = SDKPC::Create();
    ASSERT_TRUE(sdk);
    EXPECT_FALSE(sdk->SetEnableLog);
    EXPECT_TRUE(sdk->isPublishPackage);
    EXPECT_EQ(sdk->ChannelType, 3);
    std::string streaming = Application::streamingAssetsPath();
    // The first argument is the engine window's handle in decimal: 0x51 is 5 * 16 + 1 = 81. With
    // debug off, the log folder lies under the persistent data path.
    EXPECT_EQ(Register(), (std::vector<std::string>{"81", "3", R"({"p":1})",
                                                    Application::persistentDataPath() + "/GameLog",
                                                    streaming + "/respath"}));
    // With logging off the native switch is not called at all, rather than called with false.
    EXPECT_EQ(native->callsOf("SetEnableLog_PcSdk").size(), 0u);
    EXPECT_EQ(native->callsOf("SetPublishPackage_PcSdk").size(), 1u);
    EXPECT_FALSE(UDebug::m_Log);
}

TEST_F(PcTest, DebugBuildsKeepTheirLogsTwoFoldersAboveTheStreamingAssets) {
    Project(R"({"isDebug":"True","platform":"1"})");
    auto sdk = SDKPC::Create();
    ASSERT_TRUE(sdk);
    auto calls = native->calls();
    ASSERT_FALSE(calls.empty());
    // The log switch must be the very first native call, ahead of the registration, so that the
    // library already logs while it registers.
    EXPECT_EQ(calls[0].function, "SetEnableLog_PcSdk");
    std::string streaming = Application::streamingAssetsPath();  // <root>/<id>/data/StreamingAssets
    // Each parent_path drops one component: <root>/<id>/data/StreamingAssets becomes
    // <root>/<id>/data and then <root>/<id>, so the logs go to <root>/<id>/GameLog.
    std::string up2 = fs::path(streaming).parent_path().parent_path().string();
    EXPECT_EQ(Register()[3], up2 + "/GameLog");
    EXPECT_TRUE(log->Contains("上两层路径为：" + up2 + "/GameLog"));
    EXPECT_TRUE(UDebug::m_Log);
    EXPECT_EQ(UDebug::logTxtPath(), Application::persistentDataPath() + "/logText.txt");
}

TEST_F(PcTest, APlatformSettingThatIsNoIntegerFailsConstruction) {
    // "1x" shows that leading digits are not enough, and {} shows that a missing setting is
    // refused in the same way as a malformed one.
    for (const char* json :
         {R"({"platform":"pc"})", R"({"isDebug":"true","platform":"1x"})", "{}"}) {
        Project(json);
        EXPECT_EQ(SDKPC::Create(), nullptr) << json;
    }
    // The log is not cleared between the rounds, so the three errors are one for each setting
    // tried.
    EXPECT_EQ(log->Count(LogKind::Error, "\"platform\" is not an integer"), 3);
}

TEST_F(PcTest, TheEditorUsesTheForegroundWindowOfThisProcessOnly) {
    Application::SetPlatform(vorn::engine::PlatformKind::EditorOnWindows);
    // This window carries the real id of the test process, which is what makes it acceptable as
    // the editor's own.
    User32::AddWindow(0x77, "Editor", "Editor", static_cast<unsigned long>(::getpid()));
    User32::SetForegroundWindow(0x77);
    EXPECT_EQ(SDKPC::GetEngineWindowHandle(), 0x77);
    // The answer becomes 0 even though window 0x77 of this process still exists: there is no
    // fallback to a window that is not in front.
    User32::SetForegroundWindow(0x51);  // another process's window
    EXPECT_EQ(SDKPC::GetEngineWindowHandle(), 0);
}

TEST_F(PcTest, PayRenamesOnlyTheMemberAndSendsTheRoleFirst) {
    Project(R"({"platform":"1"})");
    auto sdk = SDKPC::Create();
    ASSERT_TRUE(sdk);
    // The goods id deliberately contains the text extraParams. Renaming by plain text replacement
    // would damage this value too, whereas the expected order has only the member's key changed to
    // customMsg.
    OrderInfo order{"extraParams-goods", "e30=", "cp1", ""};
    GameRoleInfo role{"s1", "S", "9", "Hero", ""};
    std::string heard;
    sdk->pay(order, role,
             [&](EPcsdkErrorCode c, std::shared_ptr<VornUPaymentOrder> o, const std::string& m) {
                 heard = EPcsdkErrorCodeName(c) + (o ? "/order" : "/none") + "/" + m;
             });
    // The role is argument 0 and the order argument 1; at(0) throws if the payment never reached
    // the library.
    auto pay = native->callsOf("Pay_PcSdk").at(0);
    EXPECT_EQ(pay.args[0], ToJson(role));
    EXPECT_EQ(
        pay.args[1],
        R"({"goodsId":"extraParams-goods","customMsg":"e30=","cpOrder":"cp1","callbackUrl":""})");
    native->RegisterUpdate_PcSdk(0.1f);  // the library answers during its update call
    EXPECT_TRUE(heard.empty());          // ... and the answer waits for the main thread's frame
    engine->RunFrame();
    EXPECT_EQ(heard, R"(Success/order/{"orderId":"PC-ORDER-1"})");
}

TEST_F(PcTest, NativeResultsHopToTheMainThreadAndMaskTheToken) {
    Project(R"({"isDebug":"true","platform":"1"})");
    auto sdk = SDKPC::Create();
    ASSERT_TRUE(sdk);
    // From here on the library answers on a thread of its own, so a slot that runs on the main
    // thread proves the hop.
    native->SetDelivery(ReVaroSimulator::Delivery::NativeThread);
    auto mainId = std::this_thread::get_id();
    std::vector<std::string> got;
    // Combined with every later call, so one call on a wrong thread leaves it false for the rest
    // of the test.
    bool onMain = true;
    CB::OnLoginStateCallBack = [&](EPcsdkErrorCode c, std::shared_ptr<UserInfo> u,
                                   const std::string&, bool sw) {
        onMain = onMain && std::this_thread::get_id() == mainId;
        got.push_back(EPcsdkErrorCodeName(c) + ":" +
                      (u ? u->userId + "/" + u->accessToken : "none") +
                      (sw ? ":switch" : ":login"));
    };
    sdk->Login();
    // The answer has certainly been delivered after this wait, so the empty list below shows that
    // it is parked for a frame rather than merely late.
    native->WaitIdle();
    EXPECT_TRUE(got.empty());
    engine->RunFrame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "Success:20001/pc-access-token-51c2:login");
    EXPECT_TRUE(onMain);
    EXPECT_EQ(sdk->GetUserId(), "20001");

    // A negative code with a message that is no JSON: the slot must hear a failed switch, without
    // a user.
    native->SetAnswer("SwitchAccount_PcSdk", {-1, "nope"});
    sdk->switchAccount();
    native->WaitIdle();  // each delivery has a thread of its own: keep the two apart
    // The code says success but the message cannot be parsed, so the login slot must hear Failed
    // instead.
    native->SetAnswer("Login_PcSdk", {0, "not json"});
    sdk->Login();
    native->WaitIdle();
    // Nested past the cap, or an array where a text belongs: as malformed.
    native->SetAnswer("Login_PcSdk",
                      {0, R"({"userId":)" + std::string(3000, '[') + std::string(3000, ']') + "}"});
    sdk->Login();
    native->WaitIdle();
    native->SetAnswer("Login_PcSdk", {0, R"({"userId":["20002"],"accessToken":"t"})"});
    sdk->Login();
    native->WaitIdle();
    // One frame hands over all four waiting answers, in the order they were sent: the switch
    // first, then the three bad logins.
    engine->RunFrame();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1], "Failed:none:switch");
    EXPECT_EQ(got[2], "Failed:none:login");
    EXPECT_EQ(got[3], "Failed:none:login");
    EXPECT_EQ(got[4], "Failed:none:login");
    EXPECT_EQ(SDKBase::userInfo->accessToken, "pc-access-token-51c2");  // untouched by the bad one

    std::ifstream in(UDebug::logTxtPath());
    std::string file((std::istreambuf_iterator<char>(in)), {});
    // Each line starts with its local time to the millisecond.
    EXPECT_TRUE(
        std::regex_search(file, std::regex(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\S)")))
        << file;
    // The line proves that the login result was logged at all; without it, the search for the
    // token below could pass on an empty file.
    EXPECT_NE(file.find("LoginCall========code:Success=================msg:"), std::string::npos);
    EXPECT_EQ(file.find("pc-access-token"), std::string::npos);
    // The console is checked separately from the file, since a text masked in one could still
    // appear in the other.
    for (auto& line : log->Lines())
        EXPECT_EQ(line.text.find("pc-access-token"), std::string::npos) << line.text;
}

TEST_F(PcTest, HandlersReachTheirSlots) {
    Project(R"({"platform":"1"})");
    auto sdk = SDKPC::Create();
    ASSERT_TRUE(sdk);
    // Inline answers arrive while the SDK's call is still running, yet the slots are still
    // expected to hear them in the frame below.
    native->SetDelivery(ReVaroSimulator::Delivery::Inline);
    std::vector<std::string> got;
    // The recorder copies the tag but refers to the list, so the returned callbacks must not be
    // used after this test's locals are gone.
    auto rec = [&](std::string tag) {
        return [&got, tag](EPcsdkErrorCode c, const std::string& m) {
            got.push_back(tag + ":" + EPcsdkErrorCodeName(c) + ":" + m);
        };
    };
    CB::OnProtocolAgreeCallBack = rec("agree");
    CB::OnCpKickOffCallBack = rec("kick");
    CB::OnAccountCancelCallBack = rec("cancel");
    CB::OnLogoutCallBack = rec("logout");
    CB::OnShowUserCenterCallBack = rec("center");
    // A single Init yields two results, the protocol answer and then the init answer, which is why
    // the expected list starts with "agree".
    sdk->Init(rec("init"));
    sdk->logout();
    sdk->ShowUserCenter();
    // The kind selects the slot: 1 goes to the kick-off slot, 2 to the account-cancel slot, and 3
    // to neither, so "other" is absent from the six expected entries.
    native->SendKickOff(1, "addicted");
    native->SendKickOff(2, "closing");
    native->SendKickOff(3, "other");
    engine->RunFrame();
    EXPECT_EQ(got, (std::vector<std::string>{
                       "agree:Success:protocol agreed", "init:Success:init success",
                       "logout:Success:logout success", "center:Success:user centre closed",
                       "kick:Success:addicted", "cancel:Success:closing"}));
    EXPECT_FALSE(CB::OnInitCallBack);  // the init handler empties its slot
    sdk->SetWebBrowserFunc();
    native->OpenBrowser("https://example.invalid/help");
    engine->RunFrame();
    EXPECT_EQ(Application::openedUrls(),
              (std::vector<std::string>{"https://example.invalid/help"}));

    EXPECT_FALSE(engine->quitRequested());
    // Changes only the protocol part of Init's answers; no init callback is needed to see the
    // effect.
    native->SetAnswer("Init_PcSdk.agree", {-1, "declined"});
    sdk->Init(nullptr);
    engine->RunFrame();
    // Either state is accepted, because the frame may have carried out the quit already or may
    // only have noted the request.
    EXPECT_TRUE(engine->quitRequested() || engine->hasQuit());  // refusing the protocol quits

    EXPECT_EQ(sdk->GetChannelId(), 3);
    EXPECT_EQ(sdk->getCii(), 3);
    EXPECT_EQ(sdk->GetProjectId(), "pc-product");
    EXPECT_EQ(sdk->GetDeviceNum(), "pc-device-0001");
    EXPECT_EQ(sdk->GetChannelName(), "pc-channel");
    EXPECT_EQ(sdk->GetUserName(), "PcPlayer");
    sdk->EnterGame({"s", "n", "r", "rn", ""});
    sdk->CpKickOffCallBackWithResult("ok");
    sdk->CustomService();
    sdk->CancelAccount_Mobile();
    // The count of one below includes the frames run earlier in this test, so none of them called
    // the native update by itself.
    sdk->RegisterUpdate(0.5f);
    sdk->UnregisterLifeCycle();
    for (const char* f :
         {"EnterGame_PcSdk", "CpKickOffCallBackWithResult_PcSdk", "CustomService_PcSdk",
          "CancelAccount_PcSdk", "RegisterUpdate_PcSdk", "UnregisterLifeCycle_PcSdk"})
        EXPECT_EQ(native->callsOf(f).size(), 1u) << f;
    SDKPC::SetDebug();
    // The count covers the whole test, construction included, so exactly one call to the log
    // switch is allowed.
    EXPECT_EQ(native->callsOf("SetEnableLog_PcSdk").size(), 1u);
}

TEST_F(PcTest, TheHarmonyShellKeepsTheBaseBehaviour) {
    // The base texts reach the console only while this switch is on, and the log check below
    // depends on one.
    UDebug::m_Log = true;
    SDKHarmony harmony;
    bool called = false;
    // Init merely stores the callback in its slot here; the flag stays false to the end because
    // nothing answers it.
    harmony.Init([&](EPcsdkErrorCode, const std::string&) { called = true; });
    EXPECT_TRUE(static_cast<bool>(CB::OnInitCallBack));
    EXPECT_TRUE(log->Contains("Init======Base"));
    EXPECT_EQ(harmony.GetUserName(), "");
    EXPECT_EQ(harmony.GetChannelId(), 0);
    EXPECT_FALSE(harmony.IsChannelHasExitDialog_Android());
    EXPECT_EQ(harmony.marketBundleMap.at(MARKET_EVENT::MARKET_PAY_SUCCESS), "MARKET_PAY_SUCCESS");
    EXPECT_EQ(harmony.marketBundleMap.size(), 10u);
    EXPECT_FALSE(called);
}

namespace {

// Writes a zip with the given entries (a name ending in "/" is a folder).
void MakeZip(const fs::path& path,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    // An ASSERT in this helper returns from the helper alone: the test is marked as failed but
    // carries on, perhaps without a complete archive.
    fs::create_directories(path.parent_path());
    int err = 0;
    // ZIP_TRUNCATE drops an existing archive, so tests can build several in turn under the same
    // name.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (auto& [name, data] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The extra byte keeps the request above zero for empty entries. The last argument of
        // zip_source_buffer hands the buffer to libzip, which reads it as late as zip_close and
        // frees it itself, so it must not be freed here.
        auto* copy = static_cast<char*>(malloc(data.size() + 1));
        memcpy(copy, data.data(), data.size());
        zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0)
            << name;
    }
    // libzip writes the archive at this point, so errors in the entries' data can surface here
    // rather than when they were added.
    ASSERT_EQ(zip_close(z), 0);
}

// One entry of a zip written byte by byte, for archives libzip would not write: sizes declared
// in the ZIP64 field, repeated names, a wrong checksum.
struct RawEntry {
    std::string name;
    std::string data;
    std::optional<uint64_t> declaredSize;  // the ZIP64 uncompressed size, if any
    // Changes the stored checksum alone; the packed data stays intact, so the fault shows up only
    // once the entry is unpacked.
    bool badCrc = false;
};

// Builds the archive in two strings at once: out takes each local header with its data, while
// central collects the matching directory records. The directory is appended after the last entry,
// followed by the end record that says where it starts.
void MakeRawZip(const fs::path& path, const std::vector<RawEntry>& entries) {
    std::string out, central;
    // Writes the lowest byte first, as zip requires: put(s, 0x0201, 2) appends 01 and then 02.
    auto put = [](std::string& s, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    };
    for (const auto& e : entries) {
        // Room for the whole packed stream, so that one deflate call with Z_FINISH can complete
        // it.
        std::string packed(compressBound(static_cast<uLong>(e.data.size())) + 64, '\0');
        z_stream z{};
        // Negative window bits select a raw deflate stream without zlib's header and trailer,
        // which is the form a zip entry stores.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
        z.avail_in = static_cast<uInt>(e.data.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        // Cut to the bytes really produced, because the size of this string is later written as
        // the entry's compressed size.
        packed.resize(z.total_out);
        deflateEnd(&z);
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                   static_cast<uInt>(e.data.size())));
        if (e.badCrc) crc ^= 1;
        const bool zip64 = e.declaredSize.has_value();
        std::string extra;
        if (zip64) {
            // The ZIP64 field has id 1 and a body of 16 bytes: the uncompressed size, then the
            // compressed size, 8 bytes each. The first is the declared value and may differ from
            // the real data.
            put(extra, 1, 2);
            put(extra, 16, 2);
            put(extra, *e.declaredSize, 8);
            put(extra, packed.size(), 8);
        }
        // Local and central headers share this run of fields; the central one merely has an extra
        // version in front. Captures the entry's values, so it must come after the extra field is
        // complete.
        auto header = [&](std::string& s, bool isCentral) {
            if (isCentral) put(s, 45, 2);  // made by
            put(s, 45, 2);                 // needed
            put(s, 0, 2);                  // flags
            put(s, 8, 2);                  // deflate
            put(s, 0, 2);
            put(s, 0x21, 2);  // 1980-01-01
            put(s, crc, 4);
            // All ones in a 32-bit size field sends the reader to the ZIP64 field for the real
            // value.
            put(s, zip64 ? 0xFFFFFFFFu : packed.size(), 4);
            put(s, zip64 ? 0xFFFFFFFFu : e.data.size(), 4);
            put(s, e.name.size(), 2);
            put(s, extra.size(), 2);
        };
        // Taken before the local header is appended, because the directory record has to point at
        // that header's first byte.
        const uint64_t offset = out.size();
        put(out, 0x04034b50, 4);
        header(out, false);
        out += e.name + extra + packed;
        put(central, 0x02014b50, 4);
        header(central, true);
        put(central, 0, 2);  // comment
        put(central, 0, 2);  // disk
        put(central, 0, 2);  // internal attributes
        put(central, 0, 4);  // external attributes
        put(central, offset, 4);
        central += e.name + extra;
    }
    const uint64_t centralAt = out.size();
    out += central;
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    // The entry count is stored twice, for this disk and for the whole archive; they agree as
    // there is a single disk.
    put(out, entries.size(), 2);
    put(out, entries.size(), 2);
    put(out, central.size(), 4);
    put(out, centralAt, 4);
    put(out, 0, 2);
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test opens it.
    std::ofstream(path, std::ios::binary) << out;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails instead of throwing.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST_F(PcTest, ZipExtractionWritesEveryEntryInsideTheFolder) {
    fs::path zip = root / "a.zip", out = root / "out";
    MakeZip(zip,
            {{"top.txt", "top"}, {"dir/", ""}, {"dir/sub/deep.bin", std::string(100000, 'x')}});
    auto r = ZipUtil::ExtractZip(zip.string(), out.string());
    ASSERT_TRUE(r.ok) << r.error;
    // The archive has three entries, but the folder entry is not counted as a file.
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(Read(out / "top.txt"), "top");
    EXPECT_EQ(Read(out / "dir/sub/deep.bin"), std::string(100000, 'x'));
    auto again = ZipUtil::ExtractZip(zip.string(), out.string());
    EXPECT_FALSE(again.ok);  // files that exist are not overwritten
    EXPECT_NE(again.error.find("already exists"), std::string::npos);
}

TEST_F(PcTest, ZipEntriesThatWouldLandOutsideAreRefusedBeforeAnythingIsWritten) {
    fs::path out = root / "out", outside = root / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    // The link sits inside the target but leads out of it. An entry named link/evil.txt contains
    // no ".." at all, so checking the name's text would not catch it.
    fs::create_symlink(outside, out / "link");
    struct Case {
        const char* what;
        std::string name;
    };
    Case cases[] = {
        {"parent", "../evil.txt"},
        {"nested parent", "ok/../../evil.txt"},
        {"absolute", "/tmp/vorn-evil.txt"},
        {"through a link", "link/evil.txt"},
    };
    for (auto& c : cases) {
        fs::path zip = root / "slip.zip";
        // The harmless entry comes first on purpose: if entries were checked one by one while
        // writing, first.txt would already exist when the second is refused.
        MakeZip(zip, {{"first.txt", "1"}, {c.name, "evil"}});
        auto r = ZipUtil::ExtractZip(zip.string(), out.string());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        EXPECT_FALSE(fs::exists(out / "first.txt")) << c.what;  // nothing at all was written
        EXPECT_FALSE(fs::exists(root / "evil.txt")) << c.what;
        EXPECT_FALSE(fs::exists(outside / "evil.txt")) << c.what;
    }
    EXPECT_FALSE(fs::exists("/tmp/vorn-evil.txt"));

    auto missing = ZipUtil::ExtractZip((root / "none.zip").string(), out.string());
    EXPECT_FALSE(missing.ok);
    std::ofstream(root / "bad.zip") << "not a zip";
    auto bad = ZipUtil::ExtractZip((root / "bad.zip").string(), out.string());
    EXPECT_FALSE(bad.ok);
    fs::path big = root / "big.zip";
    // 5000 bytes against a limit of 1000, passed as the third argument.
    MakeZip(big, {{"a", std::string(5000, 'a')}});
    EXPECT_FALSE(ZipUtil::ExtractZip(big.string(), (root / "big").string(), 1000).ok);
}

TEST_F(PcTest, CraftedZipsAreRefusedAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        const char* error;
    };
    const Case cases[] = {
        // The declared sizes wrap a 64-bit total to 0: 4 MiB against a 1 MiB cap.
        {"size wraps the total",
         {{"huge.bin", std::string(4 << 20, 'z'), UINT64_MAX, false}, {"small.txt", "x", 1, false}},
         "past the limit"},
        {"same name twice",
         {{"a.txt", "first", std::nullopt, false}, {"a.txt", "second", std::nullopt, false}},
         "appears twice"},
        {"fails part-way",
         {{"first.txt", "1", std::nullopt, false}, {"second.txt", "2", std::nullopt, true}},
         "cannot extract"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path zip = root / "crafted.zip", out = root / "crafted";
        // Each case starts without the target folder, so what is found afterwards comes from that
        // case alone.
        fs::remove_all(out);
        MakeRawZip(zip, c.entries);
        auto r = ZipUtil::ExtractZip(zip.string(), out.string(), 1 << 20);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // The target may be missing or may exist empty; what counts is that no file is left in it,
        // even when the second entry fails after the first was good.
        EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out));
        for (auto& e : fs::directory_iterator(root))  // no staging folder is left either
            EXPECT_EQ(e.path().filename().string().find(".crafted.extract-"), std::string::npos);
    }
    // The same writer's well-formed archive extracts.
    MakeRawZip(root / "good.zip", {{"a.txt", "alpha", std::nullopt, false},
                                   {"b/c.txt", "gamma", std::nullopt, false}});
    auto good = ZipUtil::ExtractZip((root / "good.zip").string(), (root / "good").string());
    ASSERT_TRUE(good.ok) << good.error;
    // No entry declares the folder b, so extraction has to create the parents of a file itself.
    EXPECT_EQ(Read(root / "good/b/c.txt"), "gamma");
}
