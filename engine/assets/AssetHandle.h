#pragma once

#include <memory>
#include <string>

namespace vorn::engine::assets {

// A loaded asset: its bytes, checked against the manifest when loaded. Release frees them;
// unloading its package releases every handle. An invalid handle carries why it failed.
// Main thread.
class AssetHandle {
public:
    AssetHandle(std::string location, std::string bytes)
        : location_(std::move(location)), bytes_(std::move(bytes)), valid_(true) {}
    static std::shared_ptr<AssetHandle> Failed(std::string location, std::string error) {
        auto handle = std::make_shared<AssetHandle>(std::move(location), std::string());
        handle->valid_ = false;
        handle->error_ = std::move(error);
        return handle;
    }

    bool IsValid() const { return valid_; }
    const std::string& location() const { return location_; }
    const std::string& error() const { return error_; }
    // The asset's bytes (a raw-bytes asset) and the same read as UTF-8 text (a text asset);
    // empty once released.
    const std::string& GetRawFileData() const { return bytes_; }
    const std::string& GetRawFileText() const { return bytes_; }
    void Release() {
        valid_ = false;
        bytes_.clear();
        bytes_.shrink_to_fit();
    }

private:
    std::string location_;
    std::string bytes_;
    bool valid_ = false;
    std::string error_;
};

}  // namespace vorn::engine::assets
