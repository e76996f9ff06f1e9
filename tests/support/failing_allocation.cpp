#include "support/failing_allocation.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// Requests of this many bytes or more fail; none while it is the maximum.
std::atomic<std::size_t> FailFrom{SIZE_MAX};
}  // namespace

namespace vormel::test {

void FailAllocationsFrom(std::size_t MinSize) {
    FailFrom.store(MinSize, std::memory_order_relaxed);
}

void AllowAllAllocations() { FailFrom.store(SIZE_MAX, std::memory_order_relaxed); }

}  // namespace vormel::test

void* operator new(std::size_t Size) {
    if (Size >= FailFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* P = std::malloc(Size == 0 ? 1 : Size)) return P;
    throw std::bad_alloc();
}
// Qt allocates with the nothrow form too: it must come from malloc as well, for the deletes.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
    if (Size >= FailFrom.load(std::memory_order_relaxed)) return nullptr;
    return std::malloc(Size == 0 ? 1 : Size);
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
