// The demo: opens the timer demo scene headless in real time, presses the panel's nine
// buttons in a sequence that shows every row's add, replace and delete, prints the three row
// logs as they grow; then starts the platform SDK against the simulated Java side and logs a
// player in, pays and logs out through the launcher's adapter; then quits. Exit code 0 when
// every row and every platform step showed what it should.
//
//   vorn_demo [--verbose]    (--verbose also prints the whole engine console; --help)

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/java/sim/SimulatedJavaSide.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/adapter/Adapter.h"
#include "platform/adapter/SDKInit.h"
#include "runtime/demo/VornDTimerDemoScene.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"
#include "tools/commandline/CommandLine.h"

using namespace vorn;
using engine::Engine;

namespace {

struct Row {
    const char* tag;
    const char* label;
    size_t printed = 0;
};

// The labels as last printed, for the check after the scene is gone. Main thread only.
std::map<std::string, std::string> g_lastText;

// Prints each row label's new lines once per frame, after everything else has run.
class RowPrinter : public engine::Component {
public:
    std::vector<Row> rows{{"time     ", "TimerTaskText"},
                          {"frame    ", "FrameTaskText"},
                          {"countdown", "CountdownTimerTaskText"}};
    std::string Text(const char* label) const {
        auto* go = Engine::Current()->Find(label);
        auto text = go ? go->Get<engine::ui::Text>() : nullptr;
        return text ? text->text() : "";
    }

protected:
    void AfterUpdate() override {
        for (auto& row : rows) {
            std::string text = Text(row.label);
            g_lastText[row.label] = text;
            while (row.printed < text.size()) {
                auto end = text.find('\n', row.printed);
                if (end == std::string::npos) break;
                std::printf("[%s] %s\n", row.tag,
                            text.substr(row.printed, end - row.printed).c_str());
                row.printed = end + 1;
            }
        }
        std::fflush(stdout);
    }
};

struct Step {
    double at;  // seconds of frame time after the scene opened
    const char* button;
    const char* why;
};

// Each row: add a task and let it run, add one and replace it, add one and delete it.
const Step kSteps[] = {
    {0.5, "ButtonTimerTaskAdd", "time task, 5000 ms once"},
    {0.5, "ButtonFrameTaskAdd", "frame task, 500 frames once"},
    {0.5, "ButtonCountdownTimerAdd", "countdown, 50 s"},
    {1.5, "ButtonCountdownTimerReplace", "countdown replaced by 10 s"},
    {6.0, "ButtonTimerTaskAdd", "time task, 5000 ms once"},
    {7.0, "ButtonTimerTaskAddReplace", "time task replaced by 2000 ms three times"},
    {9.5, "ButtonFrameTaskAdd", "frame task, 500 frames once"},
    {10.0, "ButtonFrameTaskReplace", "frame task replaced by 1 frame three times"},
    {10.5, "ButtonFrameTaskAdd", "frame task, 500 frames once"},
    {11.0, "ButtonFrameTaskDelete", "frame task deleted before it runs"},
    {12.0, "ButtonTimerTaskAddDelete", "time task deleted after two of its three runs"},
    {13.0, "ButtonCountdownTimerAdd", "countdown, 50 s"},
    {13.5, "ButtonCountdownTimerDelete", "countdown deleted"},
};
constexpr double kPlatformAt = 14.5;
constexpr double kPlatformTimeout = 10.0;

// What the platform act heard, for the check at the end. Main thread only.
std::vector<std::string> g_platform;

void Heard(const std::string& line) {
    std::printf("[platform ] %s\n", line.c_str());
    g_platform.push_back(line);
}

// The launcher's road through the platform: init, login, role, pay, logout. Every result
// comes back from a simulated Java thread through the bridge's main-thread dispatcher.
engine::Coroutine DrivePlatform(Engine& e) {
    std::printf("> %-28s (%s)\n", "SDKInit::Init", "platform SDK and telemetry start");
    platform::SDKInit::Init();
    bool loggedIn = false;
    std::printf("> %-28s (%s)\n", "Adapter::Login", "account login on the platform");
    platform::Adapter::Login([&](int code, const std::string& name, const std::string& id,
                                 const std::string& token, const std::string&, bool) {
        // The access token is a secret: never shown.
        Heard("login " + std::to_string(code) + " " + name + " " + id +
              (token.empty() ? " no token" : " token ***"));
        loggedIn = true;
    });
    double until = e.realTimeSinceStart() + kPlatformTimeout;
    co_await engine::WaitUntil([&] { return loggedIn || e.realTimeSinceStart() > until; });

    platform::Adapter::EnterGame("1", "Demo Server", "10001", 10001, "DemoHero");
    bool paid = false;
    std::printf("> %-28s (%s)\n", "Adapter::Pay", "goods g1, order demo-1");
    platform::Adapter::Pay("g1", "demo-1",
                           [&](int code, const std::string& order, const std::string&) {
                               Heard("pay " + std::to_string(code) + " " + order);
                               paid = true;
                           });
    co_await engine::WaitUntil([&] { return paid || e.realTimeSinceStart() > until; });

    bool loggedOut = false;
    std::printf("> %-28s (%s)\n", "Adapter::Logout", "account logout");
    platform::Adapter::Logout([&](int code, const std::string&) {
        Heard("logout " + std::to_string(code));
        loggedOut = true;
    });
    co_await engine::WaitUntil([&] { return loggedOut || e.realTimeSinceStart() > until; });
}

engine::Coroutine Drive(Engine& e) {
    double start = e.time();
    for (auto& step : kSteps) {
        double at = start + step.at;
        co_await engine::WaitUntil([&e, at] { return e.time() >= at; });
        std::printf("> %-28s (%s)\n", step.button, step.why);
        auto* go = e.Find(step.button);
        auto button = go ? go->Get<engine::ui::Button>() : nullptr;
        if (!button || !button->Press()) std::printf("! %s could not be pressed\n", step.button);
    }
    double platformAt = start + kPlatformAt;
    co_await engine::WaitUntil([&e, platformAt] { return e.time() >= platformAt; });
    co_await DrivePlatform(e);
    engine::Application::Quit();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false;
    auto app = tools::CommandLine::MakeApp(
        "Opens the timer demo scene headless in real time and presses its buttons, then "
        "logs a\nplayer in, pays and logs out through the platform SDK against the "
        "simulated Java side.",
        "vorn_demo");
    app->add_flag("--verbose", verbose, "also prints the whole engine console");
    app->footer(
        "Exit status: 0 when every row and every platform step showed what it should, 1 "
        "otherwise,\n2 for a wrong command line.");
    if (auto exit = tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    engine::Debug::SetStderrSink(verbose);
    if (!verbose) {
        // Problems always show; the timer's replace trace is an error-level note, not one.
        engine::Debug::AddSink(
            [](const std::string& text, const std::string&, engine::LogKind type) {
                if (type == engine::LogKind::Log) return;
                if (type == engine::LogKind::Error && text.rfind("_taskTime.add:", 0) == 0) return;
                std::fprintf(stderr, "[console %s] %s\n", engine::LogKindName(type), text.c_str());
            });
    }

    Engine e;  // real clock, headless
    e.SetFrameRateCap(60);
    auto java = engine::java::SimulatedJavaSide::Install();  // answers the platform act
    // The telemetry settings a build ships; the simulated library sends nothing anywhere.
    engine::Resources::SetText(
        "Vorn-New-QDZ",
        R"({"qdz_app_key":"demo","qdz_endpoint":"demo","qdz_accesskey_id":"demo",)"
        R"("qdz_access_key_secret":"demo","qdz_project_name":"demo","qdz_store_name":"demo"})");
    runtime::RegisterTimerDemoScene(e);
    std::printf("vorn demo: timer demo scene, %d frames per second, about %.0f s\n",
                e.frameRateCap(), kPlatformAt + 1);
    if (!e.LoadScene(runtime::kTimerDemoScene)) return 1;
    auto printerObject = engine::SceneObject::Create("DemoRowPrinter");
    auto printer = printerObject->Attach<RowPrinter>();
    e.StartRoutine(Drive(e));
    e.Run();  // until the driver quits

    (void)printer;
    runtime::VornDTimerGlobalMrg::Release();

    // Ids follow the press order: time 1, frame 2, countdown 3, time 4, frame 5 and 6, countdown 7.
    struct Expect {
        const char* label;
        const char* line;
        int times;
    } expects[] = {
        {"TimerTaskText", "OnClickBtnTimerTaskAdd _idTimeTask ", 2},
        {"TimerTaskText", "Delay Log _idTimeTask = ", 1},
        {"TimerTaskText", "OnClickBtnTimerTaskReplace res True", 1},
        {"TimerTaskText", "Replace Task Done. _idTimeTask = ", 2},
        {"TimerTaskText", "Delete Task Done. _idTimeTask = 4 res True", 1},
        {"FrameTaskText", "OnClickBtnFrameTaskAdd _idFrameTask ", 3},
        {"FrameTaskText", "Delay Log _idFrameTask = ", 1},
        {"FrameTaskText", "ReplaceFrameTask res True", 1},
        {"FrameTaskText", "Replace Task Done. _idFrameTask = ", 3},
        {"FrameTaskText", "Delete Task Done. _idFrameTask = 6 res True", 1},
        {"CountdownTimerTaskText", "OnClickBtnCountDownTaskAdd _idCountDownTask ", 2},
        {"CountdownTimerTaskText", "ReplaceCountdownTask res True", 1},
        {"CountdownTimerTaskText", "totalTime 0 totalTimeStr 00:00:00", 1},
        {"CountdownTimerTaskText", "Delete Task Done. _idCountDownTask = 7 res True", 1},
    };
    int failures = 0;
    const std::vector<std::string> platformExpected = {"login 0 SimPlayer 10001 token ***",
                                                       "pay 0 SIM-ORDER-1", "logout 0"};
    if (g_platform != platformExpected) {
        std::printf("! platform: expected login, pay and logout to succeed, heard %s\n",
                    tools::Counted(g_platform.size(), "result").c_str());
        ++failures;
    }
    for (auto& x : expects) {
        int n = Count(g_lastText[x.label], x.line);
        if (n != x.times) {
            std::printf("! %s: expected \"%s\" %s, saw %d\n", x.label, x.line,
                        tools::Counted(x.times, "time").c_str(), n);
            ++failures;
        }
    }
    if (failures)
        std::printf("vorn demo: %s failed\n", tools::Counted(failures, "check").c_str());
    else
        std::printf(
            "vorn demo: every row showed its add, replace and delete; the platform logged "
            "in, paid and logged out; quit cleanly\n");
    return failures ? 1 : 0;
}
