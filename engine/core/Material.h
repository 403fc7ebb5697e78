#pragma once

#include <string>
#include <utility>

namespace vorn::engine {

// A named material. Renderers hold materials by shared pointer; two materials are the same
// only when they are the same object, as with every engine object.
class Material {
public:
    explicit Material(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace vorn::engine
