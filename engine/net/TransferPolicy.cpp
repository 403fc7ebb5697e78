/*
 * Decides which URLs may be fetched and sets the common protocol, redirect, certificate and signal
 * options on a libcurl handle.
 */
#include "engine/net/TransferPolicy.h"

#include <curl/curl.h>

#include <cctype>
#include <string>

namespace vorn::engine {

bool TransferPolicy::IsAllowedUrl(std::string_view url) {
    auto sep = url.find("://");
    if (sep == std::string_view::npos || url.size() <= sep + 3) return false;
    std::string scheme;
    for (char c : url.substr(0, sep))
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return scheme == "http" || scheme == "https";
}

void TransferPolicy::Apply(CURL* easy, long maxRedirects) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl require that the certificate matches the host name.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace vorn::engine
