#pragma once

#include <QFile>
#include <QString>

#include <array>

struct TAddressItem;
struct TSimResult;

// The pair log "simlog.txt" for tuning thresholds: every pair the library
// compared in the sorted passes, with both addresses, the status and all
// similarities, tab-separated in the ANSI code page. Written only when the
// program runs with the switch "SIMLOG"; a new file first gets two header
// lines, an existing one is appended to.
class TPairLog {
public:
    static constexpr const char *cFileName = "simlog.txt";
    static constexpr const char *cSwitch = "SIMLOG";

    TPairLog() = default;
    ~TPairLog();
    TPairLog(const TPairLog &) = delete;
    TPairLog &operator=(const TPairLog &) = delete;

    // Opens aFolder/simlog.txt for appending; aThresholds are the nine percent
    // thresholds of the matrix's first column for the second header line.
    // Raises an English I/O error when the file cannot be opened.
    void Open(const QString &aFolder, const std::array<int, 9> &aThresholds);
    void Close();
    bool Active() const { return fFile.isOpen(); }
    QString FileName() const { return fFile.fileName(); }

    // One row for a compared pair (status 0 to 7); nothing while closed. Each
    // row reaches the file at once, so the log is complete up to an error.
    void LogPair(const TAddressItem &aA, const TAddressItem &aB, const TSimResult &aResult);

private:
    void Write(const QString &aLine);

    QFile fFile;
};
