// ctest-labels: threads
// Life cycle of the window engine: start-up and shutdown of its workers in any
// order of calls, threads that cannot start, and the batch callback.

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "window_engine_fixture.h"

namespace vetak::sim::testing {
namespace {

TEST(WindowEngineLifecycle, CallsOutOfOrderNeitherCrashNorLeaveThreads) {
    const int before = thread_baseline();
    const std::vector<TSimAddress> input = feed_input(4, 3, 0, 0);
    int called = 0;
    const auto count = [](void *owner) { ++*static_cast<int *>(owner); };

    // Batch calls before init and before init_snm.
    EXPECT_EQ(init_snm(1, 3, 1, 1), engine_unavailable);
    EXPECT_EQ(threads_settled_at(before), before);
    {
        library_session session;
        EXPECT_EQ(add_address(&input[0]), engine_unavailable);
        EXPECT_EQ(add_address_array(input.data(), 4), engine_unavailable);
        EXPECT_EQ(calculate_similarity_array(count, &called), nullptr);
        EXPECT_EQ(called, 0);

        // init_snm on a running engine replaces it; its workers are as many
        // as the larger of the two thread counts.
        ASSERT_EQ(init_snm(2, 3, 4, 3), SIM_OK);
        EXPECT_EQ(threads_settled_at(before + 4), before + 4);
        ASSERT_EQ(init_snm(2, 3, 2, 5), SIM_OK);
        EXPECT_EQ(threads_settled_at(before + 5), before + 5);
        ASSERT_EQ(init_snm(2, 3, 2, 1), SIM_OK);
        EXPECT_EQ(threads_settled_at(before + 2), before + 2);

        // init on a running engine ends it.
        ASSERT_EQ(init(builtin_thresholds, 2, nullptr, 1), SIM_OK);
        EXPECT_EQ(threads_settled_at(before), before);
        EXPECT_EQ(calculate_similarity_array(count, &called), nullptr);
        EXPECT_EQ(called, 0);
        ASSERT_EQ(init_snm(2, 3, 2, 1), SIM_OK);
    }
    EXPECT_EQ(threads_settled_at(before), before);
    deinit();
    EXPECT_EQ(threads_settled_at(before), before);
    EXPECT_EQ(add_address(&input[0]), engine_unavailable);
}

// A thread that cannot start, the first or a later one: init_snm reports it
// and every thread already started is gone again.
TEST(WindowEngineLifecycle, ThreadThatCannotStartFailsInitSnm) {
    library_session session;
    const int before = thread_baseline();
    for (int starts : {0, 1, 2}) {
        fail_thread_starts_after(starts);
        EXPECT_EQ(init_snm(2, 4, 2, 3), engine_unavailable) << "after " << starts << " starts";
        fail_thread_starts_after(-1);
        EXPECT_EQ(threads_settled_at(before), before);
        EXPECT_EQ(current_engine(), nullptr);
        EXPECT_EQ(calculate_similarity_array(nullptr, nullptr), nullptr);
    }
    ASSERT_EQ(init_snm(2, 4, 2, 3), SIM_OK);
    EXPECT_EQ(threads_settled_at(before + 3), before + 3);
}

struct callback_probe {
    std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    bool onCaller = true;
    bool resultsUntouched = true;
    const TSimResult *previous = nullptr;
    std::vector<TSimResult> snapshot;
};

// The callback comes once per batch on the caller's thread, before any worker
// has touched the result array.
TEST(WindowEngineLifecycle, CallbackRunsOnceBeforeTheComparison) {
    library_session session;
    ASSERT_EQ(init_snm(4, 6, 4, 2), SIM_OK);
    const window_engine &engine = *current_engine();
    const std::vector<TSimAddress> input = feed_input(engine.slot_count() + 40, 5, 0, 0);
    ASSERT_EQ(add_address_array(input.data(), static_cast<int>(engine.slot_count())), SIM_OK);
    callback_probe probe;
    const auto check = [](void *owner) {
        auto &p = *static_cast<callback_probe *>(owner);
        ++p.calls;
        p.onCaller = p.onCaller && std::this_thread::get_id() == p.caller;
        if (p.previous != nullptr) {
            p.resultsUntouched =
                p.resultsUntouched &&
                std::memcmp(p.previous, p.snapshot.data(), p.snapshot.size() * sizeof(TSimResult)) == 0;
        }
    };
    std::size_t next = engine.slot_count();
    for (int batch = 1; batch <= 10; ++batch) {
        const TSimResult *results = calculate_similarity_array(check, &probe);
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(probe.calls, batch);
        probe.previous = results;
        probe.snapshot.assign(results, results + engine.result_count());
        // New addresses, so that the next batch changes every entry.
        ASSERT_EQ(add_address_array(&input[next], 4), SIM_OK);
        next += 4;
    }
    EXPECT_TRUE(probe.onCaller);
    EXPECT_TRUE(probe.resultsUntouched);
    EXPECT_EQ(calculate_similarity_array(nullptr, nullptr), probe.previous);
}

// A host that calls the library from its callback must not hang it: single
// comparisons, feeding, a nested batch, even ending the engine.
TEST(WindowEngineLifecycle, LibraryCallsFromTheCallbackDoNotDeadlock) {
    library_session session;
    const int before = thread_baseline();
    ASSERT_EQ(init_snm(2, 4, 3, 2), SIM_OK);
    const std::vector<TSimAddress> input = feed_input(12, 9, 0, 0);
    ASSERT_EQ(add_address_array(input.data(), 5), SIM_OK);

    struct reentry {
        const std::vector<TSimAddress> *input;
        int depth = 0;
        const TSimResult *nested = nullptr;
    } state{&input};
    const auto reenter = [](void *owner) {
        auto &s = *static_cast<reentry *>(owner);
        if (s.depth++ > 0) {
            return;
        }
        EXPECT_EQ(calculate_similarity(&(*s.input)[0], &(*s.input)[1])->dwSize,
                  static_cast<std::uint32_t>(SIM_RESULT_SIZE));
        EXPECT_EQ(add_address(&(*s.input)[5]), SIM_OK);
        EXPECT_EQ(set_threshold(builtin_thresholds, 2), SIM_OK);
        s.nested = calculate_similarity_array([](void *) {}, nullptr);
    };
    const TSimResult *results = calculate_similarity_array(reenter, &state);
    EXPECT_NE(state.nested, nullptr);
    ASSERT_NE(results, nullptr);
    // The add from the callback already moved the window.
    EXPECT_EQ(by_value(results[0].Address1), &input[1]);

    const auto end = [](void *) { deinit(); };
    EXPECT_EQ(calculate_similarity_array(end, nullptr), nullptr);
    EXPECT_EQ(threads_settled_at(before), before);
}

// Many sessions with every call in varying order; each cycle checks the batch
// against single comparisons, and the threads all end with their session.
TEST(WindowEngineLifecycle, StressOfManyCycles) {
    const int before = thread_baseline();
    bench::seeded_random random(77);
    for (int cycle = 0; cycle < 60; ++cycle) {
        ASSERT_EQ(init(builtin_thresholds, 2, nullptr, static_cast<int>(random.below(2))), SIM_OK);
        const int windows = 1 + static_cast<int>(random.below(6));
        const int size = 1 + static_cast<int>(random.below(9));
        const int threads = static_cast<int>(random.below(9));
        const int prepThreads = static_cast<int>(random.below(9));
        if (random.chance(20)) {
            ASSERT_EQ(init_snm(3, 3, 2, 2), SIM_OK); // replaced at once
        }
        ASSERT_EQ(init_snm(windows, size, threads, prepThreads), SIM_OK);
        const int running = before + std::max({threads, prepThreads, 1});
        EXPECT_EQ(threads_settled_at(running), running);

        const window_engine &engine = *current_engine();
        const std::vector<TSimAddress> input = feed_input(engine.slot_count() * 3, 100 + cycle, 5, 5);
        ring_model model(engine);
        model.add_array(input, 0, engine.slot_count());
        for (std::size_t next = engine.slot_count(); next + windows <= input.size(); next += windows) {
            model.run_batch();
            if (random.chance(50)) {
                model.add_array(input, next, windows);
            } else {
                model.add_singly(input, next, windows);
            }
        }
        switch (random.below(4)) {
        case 0: // a new session over the running engine
            ASSERT_EQ(init(nullptr, 0, nullptr, 0), SIM_OK);
            deinit();
            break;
        case 1:
            deinit();
            deinit();
            break;
        case 2: // the host's callback ends the session itself
            EXPECT_EQ(calculate_similarity_array([](void *) { deinit(); }, nullptr), nullptr);
            break;
        default:
            deinit();
        }
        ASSERT_EQ(threads_settled_at(before), before) << "cycle " << cycle;
    }
}

// The same batch through the shared library as a host loads it. A host that
// unloads the library without deinit does not leave its workers running.
TEST(WindowEngineLifecycle, BatchThroughTheSharedLibrary) {
    const int before = thread_baseline();
    void *library = dlopen(VETAK_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto bind = [library](const char *name) {
        void *function = dlsym(library, name);
        EXPECT_NE(function, nullptr) << name;
        return function;
    };
    const auto libInit = reinterpret_cast<decltype(&init)>(bind("init"));
    const auto libInitSnm = reinterpret_cast<decltype(&init_snm)>(bind("init_snm"));
    const auto libAddArray = reinterpret_cast<decltype(&add_address_array)>(bind("add_address_array"));
    const auto libAdd = reinterpret_cast<decltype(&add_address)>(bind("add_address"));
    const auto libBatch =
        reinterpret_cast<decltype(&calculate_similarity_array)>(bind("calculate_similarity_array"));
    const auto libCompare = reinterpret_cast<decltype(&calculate_similarity)>(bind("calculate_similarity"));
    ASSERT_FALSE(::testing::Test::HasFailure());

    const std::vector<TSimAddress> input = feed_input(12, 41, 0, 0);
    ASSERT_EQ(libInit(builtin_thresholds, 2, nullptr, 1), SIM_OK);
    ASSERT_EQ(libInitSnm(3, 4, 2, 2), SIM_OK);
    EXPECT_EQ(threads_settled_at(before + 2), before + 2);
    ASSERT_EQ(libAddArray(input.data(), 6), SIM_OK);
    ASSERT_EQ(libAdd(&input[6]), SIM_OK);
    const TSimResult *results = libBatch(nullptr, nullptr);
    ASSERT_NE(results, nullptr);
    for (std::size_t window = 0; window < 3; ++window) {
        for (std::size_t offset = 0; offset < 3; ++offset) {
            const TSimResult &entry = results[window * 3 + offset];
            EXPECT_EQ(by_value(entry.Address1), &input[1 + window]);
            EXPECT_EQ(by_value(entry.Address2), &input[2 + window + offset]);
            EXPECT_EQ(std::memcmp(&entry, libCompare(entry.Address1, entry.Address2), sizeof entry), 0);
        }
    }
    dlclose(library);
    EXPECT_EQ(threads_settled_at(before), before);
}

} // namespace
} // namespace vetak::sim::testing
