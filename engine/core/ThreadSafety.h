#pragma once

// Lock rules the compiler checks. Under clang with -Wthread-safety every member marked
// GUARDED_BY is only touched with its mutex held, and every helper marked REQUIRES is only
// called so; under other compilers the marks are empty. Use Mutex, SharedMutex and their
// scoped locks below: the standard types carry no marks, so the analysis cannot see them.
// State that is not locked says how it is kept safe instead: an atomic, or one owning thread
// named in a comment.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>

#if defined(__clang__)
#define VORN_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VORN_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) VORN_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY VORN_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) VORN_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) VORN_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) VORN_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) VORN_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
#define REQUIRES(...) VORN_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) VORN_THREAD_ATTRIBUTE(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) VORN_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) VORN_THREAD_ATTRIBUTE(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) VORN_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) VORN_THREAD_ATTRIBUTE(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) VORN_THREAD_ATTRIBUTE(release_generic_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) VORN_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define TRY_ACQUIRE_SHARED(...) VORN_THREAD_ATTRIBUTE(try_acquire_shared_capability(__VA_ARGS__))
#define EXCLUDES(...) VORN_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) VORN_THREAD_ATTRIBUTE(assert_capability(x))
#define ASSERT_SHARED_CAPABILITY(x) VORN_THREAD_ATTRIBUTE(assert_shared_capability(x))
#define RETURN_CAPABILITY(x) VORN_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS VORN_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace vorn {

// std::mutex with the marks the analysis reads.
class CAPABILITY("mutex") Mutex {
public:
    // Constant-initialised and trivially destroyed, so a Mutex at namespace scope is usable at
    // any point of static construction and destruction.
    constexpr Mutex() noexcept = default;
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    // Tells the analysis the lock is held where it cannot see it (a wait predicate).
    void AssertHeld() const ASSERT_CAPABILITY(this) {}

private:
    friend class CondVar;
    std::mutex mutex_;
};

// std::recursive_mutex with the marks the analysis reads. Re-entry happens through calls (a hook
// that calls back in), which the analysis does not follow; within one function it would
// report a second lock as a fault.
class CAPABILITY("mutex") RecursiveMutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    void AssertHeld() const ASSERT_CAPABILITY(this) {}

private:
    std::recursive_mutex mutex_;
};

// std::shared_mutex with the marks the analysis reads.
class CAPABILITY("shared_mutex") SharedMutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    void lock_shared() ACQUIRE_SHARED() { mutex_.lock_shared(); }
    void unlock_shared() RELEASE_SHARED() { mutex_.unlock_shared(); }
    void AssertHeld() const ASSERT_CAPABILITY(this) {}
    void AssertReaderHeld() const ASSERT_SHARED_CAPABILITY(this) {}

private:
    std::shared_mutex mutex_;
};

// Holds a Mutex for its scope; Unlock and Lock let a scope give it up for a while (to call a
// handler outside the lock).
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() {
        if (held_) mutex_.unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Unlock() RELEASE() {
        mutex_.unlock();
        held_ = false;
    }
    void Lock() ACQUIRE() {
        mutex_.lock();
        held_ = true;
    }

private:
    Mutex& mutex_;
    bool held_ = true;
};

// Holds a RecursiveMutex for its scope.
class SCOPED_CAPABILITY RecursiveMutexLock {
public:
    explicit RecursiveMutexLock(RecursiveMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) {
        mutex_.lock();
    }
    ~RecursiveMutexLock() RELEASE() { mutex_.unlock(); }
    RecursiveMutexLock(const RecursiveMutexLock&) = delete;
    RecursiveMutexLock& operator=(const RecursiveMutexLock&) = delete;

private:
    RecursiveMutex& mutex_;
};

// Holds a SharedMutex exclusively for its scope.
class SCOPED_CAPABILITY WriterLock {
public:
    explicit WriterLock(SharedMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~WriterLock() RELEASE() { mutex_.unlock(); }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    SharedMutex& mutex_;
};

// Holds a SharedMutex shared for its scope.
class SCOPED_CAPABILITY ReaderLock {
public:
    explicit ReaderLock(SharedMutex& mutex) ACQUIRE_SHARED(mutex) : mutex_(mutex) {
        mutex_.lock_shared();
    }
    ~ReaderLock() RELEASE() { mutex_.unlock_shared(); }
    ReaderLock(const ReaderLock&) = delete;
    ReaderLock& operator=(const ReaderLock&) = delete;

private:
    SharedMutex& mutex_;
};

// A condition variable over Mutex. The caller holds the mutex; a predicate that reads guarded
// members calls mutex.AssertHeld() first, since the analysis cannot see into the wait.
class CondVar {
public:
    void Wait(Mutex& mutex) REQUIRES(mutex) {
        std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
        cv_.wait(lock);
        lock.release();
    }
    template <class Predicate>
    void Wait(Mutex& mutex, Predicate ready) REQUIRES(mutex) {
        std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
        cv_.wait(lock, ready);
        lock.release();
    }
    // Wakes at a notify, at the deadline or spuriously: the caller checks what it waits for.
    template <class ClockType, class Duration>
    void WaitUntil(Mutex& mutex, std::chrono::time_point<ClockType, Duration> deadline)
        REQUIRES(mutex) {
        std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
        cv_.wait_until(lock, deadline);
        lock.release();
    }
    template <class Rep, class Period>
    void WaitFor(Mutex& mutex, std::chrono::duration<Rep, Period> timeout) REQUIRES(mutex) {
        std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
        cv_.wait_for(lock, timeout);
        lock.release();
    }
    // Whether ready() holds at the end (false: the time ran out first).
    template <class Rep, class Period, class Predicate>
    bool WaitFor(Mutex& mutex, std::chrono::duration<Rep, Period> timeout, Predicate ready)
        REQUIRES(mutex) {
        std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
        const bool result = cv_.wait_for(lock, timeout, ready);
        lock.release();
        return result;
    }
    template <class ClockType, class Duration, class Predicate>
    bool WaitUntil(Mutex& mutex, std::chrono::time_point<ClockType, Duration> deadline,
                   Predicate ready) REQUIRES(mutex) {
        std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
        const bool result = cv_.wait_until(lock, deadline, ready);
        lock.release();
        return result;
    }
    void NotifyOne() noexcept { cv_.notify_one(); }
    void NotifyAll() noexcept { cv_.notify_all(); }

private:
    std::condition_variable cv_;
};

}  // namespace vorn
