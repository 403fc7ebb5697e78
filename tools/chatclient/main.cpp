// vorn_chat_client: a game role in a chat service, from the command line, through the chat
// SDK as the game uses it. See ChatClientOptions::Usage (--help).
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "chat/sdk/facade/CsdkChat.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tools/chatclient/ChatClient.h"
#include "tools/chatclient/ChatClientOptions.h"

using namespace vorn;

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// Steps the client once per frame and quits the frame loop when it has ended.
class ChatClientFrame : public engine::Component {
public:
    explicit ChatClientFrame(std::shared_ptr<tools::ChatClient> client)
        : client_(std::move(client)) {}

protected:
    void Update() override {
        if (g_stop) client_->RequestStop();
        client_->Step();
        if (client_->Finished()) engine::Application::Quit();
    }

private:
    std::shared_ptr<tools::ChatClient> client_;
};

}  // namespace

int main(int argc, char** argv) {
    auto parsed = tools::ChatClientOptions::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                                  tools::CommandLine::ProcessEnvironment);
    if (!parsed) {
        std::fprintf(stderr, "vorn_chat_client: %s (see --help)\n", parsed.message().c_str());
        return parsed.code();
    }
    auto options = std::move(parsed).value();
    if (options.help) {
        std::fputs(tools::ChatClientOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (options.dataDir.empty())
        options.dataDir = tools::ChatClientOptions::DefaultDataDir(engine::Application::dataRoot(),
                                                                   options.role, options.server);
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "vorn_chat_client: cannot make the data folder %s: %s\n",
                     options.dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    // Preferences, the SDK's logs and the device id all live under the data folder; with no
    // device identifier from a platform, each folder makes its own device id once.
    engine::Application::SetDataRoot(options.dataDir);
    engine::Application::SetPlatform(engine::PlatformKind::LinuxApp);
    engine::DeviceInfo::SetDeviceUniqueIdentifier("");
    // The engine console goes to a file there; standard output carries the events only. One
    // fprintf per entry: the stream's own lock keeps entries of several threads whole.
    const std::string consolePath = options.dataDir + "/console.log";
    std::FILE* console = std::fopen(consolePath.c_str(), "a");
    engine::Debug::SetStderrSink(false);
    if (console) {
        engine::Debug::AddSink(
            [console](const std::string& text, const std::string&, engine::LogKind type) {
                std::fprintf(console, "[%s] %s\n", engine::LogKindName(type), text.c_str());
                std::fflush(console);
            });
    }

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    engine::Engine engine;
    engine.SetFrameRateCap(30);
    auto client = std::make_shared<tools::ChatClient>(options, engine, [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    });
    // A failed login names the transport's own reason, which only the console hears.
    const int transportSink =
        engine::Debug::AddSink([weak = std::weak_ptr<tools::ChatClient>(client)](
                                   const std::string& text, const std::string&, engine::LogKind) {
            if (auto c = weak.lock()) c->NoteConsoleEntry(text);
        });
    auto frame = engine.CreateSceneObject("ChatClient");
    frame->Attach<ChatClientFrame>(client);
    client->Start();
    engine.Run();  // until the client has signed out and uninitialised
    // The SDK object goes while the services its destruction reaches are still there (the
    // process's static clean-up would take them in no useful order).
    chat::CsdkChat::Instance()->Dispose();
    engine::Debug::RemoveSink(transportSink);
    return client->ExitCode();
}
