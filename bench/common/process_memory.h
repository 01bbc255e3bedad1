#pragma once

#include <fstream>
#include <string>

// The resident size of this process and its peak, in KiB, from /proc.
inline double ProcessStatusKiB(const char *aKey) {
    std::ifstream status("/proc/self/status");
    const std::string key = aKey;
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size()));
    return 0;
}

// Starts a new peak, so the next VmHWM is what came after this call.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
