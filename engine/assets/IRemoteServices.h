#pragma once

#include <string>

namespace vorn::engine::assets {

// Where a package's files lie on the content hosts: the URL of a file (by its stored name) on
// the main host and on the fallback host. Supplied by the caller that initialises a package;
// asked on the main thread and by downloaders when they start.
class IRemoteServices {
public:
    virtual ~IRemoteServices() = default;
    virtual std::string GetRemoteMainURL(const std::string& fileName) = 0;
    virtual std::string GetRemoteFallbackURL(const std::string& fileName) = 0;
};

}  // namespace vorn::engine::assets
