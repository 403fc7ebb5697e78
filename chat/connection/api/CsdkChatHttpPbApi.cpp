/*
 * Builds the v2 URLs once, at construction, from a table expanded from the same macro list as the
 * header's Endpoint enum. That shared order lets one index pick the name, path and finished URL.
 */
#include "chat/connection/api/CsdkChatHttpPbApi.h"

#include "chat/connection/config/CsdkChatConnSettings.h"

namespace vorn::chat {
namespace {

struct EndpointDef {
    std::string_view name;
    std::string_view path;
};

constexpr EndpointDef kEndpoints[] = {
#define VORN_CHAT_DEF(name, path) {#name, path},
    VORN_CHAT_V2_ENDPOINTS(VORN_CHAT_DEF)
#undef VORN_CHAT_DEF
};

}  // namespace

// Members initialise in declaration order, so m_HttpUrl must stay declared first: the later URLs
// read it after the parameter has been moved from.
CsdkChatHttpPbApi::CsdkChatHttpPbApi(std::string httpUrl)
    : m_HttpUrl(std::move(httpUrl)),
      m_httpUrl(m_HttpUrl + std::string(kBase)),
      m_httpUrlForReportLog(CsdkChatConnSettings::LogTracerHost() + std::string(kLogTracerPath) +
                            std::string(kLogReportPath)),
      m_requestOutAuthCode(m_HttpUrl + std::string(kAuthCodePath)) {
    for (size_t i = 0; i < m_urls.size(); ++i)
        m_urls[i] = m_httpUrl + std::string(kEndpoints[i].path);
}

// Returns copied URLs, but the names view static literals.
std::vector<std::pair<std::string_view, std::string>> CsdkChatHttpPbApi::Entries() const {
    std::vector<std::pair<std::string_view, std::string>> entries;
    for (size_t i = 0; i < m_urls.size(); ++i) entries.emplace_back(kEndpoints[i].name, m_urls[i]);
    return entries;
}

}  // namespace vorn::chat
