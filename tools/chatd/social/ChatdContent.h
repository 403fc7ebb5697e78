#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chatd {

// A translation the service knows: the text in another language and the text's own language.
struct ChatdTranslation {
    std::string content;
    std::string sourceLanguage;
};

// What a text check reported along with its result.
struct ChatdTextReport {
    std::string text;
    zezedu::client::v3beta::dto::sentiment::ReportToVornOptions options;
};

// The service's content tables: translations by text and target language, the words its
// filter refuses, and what was reported to it. Tests may add entries. Any thread (one lock).
class ChatdContent {
public:
    ChatdContent();

    void AddTranslation(const std::string& content, const std::string& targetLanguage,
                        ChatdTranslation translation);
    std::optional<ChatdTranslation> Translate(const std::string& content,
                                              const std::string& targetLanguage) const;

    void AddDirtyWord(const std::string& word);
    // The table's words the text holds, in table order, letter case ignored.
    std::vector<std::string> DirtyWordsIn(const std::string& text) const;

    void RecordTextReport(ChatdTextReport report);
    void RecordAccusation(zezedu::client::v3beta::dto::sentiment::AccuseToVornSentimentItem item);
    std::vector<ChatdTextReport> TextReports() const;
    std::vector<zezedu::client::v3beta::dto::sentiment::AccuseToVornSentimentItem> Accusations()
        const;

private:
    mutable Mutex mutex_;
    std::map<std::pair<std::string, std::string>, ChatdTranslation> translations_
        GUARDED_BY(mutex_);
    std::vector<std::string> dirtyWords_ GUARDED_BY(mutex_);
    std::vector<ChatdTextReport> textReports_ GUARDED_BY(mutex_);
    std::vector<zezedu::client::v3beta::dto::sentiment::AccuseToVornSentimentItem> accusations_
        GUARDED_BY(mutex_);
};

}  // namespace vorn::chatd
