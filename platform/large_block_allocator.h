// An allocator for containers that grow to megabytes while a person waits: large blocks are
// mapped on their own, aligned to 2 MiB and marked for transparent huge pages, so that
// filling them costs one page fault per 2 MiB instead of one per 4 KiB. On a virtual machine a
// page fault can cost tens of microseconds, and a few thousand of them cost more than reading a
// directory of hundreds of thousands of names. Smaller blocks come from operator new as usual.
// Where the kernel gives no huge pages the block is mapped all the same, in ordinary pages.
#pragma once

#include <cstddef>
#include <new>

namespace sondrel {

namespace large_block {

// A block of at least `bytes`, a whole number of 2 MiB, zero-filled on first touch; throws
// std::bad_alloc when none can be had.
void* Map(std::size_t bytes);
// Gives back a block that Map(bytes) returned, with the same `bytes`.
void Unmap(void* block, std::size_t bytes) noexcept;

// From this size on a block is mapped (and rounded up to 2 MiB): a container that grows by
// doubling then takes its last few steps, the ones that touch the most memory, in huge pages.
inline constexpr std::size_t kThreshold = std::size_t{256} << 10;

}  // namespace large_block

template <typename T>
class LargeBlockAllocator {
  public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < large_block::kThreshold) {
            return static_cast<T*>(::operator new (bytes, std::align_val_t{alignof(T)}));
        }
        return static_cast<T*>(large_block::Map(bytes));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < large_block::kThreshold) {
            // The unsized form: sized deallocation is not on by default in every compiler the
            // tree is built with (clang's fuzzing build).
            ::operator delete (block, std::align_val_t{alignof(T)});
        } else {
            large_block::Unmap(block, bytes);
        }
    }

    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace sondrel
