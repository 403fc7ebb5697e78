/*
 * Gives singleton types a common init hook and virtual destructor.
 */
#pragma once

namespace vorn::runtime {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() = 0;
};

}  // namespace vorn::runtime
