#pragma once

#include <cstdint>
#include <functional>

class TADEMessageData;

// The step a duplicate search reports through its progress callback.
enum class TDedupAction : std::uint8_t {
    daMessage = 0, // a message-log line of the run was added or changed
    daIndex1 = 1,  // progress of sorted pass 1, 2, 3
    daIndex2 = 2,
    daIndex3 = 3,
    daPhone = 4,        // progress of the exact phone pass
    daEMail = 5,        // progress of the exact e-mail pass
    daMarking = 6,      // progress of writing the marks
    daStarted = 50,     // the start time was recorded
    daReload = 51,      // the run ended; its result states are recorded
    daReset = 254,      // first call of a run
    daRecordCount = 255 // the number of addresses is known
};

// Progress of a duplicate search: step, position, maximum, duplicates so far
// and a message-log line (or null). Answering false asks the run to stop.
using TDedupIdleEvent =
    std::function<bool(TDedupAction aIndex, int aPos, int aMax, int aDupCount, TADEMessageData *aMessage)>;
