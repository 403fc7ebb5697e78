/*
 * Builds the routes that check a text for dirty words and that take in reports of offending text.
 * Both handlers keep a pointer to the content table inside ChatdSocial, so that object must
 * outlive the routes.
 */
#include "tools/chatd/social/ChatdSecurityRoutes.h"

#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"
#include "tools/chatd/social/ChatdSocial.h"

namespace vorn::chatd {
namespace {

namespace sentiment = zezedu::client::v3beta::dto::sentiment;

}  // namespace

std::vector<ChatdRoute> ChatdSecurityRoutes::All(ChatdSocial& social) {
    ChatdContent* content = &social.content();
    return {
        ChatdSocial::V3<sentiment::CheckTextRequest, sentiment::CheckTextResponse>(
            "/sentiment/check/text",
            [content](const sentiment::CheckTextRequest& request, const ChatdLogin&) {
                sentiment::CheckTextResponse reply;
                for (const auto& word : content->DirtyWordsIn(request.text()))
                    reply.add_dirty_words(word);
                // Passing is derived from the words just added: none gives true, one or more gives
                // false.
                reply.set_passed(reply.dirty_words_size() == 0);
                // Recording depends on the request's option alone, so a text that passed is
                // recorded too when the option is enabled.
                if (request.reporttovornoptions().enabled())
                    content->RecordTextReport({request.text(), request.reporttovornoptions()});
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V3<sentiment::AccuseToVornSentimentRequest,
                        sentiment::AccuseToVornSentimentResponse>(
            "/sentiment/accuse/vorn",
            [content](const sentiment::AccuseToVornSentimentRequest& request, const ChatdLogin&) {
                // Checked before recording, so an accusation without text leaves no entry.
                if (request.item().text().empty())
                    return ChatdReply::Fail(ChatdCodes::kParamsInvalid, "the report has no text");
                content->RecordAccusation(request.item());
                return ChatdReply::Ok(sentiment::AccuseToVornSentimentResponse());
            }),
    };
}

}  // namespace vorn::chatd
