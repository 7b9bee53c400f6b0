#pragma once
// Memory for arrays of millions of entries. Large blocks are aligned to
// 2 MiB and offered huge pages: touching fresh memory page by page is what
// costs most when a large array is first filled.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

template <class T>
class TLargeAllocator {
public:
    using value_type = T;
    TLargeAllocator() = default;
    template <class U>
    TLargeAllocator(const TLargeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        constexpr std::size_t kHugePage = std::size_t(2) << 20;
        const std::size_t bytes = n * sizeof(T);
        void* memory = nullptr;
        const bool huge = bytes >= kHugePage;
        if (posix_memalign(&memory, huge ? kHugePage : alignof(std::max_align_t), bytes ? bytes : 1) != 0)
            throw std::bad_alloc();
        if (huge)
            ::madvise(memory, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U>
    bool operator==(const TLargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using TLargeVector = std::vector<T, TLargeAllocator<T>>;
