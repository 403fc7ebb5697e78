/*
 * Pairs an id with a name behind the IVornDAction interface; the id can be reassigned later, while
 * the name stays as constructed.
 */
#pragma once

#include <string>

#include "runtime/timer/VornDTask.h"

namespace vorn::runtime {

// The timer demo's payload record.
class DTimerTaskData : public IVornDAction {
public:
    DTimerTaskData(int id, std::string name) : tid_(id), name(std::move(name)) {}
    int TId() const override { return tid_; }
    void TId(int tid) override { tid_ = tid; }
    const std::string& Name() const { return name; }

private:
    int tid_;
    std::string name;
};

}  // namespace vorn::runtime
