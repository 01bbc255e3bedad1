#pragma once

#include <functional>

// Progress of a long database operation: the sender, a position, a maximum
// (-1 when unknown) and the caller's own data. Imports and exports stop when
// it answers false; a database command is aborted when it answers true.
using TADEIdleNotify = std::function<bool(void *aSender, int aPos, int aMax, void *aData)>;
