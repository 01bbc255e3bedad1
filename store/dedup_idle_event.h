#pragma once

#include <cstdint>
#include <functional>

class TADEMessageData;

// The step a duplicate search reports to its progress callback.
enum class TDedupAction : std::uint8_t {
  daMessage = 0,
  daIndex1 = 1,
  daIndex2 = 2,
  daIndex3 = 3,
  daPhone = 4,
  daEMail = 5,
  daMarking = 6,
  daStarted = 50,
  daReload = 51,
  daReset = 254,
  daRecordCount = 255,
};

// Progress callback of the duplicate search: step, position, maximum, number
// of duplicates so far and a message line (or none). False asks the run to stop.
using TDedupIdleEvent =
    std::function<bool(TDedupAction aIndex, int aPos, int aMax, int aDupCount, TADEMessageData *aMessage)>;
