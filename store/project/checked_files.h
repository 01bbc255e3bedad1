#pragma once

#include <QHash>
#include <QString>

#include <memory>

// Project files whose full check passed, each with the state it was left in
// (size, modification and change times, inode and SQLite's file change
// counter), so that selecting an unchanged project again skips the check, in
// this run and the next. The state is taken after a passing check and again
// when the program closes the file, unless someone else wrote to it while it
// was open (TForeignWriteWatch): that file is forgotten and checked at its
// next open. Any write by another program while the file is closed moves the
// change time, which no program can set back.
//
// Kept in a small JSON file beside the program's other settings. A file that
// cannot be read starts an empty memory; one that cannot be written leaves the
// memory to this run: either way the worst is a check too many.
class TCheckedFiles {
public:
    struct TFileState {
        qint64 fSize = -1;
        qint64 fModifiedNs = 0;
        qint64 fChangedNs = 0;
        quint64 fInode = 0;
        quint32 fChangeCounter = 0;
        bool operator==(const TFileState &) const = default;
    };

    // aStoreFile: the JSON file; empty keeps the memory to this run.
    explicit TCheckedFiles(const QString &aStoreFile);

    // Whether aFile is as it was left after its last passing check.
    bool Unchanged(const QString &aFile) const;
    // Takes the present state of aFile, which passed its check or was left
    // sound by the program.
    void Remember(const QString &aFile);
    void Forget(const QString &aFile);

    // $XDG_CONFIG_HOME (default ~/.config) + "/veTAK/checked-projects.json".
    static QString DefaultStoreFile();
    // The state of aFile now; fSize -1 when it cannot be read.
    static TFileState StateOf(const QString &aFile);

    // The memory every project opened from now on uses; null (the start)
    // checks every file at every open.
    static void Install(std::unique_ptr<TCheckedFiles> aMemory);
    static TCheckedFiles *Installed();

    // Most files remembered; the longest unchanged go first.
    static constexpr int cMaxFiles = 200;

private:
    struct TEntry {
        TFileState fState;
        qint64 fRememberedMs = 0;
    };
    void Load();
    void Save() const;
    static QString Key(const QString &aFile);

    QString fStoreFile;
    QHash<QString, TEntry> fEntries;
};
