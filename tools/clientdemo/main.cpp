// The client headless, from its boot scene to a chat in the login scene. A content host on
// loopback serves the demo game's packages and the remote configuration; the launcher's own
// package is built into the app; the Java side is simulated (Android, API level 33); the
// development chat service runs in this process on loopback. The boot scene's launcher runs in
// real time: it shows the logo, classifies the device, fetches the configuration, checks the
// version, asks for the notification permission (the demo presses the box's button, as a
// player would), brings the packages up to date with a progress bar here, verifies and loads
// the code packages and opens the login scene, whose game code starts the chat SDK, signs the
// captain's role in and greets the mate's role. The mate is a second chat client: the program
// given with --peer-client (run with the mate's role), or else a stand-in that answers through
// the chat service's own message store. Each step is printed; each launch screen the run
// passes through is also written as a picture (PNG) into the pictures folder.
// Exit code 0 once the mate has shown the captain's greetings and the captain has seen the
// mate's answers, 1 on an error or after the time-out. SIGINT or SIGTERM ends the run the same
// way, early: the mate's program ends and the run's folder is removed before the demo exits.
// The options: --help.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chat/connection/config/CsdkChatConnSettings.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/sdk/facade/CsdkCompatV2.h"
#include "chat/sdk/modules/CsdkUser.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/SceneObject.h"
#include "engine/java/JavaVM.h"
#include "engine/java/sim/SimulatedJavaSide.h"
#include "engine/render/CanvasPainter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "launcher/boot/Launcher.h"
#include "launcher/config/UpdaterDefine.h"
#include "launcher/network/NetworkChecker.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/screens/UILaunchLoading.h"
#include "launcher/screens/UILaunchMessageBox.h"
#include "launcher/screens/UILogo.h"
#include "tools/chatd/Chatd.h"
#include "tools/chatd/social/ChatdMessages.h"
#include "tools/chatd/state/ChatdState.h"
#include "tools/commandline/CommandLine.h"
#include "tools/contenthost/ContentHost.h"
#include "tools/demogame/DemoGameContent.h"
#include "tools/demogame/LoginChatSettings.h"
#include "tools/launchercontent/LauncherContent.h"

extern char** environ;

using namespace vorn;
using engine::Engine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kServer = "s1";
constexpr const char* kCaptain = "captain";
constexpr const char* kMate = "mate";
const std::vector<std::string> kGreetings = {"Ahoy, mate!", "The ship is updated and ready."};
const std::vector<std::string> kAnswers = {"Ahoy, captain!", "Aye, casting off."};

struct Options {
    bool verbose = false;
    fs::path pictures = "client-demo-pictures";
    double timeout = 120;
    std::string peerClient;
};

// The first signal that asked the run to end (0: none); set by the handler, read by the frame
// loop.
volatile std::sig_atomic_t g_interrupt = 0;

void OnSignal(int signal) {
    if (!g_interrupt) g_interrupt = signal;
}

// The pictures the run may draw, in the order a run shows them; each has its own file, and
// those of an earlier run are removed at the start.
const std::vector<std::string> kPictures = {"logo", "box", "loading-start", "loading-under-way",
                                            "loading-done"};

fs::path PicturePath(const fs::path& folder, const std::string& what) {
    const auto at = std::find(kPictures.begin(), kPictures.end(), what) - kPictures.begin();
    return folder / (std::to_string(at + 1) + "-" + what + ".png");
}

const char* QualityName(launcher::CustomQualityManager::ConfigQuality quality) {
    static const char* const names[] = {"Low", "Middle", "High", "Recommend", "Custom", "Max"};
    const int i = static_cast<int>(quality);
    return i >= 0 && i < 6 ? names[i] : "?";
}

// What the login scene's console lines tell of the chat; the sink runs on the thread that logs.
struct ChatProgress {
    std::atomic<bool> conversationOpen{false};
    std::atomic<int> answersSeen{0};
    // The captain's greetings the mate has shown (the chat client's lines, or the stand-in).
    std::atomic<int> greetingsShown{0};
};

