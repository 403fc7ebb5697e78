/*
 * Answers translation requests from an in-memory phrase table shared by the whole process.
 * Translate has Answer work out the result under the lock, then hands it to the callback through
 * the current engine, or directly when there is none. Tests sharing the instance need Reset
 * between them, since phrases, a scripted failure and the count persist.
 */
#include "engine/translate/TranslateSimulator.h"

#include "engine/core/Engine.h"

namespace vorn::engine {

TranslateSimulator& TranslateSimulator::Instance() {
    static TranslateSimulator instance;
    return instance;
}

void TranslateSimulator::AddPhrase(const std::string& targetLanguage, const std::string& text,
                                   const std::string& translated) {
    MutexLock lock(mutex_);
    phrases_[{targetLanguage, text}] = translated;
}

void TranslateSimulator::FailNext(int code, std::string message) {
    MutexLock lock(mutex_);
    failNext_ = Error{code, std::move(message)};
}

void TranslateSimulator::Reset() {
    MutexLock lock(mutex_);
    phrases_.clear();
    failNext_.reset();
    requests_ = 0;
}

int TranslateSimulator::RequestCount() const {
    MutexLock lock(mutex_);
    return requests_;
}

Result<std::string> TranslateSimulator::Answer(const std::string& text,
                                               const std::string& targetLanguage) {
    MutexLock lock(mutex_);
    ++requests_;
    // A scripted failure comes before the argument checks, so even an empty text uses it up.
    if (failNext_) {
        Error e = std::move(*failNext_);
        // Moving the error out leaves the optional engaged; without the reset every later request
        // would fail too.
        failNext_.reset();
        return e;
    }
    if (text.empty()) return Error{4001, "text is empty"};
    if (targetLanguage.empty()) return Error{4002, "target language is empty"};
    auto it = phrases_.find({targetLanguage, text});
    if (it != phrases_.end()) return it->second;
    return "[" + targetLanguage + "] " + text;
}

void TranslateSimulator::Translate(const std::string& text, const std::string& /*sourceLanguage*/,
                                   const std::string& targetLanguage, Done done) {
    // Answer has released the lock by the time the callback runs, so the callback may use the
    // simulator again. A request without a callback is still counted.
    auto answer = Answer(text, targetLanguage);
    if (!done) return;
    if (auto* engine = Engine::Current()) {
        engine->Post([done = std::move(done), answer = std::move(answer)]() mutable {
            done(std::move(answer));
        });
        return;
    }
    done(std::move(answer));
}

}  // namespace vorn::engine
