#pragma once

#include <string_view>

typedef void CURL;

namespace vorn::engine {

// What every transfer of the engine's HTTP code keeps to, set in one place: only http and
// https, for the first request and for every redirect; redirects followed up to a limit;
// certificates and host names checked (nothing turns this off); no signals from name lookups
// on worker threads. Any thread.
class TransferPolicy {
public:
    static constexpr long kMaxRedirects = 5;

    // True for an absolute "http://" or "https://" URL (the scheme in any case).
    static bool IsAllowedUrl(std::string_view url);
    // maxRedirects 0: a redirect answer is the response itself.
    static void Apply(CURL* easy, long maxRedirects = kMaxRedirects);
};

}  // namespace vorn::engine
