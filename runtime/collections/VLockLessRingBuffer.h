#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/common/MathUtils.h"

namespace vorn::runtime {

template <class T>
class IProducerQueue {
public:
    virtual ~IProducerQueue() = default;
    virtual bool IsMultiProducer() const = 0;
    virtual bool TryEnqueue(T item) = 0;
};

template <class T>
class IConsumerQueue {
public:
    virtual ~IConsumerQueue() = default;
    virtual bool IsMultiConsumer() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual std::optional<T> TryDequeue() = 0;
    virtual std::optional<T> TryPeek() const = 0;
    virtual std::vector<T> ToArray() const = 0;
    virtual void CopyTo(std::span<T> array, int index) const = 0;
};

template <class T>
class IProducerConsumerQueue : public IProducerQueue<T>, public IConsumerQueue<T> {};

namespace detail {
// Short back-off for a lost compare-and-swap: a few pause instructions at first, then
// yielding the processor once spinning has gone on for a while.
class SpinWait {
public:
    void SpinOnce() {
        if (count_ < 10) {
            for (int i = 0; i < (1 << count_); ++i) Pause();
        } else {
            std::this_thread::yield();
        }
        if (count_ < 30) ++count_;
    }

private:
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield");
#endif
    }
    int count_ = 0;
};
}  // namespace detail

// Bounded FIFO for many producers and one consumer without a lock. Producers claim a
// position with a compare-and-swap on the tail; the consumer alone advances the head; each
// slot's sequence number tells both sides whether it is free (p), filled (p + 1) or emptied
// for the next lap (p + length). Positions are unsigned 64-bit and never wrap in practice;
// they are compared through their signed difference so even a wrap would stay correct.
//
// Threads: TryEnqueue/TryAdd from any number of threads; TryDequeue, TryTake, TryPeek,
// enumeration, ToArray and CopyTo from the one consumer thread; Count and IsEmpty from any
// thread as a momentary view; Clear only while nobody else uses the buffer.
template <class T>
class VLockLessRingBuffer final : public IProducerConsumerQueue<T> {
public:
    static constexpr int CACHE_LINE_SIZE = 64;

    struct QueueSlot {
        T Item{};
        std::atomic<uint64_t> SequenceNumber{0};
    };

    // Head and tail on cache lines of their own, with a full line of padding on each side.
    struct HeadAndTail {
        char pad0_[CACHE_LINE_SIZE];
        alignas(CACHE_LINE_SIZE) std::atomic<uint64_t> Head{0};
        char pad1_[CACHE_LINE_SIZE - sizeof(std::atomic<uint64_t>)];
        alignas(CACHE_LINE_SIZE) std::atomic<uint64_t> Tail{0};
        char pad2_[CACHE_LINE_SIZE - sizeof(std::atomic<uint64_t>)];
    };
    static_assert(sizeof(HeadAndTail) == 3 * CACHE_LINE_SIZE);

    static constexpr int32_t kMaxCapacity = 1 << 30;
    static constexpr int32_t kMinSlots = 2;

    explicit VLockLessRingBuffer(int capacity) {
        if (capacity <= 0)
            throw std::out_of_range(
                "capacity: Capacity must be greater than zero. Actual value was " +
                std::to_string(capacity) + ".");
        if (capacity > kMaxCapacity)
            throw std::out_of_range("capacity: Capacity must not exceed 2^30. Actual value was " +
                                    std::to_string(capacity) + ".");
        Allocate(MathUtils::RoundUpToPowerOf2(capacity));
        Clear();
    }

    // Filled from the collection in its order. An empty collection still gives a working
    // buffer of the smallest capacity.
    template <std::ranges::input_range R>
        requires std::convertible_to<std::ranges::range_reference_t<R>, T>
    explicit VLockLessRingBuffer(R&& collection) {
        FillFrom(std::forward<R>(collection));
    }
    VLockLessRingBuffer(std::initializer_list<T> collection) { FillFrom(collection); }

