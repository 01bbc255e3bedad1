#pragma once

// One busy flag per window. The design runs long work on the user-interface
// thread and processes events from its progress callbacks; while an operation
// runs, every action slot returns at once, navigation is off and closing is
// refused.

class TBusyState {
public:
    bool Busy() const { return fDepth > 0; }

private:
    friend class TBusyGuard;
    int fDepth = 0;
};

// Marks the window busy for a scope (nested guards are allowed).
class TBusyGuard {
public:
    explicit TBusyGuard(TBusyState &aState) : fState(aState) { ++fState.fDepth; }
    ~TBusyGuard() { --fState.fDepth; }
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

private:
    TBusyState &fState;
};
