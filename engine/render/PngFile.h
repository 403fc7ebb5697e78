#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/core/Texture.h"

namespace vorn::engine {

// PNG files of textures, through Cairo: 8-bit RGBA, the texture's bottom row last in the file
// (as a picture is seen). Any thread; the texture is only read or made here.
class PngFile {
public:
    enum Code { kWriteFailed = 1, kReadFailed = 2 };

    static Result<void> Write(const Texture& texture, const std::string& path);
    static Result<std::shared_ptr<Texture>> Read(const std::string& path);
};

}  // namespace vorn::engine
