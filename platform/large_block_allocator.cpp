#include "platform/large_block_allocator.h"

#include <sys/mman.h>

#include <cstdint>

namespace sondrel::large_block {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* Map(std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
    // Mapped one huge page larger, then trimmed to a 2 MiB boundary at both ends: only a whole
    // aligned 2 MiB range can be one huge page.
    if (size < bytes || size + kHugePage < size) throw std::bad_alloc();
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t tail = start + size + kHugePage - (aligned + size);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    auto* block = reinterpret_cast<void*>(aligned);
    // Advice only: without it (or without huge pages) the block still works, page by page.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void Unmap(void* block, std::size_t bytes) noexcept {
    munmap(block, Rounded(bytes));
}

}  // namespace sondrel::large_block
