#pragma once

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

// The memo file of a dBase table (".dbt" or ".fpt"), read-only. Every read is
// checked against the file's real size, so a crafted pointer or length gives
// an error instead of a read past the end or a huge allocation.
class TDbfMemoFile {
public:
    enum class TKind {
        DBase3, // .dbt, 512-byte blocks, text ends at 0x1A
        DBase4, // .dbt, block size in the header, blocks with a length
        FoxPro, // .fpt, big-endian block size and lengths
    };

    // Raises EADEError when the file cannot be opened.
    TDbfMemoFile(const QString &aFilename, TKind aKind);

    // Every block at which a memo of the table starts, in any order.
    using TStarts = std::function<std::vector<quint32>()>;

    // The bytes of the memo starting at aBlock; block 0 is no memo (empty).
    // A dBase III memo is read to its end mark, whatever its length; one
    // without end mark ends where the next memo of the table starts (aStarts
    // is asked once, on the first memo longer than 65,535 bytes or without
    // mark), and at 65,535 bytes at the most.
    // Raises EADEError for a block or length past the end of the file.
    void Read(quint32 aBlock, QByteArray &aBytes, const TStarts &aStarts = {});

    // The memo file beside aTable, its name compared without regard to case;
    // empty when there is none.
    static QString Find(const QString &aTable, const QString &aExtension);

private:
    [[noreturn]] void PastEnd() const;
    void ReadAt(qint64 aPos, char *aData, qint64 aCount);
    // Where the memo after aBlock starts, in bytes; the file size after the last.
    qint64 NextStart(quint32 aBlock, const TStarts &aStarts);

    QFile fFile;
    TKind fKind;
    qint64 fSize = 0;
    qint64 fBlockSize = 512;
    // The memo starts, sorted, once a memo without end mark asked for them.
    std::vector<quint32> fStarts;
    bool fHaveStarts = false;
    // Memos found without end mark: a row that points there again reads no further than the cap.
    QSet<quint32> fWithoutMark;
};
