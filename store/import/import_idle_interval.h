#pragma once

#include <algorithm>

// The progress callback of an import repaints the dialog; it should come about
// twice a second whatever the speed. From the first second on the interval
// (in records) becomes half the measured rate, never below 25 and never above
// the initial interval; after the first minute it is fitted anew once a minute.
// aSeconds: whole seconds since the start; aImported: rows written so far.
inline int AdaptIdleInterval(int aInterval, int aInitial, long long aImported, long long aSeconds) {
    constexpr int kMinimum = 25;
    if (aSeconds >= 1 && aSeconds < 60 && aInterval == aInitial) {
        const long long q = aImported / (2 * aSeconds);
        if (q < aInterval && aInterval > kMinimum)
            return static_cast<int>(std::max<long long>(q, kMinimum));
    } else if (aSeconds >= 60 && aSeconds % 60 == 0 && aInterval != aInitial) {
        const long long q = aImported / (2 * aSeconds);
        if (q < aInitial)
            return static_cast<int>(std::clamp<long long>(q, kMinimum, aInitial));
    }
    return aInterval;
}
