#pragma once

// One busy flag per window. The design runs long work on the user-interface
// thread and processes events from its progress callbacks; while an operation
// runs, every action slot returns at once, navigation is off and closing is
// refused.

#include <QString>
#include <QStringList>

class TBusyState {
public:
    bool Busy() const { return fDepth > 0; }
    // What the user can do to stop the running work (of the innermost guard
    // that says it); empty when no guard does.
    QString WhereToCancel() const {
        for (auto it = fWhereToCancel.crbegin(); it != fWhereToCancel.crend(); ++it)
            if (!it->isEmpty())
                return *it;
        return QString();
    }

private:
    friend class TBusyGuard;
    int fDepth = 0;
    QStringList fWhereToCancel;
};

// Marks the window busy for a scope (nested guards are allowed). aWhereToCancel:
// a German sentence naming the work and the button that stops it.
class TBusyGuard {
public:
    explicit TBusyGuard(TBusyState &aState, const QString &aWhereToCancel = QString()) : fState(aState) {
        ++fState.fDepth;
        fState.fWhereToCancel.append(aWhereToCancel);
    }
    ~TBusyGuard() {
        fState.fWhereToCancel.removeLast();
        --fState.fDepth;
    }
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

private:
    TBusyState &fState;
};
