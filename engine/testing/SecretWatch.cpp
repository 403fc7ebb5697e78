#include "engine/testing/SecretWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "engine/testing/FilesBelow.h"
#include "engine/testing/FixtureSecrets.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kMaxScannedFile = 16u << 20;

class SecretWatch : public ::testing::EmptyTestEventListener {
public:
    static SecretWatch& Instance() {
        static auto* watch = new SecretWatch();  // owned by gtest's listener list once appended
        return *watch;
    }

    void Add(std::string value) {
        if (value.size() < 5) return;  // too short to tell from ordinary text
        vorn::MutexLock lock(mutex_);
        secrets_.insert(std::move(value));
    }

private:
    SecretWatch() {
        for (auto secret : kFixtureSecrets) secrets_.emplace(secret);
    }

    void OnTestStart(const ::testing::TestInfo&) override {
        {
            vorn::MutexLock lock(mutex_);
            hits_.clear();
        }
        started_ = fs::file_time_type::clock::now() - std::chrono::seconds(2);
        listener_ = engine::Debug::AddMessageReceived(
            [this](const std::string& text, const std::string& stack, engine::LogKind) {
                Check("the console", text + "\n" + stack);
            });
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::Debug::RemoveMessageReceived(listener_);
        ScanLogFiles();
        std::vector<std::string> hits;
        {
            vorn::MutexLock lock(mutex_);
            hits.swap(hits_);
        }
        // Still counted for the test that just ran: end events reach this listener before the
        // result printer.
        for (const auto& hit : hits) ADD_FAILURE() << hit;
    }

    // Any thread (console lines come from wherever they are logged).
    void Check(const std::string& where, const std::string& text) {
        vorn::MutexLock lock(mutex_);
        for (const auto& secret : secrets_) {
            auto at = text.find(secret);
            if (at == std::string::npos) continue;
            // The report shows where, never a secret itself.
            size_t from = at > 60 ? at - 60 : 0;
            std::string excerpt = text.substr(from, 160);
            for (const auto& shown : secrets_)
                for (size_t i; (i = excerpt.find(shown)) != std::string::npos;)
                    excerpt.replace(i, shown.size(), "<secret>");
            hits_.push_back("a secret of the fixtures (" + SecretHint(secret) + ") appeared in " +
                            where + ": ..." + excerpt + "...");
        }
    }

    // The log files the test wrote in the app folders, every one of them: a folder that
    // cannot be walked fails the test, and what other programs remove meanwhile is passed over
    // (ListFilesBelow).
    void ScanLogFiles() {
        std::set<fs::path> roots;
        for (const auto& root :
             {engine::Application::persistentDataPath(), engine::Application::dataPath(),
              engine::Application::temporaryCacheFolder()})
            if (!root.empty()) roots.insert(fs::path(root));
        for (const auto& root : roots) {
            const FilesBelow below = ListFilesBelow(root);
            for (const auto& error : below.errors) {
                vorn::MutexLock lock(mutex_);
                hits_.push_back("the leak scan cannot read " + error);
            }
            for (const auto& path : below.files) {
                const auto ext = path.extension().string();
                if (ext != ".log" && ext != ".txt") continue;
                std::error_code ec;
                const auto written = fs::last_write_time(path, ec);
                if (ec || written < started_) continue;  // gone meanwhile, or older than the test
                // Too large; one gone meanwhile has the largest size.
                if (fs::file_size(path, ec) > kMaxScannedFile) continue;
                std::ifstream in(path, std::ios::binary);
                std::string content((std::istreambuf_iterator<char>(in)), {});
                Check("the log file " + path.string(), content);
            }
        }
    }

    vorn::Mutex mutex_;
    std::set<std::string> secrets_ GUARDED_BY(mutex_);
    std::vector<std::string> hits_ GUARDED_BY(mutex_);
    fs::file_time_type started_;  // main thread
    int listener_ = 0;            // main thread
};

// Appended before main runs, so every test of the program is watched.
const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(&SecretWatch::Instance());
    return true;
}();

}  // namespace

void AddSecret(std::string value) {
    SecretWatch::Instance().Add(std::move(value));
}

}  // namespace vorn::testing
