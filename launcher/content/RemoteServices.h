#pragma once

#include <memory>
#include <string>

#include "engine/assets/IRemoteServices.h"

namespace vorn::launcher {

class PackageInfo;

// The remote-URL service of one package: base URL, "/", file name, on the main and on the
// fallback host. The record's URLs are read at each call, so a later change applies to later
// requests.
class RemoteServices : public engine::assets::IRemoteServices {
public:
    explicit RemoteServices(std::weak_ptr<PackageInfo> package) : package_(std::move(package)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override;
    std::string GetRemoteFallbackURL(const std::string& fileName) override;

private:
    std::weak_ptr<PackageInfo> package_;
};

}  // namespace vorn::launcher
