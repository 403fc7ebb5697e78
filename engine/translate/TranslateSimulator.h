#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/core/Result.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {

// Stands in for the translation plug-in's service: texts are turned into the target language
// from a phrase table (a phrase it does not know comes back as "[<target>] <text>"), and the
// answer arrives on the main thread at the next frame, as a plug-in's network answer would.
// Failures can be scripted. Codes: 4001 empty text, 4002 no target language.
//
// Threads: any thread asks; the table and the scripted failure sit behind the simulator's
// lock; answers are posted to the current engine (at once when there is none).
class TranslateSimulator {
public:
    using Done = std::function<void(Result<std::string>)>;

    static TranslateSimulator& Instance();

    void AddPhrase(const std::string& targetLanguage, const std::string& text,
                   const std::string& translated);
    // The next request fails with this error.
    void FailNext(int code, std::string message);
    // Forgets the table, the scripted failure and the count.
    void Reset();
    int RequestCount() const;

    void Translate(const std::string& text, const std::string& sourceLanguage,
                   const std::string& targetLanguage, Done done);

private:
    Result<std::string> Answer(const std::string& text, const std::string& targetLanguage);

    mutable Mutex mutex_;
    std::map<std::tuple<std::string, std::string>, std::string> phrases_ GUARDED_BY(mutex_);
    std::optional<Error> failNext_ GUARDED_BY(mutex_);
    int requests_ GUARDED_BY(mutex_) = 0;
};

}  // namespace vorn::engine
