#pragma once

#include <vector>

#include "engine/core/MainThreadCheck.h"
#include "ui/pools/Pool.h"

namespace vorn::ui {

// One shared pool of lists per element type; a recycled list is cleared (its capacity kept).
// Main thread only, checked in debug builds.
template <class T>
class ListPool {
public:
    using List = std::vector<T>;

    static List* Get() {
        VORN_MAIN_THREAD_ONLY("ListPool");
        return pool().Get();
    }
    static Result<void> Recycle(List* list) {
        VORN_MAIN_THREAD_ONLY("ListPool");
        return pool().Recycle(list);
    }

    // A list borrowed for a scope and recycled when the scope ends.
    class Lease {
    public:
        Lease() : list_(Get()) {}
        ~Lease() { (void)Recycle(list_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        List& operator*() const { return *list_; }
        List* operator->() const { return list_; }
        List* get() const { return list_; }

    private:
        List* list_;
    };

    static Pool<List>& pool() {
        static Pool<List> shared(nullptr, [](List& list) { list.clear(); });
        return shared;
    }
};

}  // namespace vorn::ui
