#pragma once

// Helpers of the window engine's tests: a session of the library, the process's
// thread count, and a reference model of the ring that drives a feed and checks
// every batch result against a single comparison of the same two records.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../bench/common/synthetic_addresses.h"
#include "engine/library_state.h"
#include "engine/window_engine.h"
#include "include/vetak32sim.h"

namespace vetak::sim::testing {

// The two built-in threshold sets of the program.
inline const TSimThresholds builtin_thresholds[2] = {
    {SIM_THRESHOLDS_SIZE, 0.55f, 0.8f, 0.75f, 0.75f, 0.55f, 0.25f, 0.55f, 0.55f, 0.8f},
    {SIM_THRESHOLDS_SIZE, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f},
};

// Threads of this process as the kernel counts them.
inline int process_threads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            return std::stoi(line.substr(8));
        }
    }
    return -1;
}

// The thread count once it has settled at expected, or what it is after two
// seconds. A joined thread may still be counted for a moment: join returns as
// soon as the thread has left, before the kernel has released it.
inline int threads_settled_at(int expected) {
    int count = process_threads();
    for (int look = 0; look < 200 && count != expected; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = process_threads();
    }
    return count;
}

// A field of a packed record as a value: gtest's macros take references, and
// the pointers of a result lie at offsets no reference may bind to.
template <typename T>
T by_value(T field) {
    return field;
}

// The thread count to come back to. One thread is started and joined first:
// a sanitizer starts a helper thread of its own with the first thread.
inline int thread_baseline() {
    std::thread([] {}).join();
    // Until two looks agree: the joined thread may be counted for a moment.
    int count = process_threads();
    for (int look = 0; look < 200; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int again = process_threads();
        if (again == count) {
            break;
        }
        count = again;
    }
    return count;
}

// init with the built-in sets and fast comparison on; deinit at the end.
class library_session {
public:
    library_session() { EXPECT_EQ(init(builtin_thresholds, 2, nullptr, 1), SIM_OK); }
    ~library_session() { deinit(); }
    library_session(const library_session &) = delete;
    library_session &operator=(const library_session &) = delete;
};

inline window_engine *current_engine() {
    return state().engine.get();
}

// Sorted synthetic addresses; the share of elements given size tag 0 (absent,
// the placeholder) or 2100 (wrong) is in percent.
inline std::vector<TSimAddress> feed_input(std::size_t count, std::uint64_t seed, unsigned absentPercent,
                                           unsigned wrongPercent) {
    std::vector<TSimAddress> input = bench::make_synthetic_addresses(count, seed).records;
    bench::seeded_random random(seed ^ 0x5A5AU);
    for (TSimAddress &record : input) {
        const std::size_t roll = random.below(100);
        if (roll < absentPercent) {
            record.dwSize = 0;
        } else if (roll < absentPercent + wrongPercent) {
            record.dwSize = 2100;
        }
    }
    return input;
}

// What the ring must hold: every address added so far, in order (null for the
// placeholder). The ring holds the last N of them, oldest first.
class ring_model {
public:
    explicit ring_model(const window_engine &engine) : fEngine(engine) {}

    // Feeds input[first, first + count) one by one, checking each return code.
    void add_singly(const std::vector<TSimAddress> &input, std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) {
            const TSimAddress &record = input[i];
            if (record.dwSize == 0) {
                ASSERT_EQ(add_address(nullptr), SIM_PLACEHOLDER_ADDED);
                fHistory.push_back(nullptr);
            } else {
                ASSERT_EQ(add_address(&record),
                          record.dwSize == SIM_ADDRESS_SIZE ? SIM_OK : SIM_BAD_ADDRESS_SIZE);
                fHistory.push_back(record.dwSize == SIM_ADDRESS_SIZE ? &record : nullptr);
            }
        }
    }

    // Feeds input[first, first + count) as one array.
    void add_array(const std::vector<TSimAddress> &input, std::size_t first, std::size_t count) {
        bool wrong = false;
        for (std::size_t i = first; i < first + count; ++i) {
            const bool good = input[i].dwSize == SIM_ADDRESS_SIZE;
            wrong = wrong || (input[i].dwSize != 0 && !good);
            fHistory.push_back(good ? &input[i] : nullptr);
        }
        ASSERT_EQ(add_address_array(input.data() + first, static_cast<int>(count)),
                  wrong ? SIM_BAD_RECORD_SIZE : SIM_OK);
    }

    bool ring_full() const { return fHistory.size() >= fEngine.slot_count(); }

    // Slot content as results report it.
    const TSimAddress *in_ring(std::size_t position) const {
        const TSimAddress *address = fHistory[fHistory.size() - fEngine.slot_count() + position];
        return address != nullptr ? address : fEngine.placeholder();
    }

    // Runs a batch and checks every entry: the pair the window layout names,
    // and bit for bit what calculate_similarity gives for those two records.
    // Returns the batch with the placeholder's address blanked out, so that
    // batches of different engines can be compared.
    std::vector<TSimResult> run_batch() {
        const TSimResult *results = calculate_similarity_array(nullptr, nullptr);
        EXPECT_NE(results, nullptr);
        const std::size_t offsets = static_cast<std::size_t>(fEngine.window_size() - 1);
        std::vector<TSimResult> batch(results, results + fEngine.result_count());
        for (std::size_t window = 0; window < static_cast<std::size_t>(fEngine.window_count()); ++window) {
            for (std::size_t offset = 0; offset < offsets; ++offset) {
                const TSimResult &entry = batch[window * offsets + offset];
                const TSimAddress *first = in_ring(window);
                const TSimAddress *second = in_ring(window + offset + 1);
                EXPECT_EQ(by_value(entry.Address1), first) << "window " << window << " offset " << offset;
                EXPECT_EQ(by_value(entry.Address2), second) << "window " << window << " offset " << offset;
                const TSimResult single = *calculate_similarity(first, second);
                EXPECT_EQ(std::memcmp(&entry, &single, sizeof single), 0)
                    << "window " << window << " offset " << offset << " IDs " << entry.ID1 << "/"
                    << entry.ID2;
            }
        }
        for (TSimResult &entry : batch) {
            if (entry.Address1 == fEngine.placeholder()) {
                entry.Address1 = nullptr;
            }
            if (entry.Address2 == fEngine.placeholder()) {
                entry.Address2 = nullptr;
            }
        }
        return batch;
    }

private:
    const window_engine &fEngine;
    std::vector<const TSimAddress *> fHistory;
};

} // namespace vetak::sim::testing