// Whether a line of the chat client shows a message with one of the captain's greetings.
bool ShowsAGreeting(const std::string& line) {
    if (line.rfind("message ", 0) != 0) return false;
    return std::any_of(kGreetings.begin(), kGreetings.end(), [&](const std::string& greeting) {
        return line.find("text=\"" + greeting + "\"") != std::string::npos;
    });
}

// The mate's side of the chat as a stand-in: once both greetings are in the chat service's
// store, the mate answers through it, and the service pushes the answers to the captain.
class StandInMate {
public:
    StandInMate(chatd::Chatd& chatd, chatd::ChatdUser mate, ChatProgress& progress)
        : chatd_(chatd), mate_(std::move(mate)), progress_(progress) {}

    void Poll(const std::string& captainUid) {
        if (answered_ || captainUid.empty()) return;
        const auto ref = chatd::ChatdSessionRef::Single(captainUid, mate_.uid);
        const auto session = chatd_.social().messages().Find(ref);
        if (!session) return;
        for (const auto& m : session->messages)
            if (m.fromUid == captainUid && seen_.insert(m.msgId).second) {
                std::printf("mate:   sees \"%s\"\n", m.content.c_str());
                ++progress_.greetingsShown;
            }
        if (seen_.size() < kGreetings.size()) return;
        answered_ = true;
        for (const auto& text : kAnswers) {
            chatd::ChatdMessage answer;
            answer.clientMsgId = mate_.uid + "-" + text;
            answer.fromUid = mate_.uid;
            answer.targetId = captainUid;
            answer.msgType = "VT:text";
            answer.content = text;
            chatd_.social().messages().Append(ref, answer);
            std::printf("mate:   says \"%s\"\n", text.c_str());
        }
    }

private:
    chatd::Chatd& chatd_;
    chatd::ChatdUser mate_;
    ChatProgress& progress_;
    std::set<std::string> seen_;
    bool answered_ = false;
};

// The mate as a chat client program of its own: it signs the mate in, answers, and listens;
// or, without the answers, only signs in and out. Its lines come through a pipe: a thread of
// the demo prints them and counts the greetings they show.
class PeerClientProcess {
public:
    explicit PeerClientProcess(ChatProgress& progress) : progress_(progress) {}

    bool Start(const std::string& program, chatd::Chatd& chatd, const std::string& key,
               const fs::path& dataDir, bool answer) {
        std::vector<std::string> args = {program,
                                         "--service",
                                         chatd.HttpUrl(),
                                         "--product-id",
                                         chatd.state().product().id,
                                         "--role",
                                         kMate,
                                         "--server",
                                         kServer,
                                         "--data-dir",
                                         dataDir.string()};
        if (answer) {
            args.insert(args.end(), {"--to", kCaptain});
            for (const auto& text : kAnswers) args.insert(args.end(), {"--say", text});
            args.insert(args.end(), {"--listen", "30"});
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The key goes in the environment, where other local users cannot read it.
        std::vector<std::string> env = {"VORN_CHAT_PRODUCT_KEY=" + key};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "VORN_CHAT_", 10) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const bool started =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (!started) {
            ::close(out[0]);
            pid_ = -1;
            return false;
        }
        reader_ = std::thread([this, fd = out[0]] { Forward(fd); });
        return true;
    }
    // Waits for the program to end; true when it exited with 0.
    bool Wait() {
        if (pid_ <= 0) return false;
        int status = 0;
        pid_t ended;
        do {
            ended = ::waitpid(pid_, &status, 0);
        } while (ended < 0 && errno == EINTR);
        pid_ = -1;
        if (reader_.joinable()) reader_.join();  // the program's end closed the pipe
        return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        Wait();
    }
    ~PeerClientProcess() { Stop(); }

private:
    void Forward(int fd) {
        FILE* lines = ::fdopen(fd, "r");
        if (!lines) {
            ::close(fd);
            return;
        }
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, lines)) {
            std::fputs(buffer, stdout);
            if (ShowsAGreeting(buffer)) ++progress_.greetingsShown;
        }
        std::fclose(lines);
    }

    ChatProgress& progress_;
    pid_t pid_ = -1;
    std::thread reader_;
};