    VLockLessRingBuffer(const VLockLessRingBuffer&) = delete;
    VLockLessRingBuffer& operator=(const VLockLessRingBuffer&) = delete;

    int Capacity() const { return static_cast<int>(length_); }

    void Clear() {
        m_headAndTail.Head.store(0, std::memory_order_relaxed);
        m_headAndTail.Tail.store(0, std::memory_order_relaxed);
        for (uint64_t i = 0; i < length_; ++i) {
            m_items[i].Item = T{};
            m_items[i].SequenceNumber.store(i, std::memory_order_release);
        }
    }

    bool TryEnqueue(T item) override {
        detail::SpinWait spin;
        for (;;) {
            uint64_t t = m_headAndTail.Tail.load(std::memory_order_acquire);
            QueueSlot& slot = m_items[t & m_mask];
            uint64_t s = slot.SequenceNumber.load(std::memory_order_acquire);
            auto d = static_cast<int64_t>(s - t);
            if (d == 0) {
                if (m_headAndTail.Tail.compare_exchange_strong(t, t + 1, std::memory_order_acq_rel,
                                                               std::memory_order_relaxed)) {
                    slot.Item = std::move(item);
                    slot.SequenceNumber.store(t + 1, std::memory_order_release);
                    return true;
                }
            } else if (d < 0) {
                return false;  // full: the slot still holds the element of the previous lap
            }
            spin.SpinOnce();
        }
    }
    bool TryAdd(T item) { return TryEnqueue(std::move(item)); }

    std::optional<T> TryDequeue() override {
        uint64_t h = m_headAndTail.Head.load(std::memory_order_relaxed);
        QueueSlot& slot = m_items[h & m_mask];
        if (slot.SequenceNumber.load(std::memory_order_acquire) != h + 1) return std::nullopt;
        m_headAndTail.Head.store(h + 1, std::memory_order_release);
        std::optional<T> item(std::move(slot.Item));
        slot.Item = T{};
        slot.SequenceNumber.store(h + length_, std::memory_order_release);
        return item;
    }
    std::optional<T> TryTake() { return TryDequeue(); }

    std::optional<T> TryPeek() const override {
        uint64_t h = m_headAndTail.Head.load(std::memory_order_acquire);
        const QueueSlot& slot = m_items[h & m_mask];
        if (slot.SequenceNumber.load(std::memory_order_acquire) != h + 1) return std::nullopt;
        return slot.Item;
    }

    bool IsEmpty() const override {
        uint64_t h = m_headAndTail.Head.load(std::memory_order_acquire);
        uint64_t t = m_headAndTail.Tail.load(std::memory_order_acquire);
        return static_cast<int64_t>(t - h) <= 0;
    }

    int Count() const {
        uint64_t h = m_headAndTail.Head.load(std::memory_order_acquire);
        uint64_t t = m_headAndTail.Tail.load(std::memory_order_acquire);
        if (h == t) return 0;
        uint64_t hi = h & m_mask, ti = t & m_mask;
        return static_cast<int>(hi < ti ? ti - hi : ti + length_ - hi);
    }

    bool IsMultiProducer() const override { return true; }
    bool IsMultiConsumer() const override { return false; }
    bool IsSynchronized() const { return false; }
    [[noreturn]] const void* SyncRoot() const {
        throw std::logic_error(
            "The SyncRoot property may not be used for the synchronization of concurrent "
            "collections.");
    }

    // Walks the published elements from the head; fails once the consumer has taken
    // anything since the walk began.
    class Enumerator {
    public:
        explicit Enumerator(const VLockLessRingBuffer* queue)
            : m_queue(queue),
              m_headStart(queue->m_headAndTail.Head.load(std::memory_order_acquire)),
              m_mask(queue->m_mask) {}

