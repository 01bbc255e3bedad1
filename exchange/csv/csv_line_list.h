#pragma once

#include <QString>

#include <array>
#include <utility>

// The file lines of the places a reading note tells of: how many places,
// and the first lines, each line once. A place that spans lines (a value
// across line breaks) is a range, and places that share a line merge.
class TLineList {
public:
    static constexpr int kShown = 5;

    // Places arrive in the order of the file: each begins no earlier than
    // the one before.
    void Add(int aFrom, int aTo);
    void Add(int aLine) { Add(aLine, aLine); }
    // Places added, counted whether or not they share a line.
    int Count() const { return fCount; }
    // "Zeile 2", "Zeilen 2–3, 7, …".
    QString Text() const;

private:
    int fCount = 0;
    int fShown = 0;
    bool fMore = false;                               // lines beyond the shown ones
    std::array<std::pair<int, int>, kShown> fLines{}; // from, to
};