// Watches the run from the frame loop: prints each telemetry step, the quality, the progress
// bar and the boxes (pressing their OK button), draws each launch screen it sees, drives the
// stand-in mate, and ends the demo. Main thread only.
class DemoWatcher : public engine::Component {
public:
    std::shared_ptr<engine::java::SimulatedTelemetry> telemetry;
    fs::path pictures;
    double startedAt = 0;
    double timeout = 120;
    std::unique_ptr<StandInMate> mate;
    std::function<std::string()> captainUid;
    // Once the captain's conversation is open (the mate client then starts; answers sent
    // before the captain is online would only come with the next session list).
    std::function<void()> startPeer;
    const ChatProgress* progress = nullptr;
    int exitCode = 1;

protected:
    void Update() override {
        auto* engine = Engine::Current();
        if (g_interrupt && !finishing_) {
            EndBar();
            std::printf("demo:   interrupted by %s\n",
                        g_interrupt == SIGINT ? "SIGINT" : "SIGTERM");
            Finish(128 + g_interrupt);
        }
        if (finishing_) {
            if (engine->realTimeSinceStart() - finishedAt_ > 10)
                engine::Application::Quit();  // the SDK did not answer
            return;
        }
        PrintTelemetry();
        if (auto logo = engine->FindFirst<launcher::UILogo>(); logo && !logoSeen_) {
            logoSeen_ = true;
            std::printf("logo:   shown\n");
            std::printf("quality: preset %s for the GPU %s\n",
                        QualityName(launcher::CustomQualityManager::CurQuality()),
                        engine::DeviceInfo::graphicsDeviceName().c_str());
            Picture(*logo->sceneObject(), "logo");
        }
        if (auto loading = engine->FindFirst<launcher::UILaunchLoading>();
            loading && loading->processImg) {
            const float fill = loading->processImg->fillAmount();
            const int filled = static_cast<int>(fill * 40 + 0.5f);
            if (filled != bar_) {
                bar_ = filled;
                std::printf("\r  [%s%s] %3d%%", std::string(filled, '#').c_str(),
                            std::string(40 - filled, '.').c_str(), filled * 100 / 40);
                std::fflush(stdout);
                barOpen_ = true;
            }
            // The screen as it opens, once while bytes arrive (when a frame falls between
            // the first and the last), and when everything is in.
            const char* stage = fill <= 0  ? "loading-start"
                                : fill < 1 ? "loading-under-way"
                                           : "loading-done";
            if (loadingPictured_.insert(stage).second) {
                EndBar();
                Picture(*loading->sceneObject(), stage);
            }
        }
        if (auto box = engine->FindFirst<launcher::UILaunchMessageBox>();
            box && box->sceneObject()->activatedInTree() && box->okButton &&
            box->okButton->sceneObject()->activatedInTree()) {
            EndBar();
            std::printf("box:    \"%s\" -> %s\n", box->contentText->text().c_str(),
                        box->okText->text().c_str());
            Picture(*box->sceneObject(), "box");
            box->okButton->Press();
        }
        if (engine->Find("LoginScene") && !loginSeen_) {
            loginSeen_ = true;
            EndBar();
            std::printf("login:  scene open after %.1f s\n",
                        engine->realTimeSinceStart() - startedAt);
        }
        if (mate) mate->Poll(captainUid());
        if (startPeer && progress->conversationOpen) std::exchange(startPeer, nullptr)();
        if (progress->answersSeen >= static_cast<int>(kAnswers.size()) &&
            progress->greetingsShown >= static_cast<int>(kGreetings.size())) {
            std::printf(
                "chat:   the mate has shown the greetings and the captain has the "
                "mate's answers after %.1f s\n",
                engine->realTimeSinceStart() - startedAt);
            Finish(0);
        }
        if (engine->realTimeSinceStart() - startedAt > timeout) {
            EndBar();
            std::printf("no chat in the login scene after %.0f s\n", timeout);
            Finish(1);
        }
    }

private:
    void PrintTelemetry() {
        const auto calls = telemetry->calls().Of("uploadTrackLogValue");
        for (; printed_ < calls.size(); ++printed_) {
            if (calls[printed_].args.at(0).AsString() != "update") continue;
            auto event = nlohmann::ordered_json::parse(calls[printed_].args.at(1).AsString());
            const std::string step = event["sub_event"];
            event.erase("sub_event");
            event.erase("role_id");
            EndBar();
            std::printf("update: %-30s %s\n", step.c_str(), event.dump().c_str());
            if (step == "error" || step == "startup_error") Finish(1);
        }
    }
    // One picture per screen shown, under the screen's own name.
    void Picture(engine::SceneObject& screen, const std::string& what) {
        const fs::path path = PicturePath(pictures, what);
        auto painted = engine::CanvasPainter::PaintToPng(
            *screen.root(), path.string(),
            {.pixelsPerUnit = 0.5f, .background = engine::Color::Black()});
        if (painted.ok())
            std::printf("        picture %s\n", path.string().c_str());
        else
            std::printf("        no picture of %s: %s\n", what.c_str(), painted.message().c_str());
    }
    void EndBar() {
        if (barOpen_) std::printf("\n");
        barOpen_ = false;
    }
    // The chat ends as a player's would: the role signs out and the SDK stops, then the app
    // quits.
    void Finish(int code) {
        if (finishing_) return;
        finishing_ = true;
        finishedAt_ = Engine::Current()->realTimeSinceStart();
        exitCode = code;
        auto self = std::static_pointer_cast<DemoWatcher>(shared_from_this());
        chat::CsdkCompatV2::User()->SignOut([self](chat::CsdkChatCode, std::string) {
            chat::CsdkCompatV2::Instance()->Uninit(
                chat::CsdkChat::OnUninit([self](const chat::CsdkChatCode&, const std::string&) {
                    std::printf("chat:   signed out, SDK stopped\n");
                    engine::Application::Quit();
                }));
        });
    }

