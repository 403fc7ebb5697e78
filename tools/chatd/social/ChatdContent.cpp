/*
 * Answers translation lookups and word checks from tables held in memory, and collects the reports
 * and accusations handed to it. The constructor seeds the tables, and later calls add or replace
 * entries. Each method works under the one mutex, and readers return copies, so a result stays
 * valid while other threads write.
 */
#include "tools/chatd/social/ChatdContent.h"

#include <algorithm>
#include <cctype>

namespace vorn::chatd {
namespace {

// std::tolower is undefined for negative values other than EOF, and bytes of UTF-8 text can be
// negative where char is signed, hence the cast to unsigned char first.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

ChatdContent::ChatdContent() {
    translations_[{"hello", "zh"}] = {"你好", "en"};
    translations_[{"你好", "en"}] = {"hello", "zh"};
    translations_[{"good morning", "fr"}] = {"bonjour", "en"};
    dirtyWords_ = {"badword", "cheat", "scam"};
}

void ChatdContent::AddTranslation(const std::string& content, const std::string& targetLanguage,
                                  ChatdTranslation translation) {
    MutexLock lock(mutex_);
    translations_[{content, targetLanguage}] = std::move(translation);
}

std::optional<ChatdTranslation> ChatdContent::Translate(const std::string& content,
                                                        const std::string& targetLanguage) const {
    MutexLock lock(mutex_);
    // The match is exact, letter case included: "hello" to "zh" is found, "Hello" is not.
    auto it = translations_.find({content, targetLanguage});
    if (it == translations_.end()) return std::nullopt;
    return it->second;
}

void ChatdContent::AddDirtyWord(const std::string& word) {
    MutexLock lock(mutex_);
    dirtyWords_.push_back(word);
}

std::vector<std::string> ChatdContent::DirtyWordsIn(const std::string& text) const {
    const std::string lower = Lower(text);
    MutexLock lock(mutex_);
    std::vector<std::string> found;
    // Words match inside longer ones, so "Cheaters" reports "cheat". Both sides are lowercased
    // only for the comparison, and the word is returned as it was added.
    for (const auto& word : dirtyWords_)
        if (lower.find(Lower(word)) != std::string::npos) found.push_back(word);
    return found;
}

void ChatdContent::RecordTextReport(ChatdTextReport report) {
    MutexLock lock(mutex_);
    textReports_.push_back(std::move(report));
}

void ChatdContent::RecordAccusation(
    zezedu::client::v3beta::dto::sentiment::AccuseToVornSentimentItem item) {
    MutexLock lock(mutex_);
    accusations_.push_back(std::move(item));
}

std::vector<ChatdTextReport> ChatdContent::TextReports() const {
    MutexLock lock(mutex_);
    return textReports_;
}

std::vector<zezedu::client::v3beta::dto::sentiment::AccuseToVornSentimentItem>
ChatdContent::Accusations() const {
    MutexLock lock(mutex_);
    return accusations_;
}

}  // namespace vorn::chatd