        bool MoveNext() {
            if (m_index == -2) return false;
            if (m_queue->m_headAndTail.Head.load(std::memory_order_acquire) != m_headStart)
                throw std::logic_error(
                    "Collection was modified; enumeration operation may not execute.");
            ++m_index;
            // One lap at most: beyond it the slots belong to positions not yet taken.
            if (static_cast<uint64_t>(m_index) >= m_queue->length_) {
                m_current = T{};
                return false;
            }
            uint64_t p = m_headStart + static_cast<uint64_t>(m_index);
            const QueueSlot& slot = m_queue->m_items[p & m_mask];
            if (slot.SequenceNumber.load(std::memory_order_acquire) == p + 1) {
                m_current = slot.Item;
                return true;
            }
            m_current = T{};
            return false;
        }
        const T& Current() const { return m_current; }
        void Reset() { m_index = -1; }
        void Dispose() { m_index = -2; }

    private:
        const VLockLessRingBuffer* m_queue;
        uint64_t m_headStart;
        uint64_t m_mask;
        int64_t m_index = -1;
        T m_current{};
    };

    Enumerator GetEnumerator() const { return Enumerator(this); }

    // Range-for over an enumeration (same rules as Enumerator).
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        iterator() = default;
        explicit iterator(const VLockLessRingBuffer* q) : e_(std::in_place, q) { Advance(); }
        const T& operator*() const { return e_->Current(); }
        const T* operator->() const { return &e_->Current(); }
        iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(std::default_sentinel_t) const { return !e_; }

    private:
        void Advance() {
            if (e_ && !e_->MoveNext()) e_.reset();
        }
        std::optional<Enumerator> e_;
    };
    iterator begin() const { return iterator(this); }
    std::default_sentinel_t end() const { return {}; }

    std::vector<T> ToArray() const override {
        std::vector<T> out;
        out.reserve(static_cast<size_t>(Count()));
        for (const T& item : *this) out.push_back(item);
        return out;
    }

    void CopyTo(std::span<T> array, int index) const override {
        if (static_cast<uint32_t>(index) > array.size())
            throw std::out_of_range(
                "index: Index was out of range. Must be non - negative and less than the size of "
                "the collection.");
        int count = Count();
        if (array.size() - static_cast<size_t>(index) < static_cast<size_t>(count))
            throw std::invalid_argument(
                "Destination array is not long enough to copy all the items in the "
                "collection.Check array index and length.");
        int copied = 0;
        for (auto it = begin(); it != end() && copied < count; ++it, ++copied)
            array[static_cast<size_t>(index + copied)] = *it;
    }

private:
    void Allocate(int32_t slots) {
        // One slot cannot work: its "filled" mark p + 1 would read as "free" for position
        // p + 1 and the next producer would overwrite the element.
        if (slots < kMinSlots) slots = kMinSlots;
        length_ = static_cast<uint64_t>(slots);
        m_mask = length_ - 1;
        m_items = std::make_unique<QueueSlot[]>(length_);
    }

    template <class R>
    void FillFrom(R&& collection) {
        auto n = std::ranges::distance(collection);
        if (n > kMaxCapacity) throw std::out_of_range("collection: more than 2^30 elements");
        Allocate(n == 0 ? kMinSlots : MathUtils::RoundUpToPowerOf2(static_cast<int32_t>(n)));
        uint64_t tail = 0;
        for (auto&& item : collection) {
            m_items[tail].Item = T(item);
            ++tail;
            m_items[tail - 1].SequenceNumber.store(tail, std::memory_order_relaxed);
        }
        for (uint64_t i = tail; i < length_; ++i)
            m_items[i].SequenceNumber.store(i, std::memory_order_relaxed);
        m_headAndTail.Tail.store(tail, std::memory_order_release);
    }

    std::unique_ptr<QueueSlot[]> m_items;
    uint64_t length_ = 0;
    uint64_t m_mask = 0;
    HeadAndTail m_headAndTail;
};

}  // namespace vorn::runtime
