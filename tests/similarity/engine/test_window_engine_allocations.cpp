// ctest-labels: threads
// Feeding and comparing windows allocate nothing: the ring, the results and the
// pools are set up once by init_snm.

#include <atomic>
#include <cstdlib>
#include <new>

#include "window_engine_fixture.h"

// The replacements below pair malloc with free; GCC cannot see that through the
// inlined standard allocator.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Every thread of the process counts here, the workers included.
std::atomic<long> allocations{0};
} // namespace

void *operator new(std::size_t n) {
    allocations.fetch_add(1);
    if (void *p = std::malloc(n != 0 ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void *operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete[](void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}

namespace vetak::sim::testing {
namespace {

TEST(WindowEngineAllocations, NoneWhileFeedingAndComparing) {
    library_session session;
    ASSERT_EQ(init_snm(10, 25, 4, 3), SIM_OK);
    const std::vector<TSimAddress> input = feed_input(400, 13, 3, 3);
    const int slots = static_cast<int>(current_engine()->slot_count());

    const long before = allocations.load();
    add_address_array(input.data(), slots);
    for (std::size_t next = static_cast<std::size_t>(slots); next + 20 <= input.size(); next += 20) {
        ASSERT_NE(calculate_similarity_array(nullptr, nullptr), nullptr);
        add_address_array(&input[next], 10);
        for (std::size_t i = next + 10; i < next + 20; ++i) {
            add_address(&input[i]);
        }
    }
    EXPECT_EQ(allocations.load() - before, 0);
}

} // namespace
} // namespace vetak::sim::testing
