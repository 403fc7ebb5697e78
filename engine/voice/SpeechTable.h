#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace vorn::engine::voice {

// The voice service's speech recognition, scripted: what the words of a recording read as in
// a language ("en-US"). Recognition with a translation language answers the text in that
// language when the table has it, else the text in the spoken language.
class SpeechTable {
public:
    void Add(std::string words, std::string language, std::string text) {
        entries_[{std::move(words), std::move(language)}] = std::move(text);
    }
    std::optional<std::string> Recognise(const std::string& words,
                                         const std::string& speechLanguage,
                                         const std::string& translationLanguage = {}) const {
        if (!translationLanguage.empty()) {
            if (auto it = entries_.find({words, translationLanguage}); it != entries_.end())
                return it->second;
        }
        if (auto it = entries_.find({words, speechLanguage}); it != entries_.end())
            return it->second;
        return std::nullopt;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> entries_;
};

}  // namespace vorn::engine::voice
