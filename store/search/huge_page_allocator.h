#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

// Memory that is read all over at random (the rows of a search in a pass's
// order) costs a walk of the page tables for nearly every read with pages of
// 4 KiB; large blocks are therefore asked for in huge pages where the system
// grants them on request. Small blocks come from the heap as usual.
template <class T>
struct THugePageAllocator {
    using value_type = T;
    static constexpr std::size_t cHugePage = std::size_t(2) << 20;

    THugePageAllocator() noexcept = default;
    template <class U>
    THugePageAllocator(const THugePageAllocator<U> &) noexcept {}

    T *allocate(std::size_t aCount) {
        const std::size_t bytes = aCount * sizeof(T);
        if (bytes < cHugePage)
            return static_cast<T *>(::operator new(bytes));
        const std::size_t rounded = (bytes + cHugePage - 1) / cHugePage * cHugePage;
        void *block = std::aligned_alloc(cHugePage, rounded);
        if (!block)
            throw std::bad_alloc();
        // Only advice: without huge pages the block is used as it is.
        madvise(block, rounded, MADV_HUGEPAGE);
        return static_cast<T *>(block);
    }
    void deallocate(T *aBlock, std::size_t aCount) noexcept {
        if (aCount * sizeof(T) < cHugePage)
            ::operator delete(aBlock);
        else
            std::free(aBlock);
    }
    template <class U>
    bool operator==(const THugePageAllocator<U> &) const noexcept {
        return true;
    }
};
