#pragma once

#include <functional>

// Progress callback of the import and export runs: sender, position, maximum
// (-1 when unknown) and the caller's data. The runs stop when it returns false.
using TADEIdleNotify = std::function<bool(void *aSender, int aPos, int aMax, void *aData)>;