    size_t printed_ = 0;
    int bar_ = -1;
    bool barOpen_ = false;
    bool logoSeen_ = false;
    bool loginSeen_ = false;
    std::set<std::string> loadingPictured_;
    bool finishing_ = false;
    double finishedAt_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    auto app = tools::CommandLine::MakeApp(
        "The whole client headless, from its boot scene to a chat in the login scene, "
        "against a\ncontent host and the development chat service on loopback.",
        "vorn-client-demo");
    app->add_flag("--verbose", options.verbose, "also prints the whole engine console");
    app->add_option("--pictures", options.pictures,
                    "where the pictures go (default: ./client-demo-pictures)")
        ->type_name("DIR");
    app->add_option("--timeout", options.timeout, "seconds before the demo gives up (default: 120)")
        ->type_name("SECONDS")
        ->check(CLI::Validator(
            [](const std::string& value) {
                char* end = nullptr;
                const double seconds = std::strtod(value.c_str(), &end);
                return !value.empty() && *end == '\0' && std::isfinite(seconds) && seconds > 0
                           ? std::string()
                           : "needs a number of seconds above 0, not " + value;
            },
            "", "Seconds"));
    app->add_option("--peer-client", options.peerClient,
                    "a chat client program taking --service,\n--product-id, --role, --server, "
                    "--data-dir,\n--to, --say and --listen, with the product key\nin "
                    "VORN_CHAT_PRODUCT_KEY (default: a stand-in\ninside the demo)")
        ->type_name("PROGRAM")
        ->check(CLI::Validator(
            [](const std::string& program) {
                std::error_code ec;
                return fs::is_regular_file(program, ec) && ::access(program.c_str(), X_OK) == 0
                           ? std::string()
                           : "needs a program that can be run, not " + program;
            },
            "", "Program"));
    app->footer(
        "SIGINT or SIGTERM ends the run early: the mate's program ends and the run's folder is\n"
        "removed before the demo exits.\n\n"
        "Exit status: 0 once the mate has shown the captain's greetings and the captain has "
        "seen\nthe mate's answers, 1 on an error or after the time-out, 2 for a wrong command "
        "line,\n130 or 143 after SIGINT or SIGTERM.");
    if (auto exit = tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    std::error_code ec;
    fs::create_directories(options.pictures, ec);
    if (!fs::is_directory(options.pictures, ec)) {
        std::fprintf(stderr,
                     "vorn-client-demo: --pictures needs a folder it can make, not %s (see "
                     "--help)\n",
                     options.pictures.string().c_str());
        return tools::CommandLine::kUsageError;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Line by line also into a pipe, so the lines of the peer client's process interleave in
    // the order things happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path root =
        fs::temp_directory_path() / ("vorn-client-demo-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Removed however the run ends, after everything declared below it has stopped.
    struct RemovedAtEnd {
        fs::path folder;
        ~RemovedAtEnd() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removedAtEnd{root};
    for (const auto& what : kPictures) fs::remove(PicturePath(options.pictures, what), ec);
    engine::Application::SetDataRoot((root / "app").string());
    engine::Application::SetVersion("1.2");
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::Debug::SetStderrSink(options.verbose);
    ChatProgress progress;
    const int sink = engine::Debug::AddSink(
        [&progress](const std::string& text, const std::string&, engine::LogKind) {
            // The code loads and the login scene; the rest of the console with --verbose.
            if (text.rfind("Load ", 0) == 0 || text.rfind("[Login]", 0) == 0)
                std::printf("        %s\n", text.c_str());
            if (text.rfind("[Login] chat: ", 0) == 0 && text.find(" says \"") != std::string::npos)
                ++progress.answersSeen;
            if (text.rfind("[Login] chat: conversation with ", 0) == 0)
                progress.conversationOpen = true;
        });

    chatd::Chatd chatd;
    if (auto started = chatd.Start(); !started.ok()) {
        std::printf("the chat service cannot start: %s\n", started.message().c_str());
        return 1;
    }
    std::printf("chat service on %s\n", chatd.HttpUrl().c_str());
    // The SDK's log reports go to the same service, never elsewhere.
    chat::CsdkChatConnSettings::SetLogTracerHost(chatd.LogTracerHost());
    const auto product = chatd.state().product();
    tools::LoginChatSettings::Set(tools::LoginChatSettings{.httpHost = chatd.HttpUrl(),
                                                           .productId = product.id,
                                                           .productKey = product.key,
                                                           .serverId = kServer,
                                                           .roleId = kCaptain,
                                                           .roleName = "Captain",
                                                           .peerRoleId = kMate,
                                                           .greetings = kGreetings});

    Engine engine;
    engine::PlayerPreferences::OpenInMemory();
    auto java = engine::java::SimulatedJavaSide::Install(33);

    const fs::path served = root / "host";
    fs::create_directories(served);
    tools::ContentHost host(served.string());
    if (!host.Start()) {
        std::printf("the content host cannot listen on 127.0.0.1\n");
        return 1;
    }
    tools::LauncherContent::Register(engine);
    auto shipped = tools::LauncherContent::BuildPackage();
    auto content = tools::DemoGameContent::Build(served.string());
    if (!shipped || !content) {
        std::printf("content: %s\n",
                    !shipped ? shipped.message().c_str() : content.message().c_str());
        return 1;
    }
    const fs::path config = served / std::string(launcher::UpdaterDefine::ConfigPath).substr(1);
    fs::create_directories(config.parent_path());
    std::ofstream(config) << tools::DemoGameContent::ConfigJson(host.baseUrl(), "1.2.0");
    std::ofstream(served / "favicon.ico") << std::string(4096, 'f');
    launcher::UpdaterDefine::SetConfigHosts(host.baseUrl(), host.baseUrl());
    launcher::NetworkChecker::SetSpeedTestBase(host.baseUrl());
    std::printf("content host on %s\n", host.baseUrl().c_str());
    std::printf("pictures go to %s\n", fs::absolute(options.pictures).string().c_str());

    // The mate's role is known to the service before the captain opens the conversation.
    chatd::ChatdRoleLogin mateRole;
    mateRole.serverId = kServer;
    mateRole.roleId = kMate;
    mateRole.roleName = "Mate";
    const auto mate = chatd.state().LoginRole(mateRole).first;
    PeerClientProcess peerProcess(progress);
    std::unique_ptr<StandInMate> standIn;
    std::function<void()> startPeer;
    if (!options.peerClient.empty()) {
        std::printf("mate:   the chat client %s\n", options.peerClient.c_str());
        // A chat client shows what came while it was away only once it has signed in from its
        // data folder before: the mate signs in once now, so its next run shows the greetings.
        std::printf("mate:   signs in once before the captain writes (its own lines follow)\n");
        if (!peerProcess.Start(options.peerClient, chatd, product.key, root / "mate", false) ||
            !peerProcess.Wait()) {
            if (g_interrupt) return 128 + g_interrupt;
            std::printf("mate:   the chat client's first sign-in failed\n");
            return 1;
        }
        startPeer = [&] {
            if (peerProcess.Start(options.peerClient, chatd, product.key, root / "mate", true))
                std::printf("mate:   signs in with the chat client (its own lines follow)\n");
            else
                std::printf("mate:   the chat client does not start\n");
        };
    } else {
        standIn = std::make_unique<StandInMate>(chatd, mate, progress);
        std::printf("mate:   a stand-in that answers through the chat service's store\n");
    }

    auto watcher = engine.CreateSceneObject("DemoWatcher");
    engine.SurviveSceneLoads(watcher.get());
    auto watch = watcher->Attach<DemoWatcher>();
    watch->telemetry = java.telemetry;
    watch->pictures = options.pictures;
    watch->timeout = options.timeout;
    watch->startedAt = engine.realTimeSinceStart();
    watch->mate = std::move(standIn);
    watch->captainUid = [] {
        auto profile = chat::CsdkCompatV2::User()->UserProfile();
        return profile ? profile->uid : std::string();
    };
    watch->startPeer = std::move(startPeer);
    watch->progress = &progress;
    engine.CreateSceneObject("Launcher")->Attach<launcher::Launcher>();
    engine.Run();

    const int code = watch->exitCode;
    peerProcess.Stop();
    chat::CsdkCompatV2::Instance()->OnLifecycleApplicationQuit();
    engine.Quit();
    // The SDK's singletons end now: left to the end of the process, the facade's destructor
    // would reach the event centre after the centre has gone.
    chat::CsdkChat::Instance()->Dispose();
    chat::CsdkCompatV2::Instance()->Dispose();
    chat::CsdkDataService::Instance()->Dispose();
    chat::CsdkChatConnService::Instance()->Dispose();
    engine::Debug::RemoveSink(sink);
    engine::java::JavaVM::Reset();
    host.Stop();
    chatd.Stop();
    tools::LoginChatSettings::Set(std::nullopt);
    std::printf(code == 0     ? "demo: done\n"
                : g_interrupt ? "demo: interrupted\n"
                              : "demo: failed\n");
    return code;
}
