#include "dbase/dbf_memo_file.h"

#include "files/regular_file.h"
#include "streams/ade_base.h"

#include <QDir>
#include <QFileInfo>

#include <QtEndian>

#include <algorithm>

namespace {

constexpr char kEndOfText = 0x1A;
// dBase III memos are read in steps from this many bytes on, each step twice
// the one before, until their end mark.
constexpr qint64 kFirstStep = 512;
// A memo without end mark stops here, as long as the longest value the text
// reader keeps: otherwise every row would read on to the end of the file.
constexpr qint64 kMaxTextBytes = 65535;

} // namespace

TDbfMemoFile::TDbfMemoFile(const QString &aFilename, TKind aKind) : fFile(aFilename), fKind(aKind) {
    RequireRegularFile(aFilename);
    if (!fFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EADEError(QStringLiteral("Die Memodatei \"%1\" kann nicht geöffnet werden.").arg(aFilename));
    fSize = fFile.size();
    unsigned char header[8] = {};
    const qint64 got = fFile.read(reinterpret_cast<char *>(header), sizeof header);
    if (aKind == TKind::FoxPro && got == sizeof header)
        fBlockSize = qFromBigEndian<quint16>(header + 6);
    else if (aKind == TKind::DBase4) {
        unsigned char size[2] = {};
        if (fFile.seek(20) && fFile.read(reinterpret_cast<char *>(size), 2) == 2)
            fBlockSize = qFromLittleEndian<quint16>(size);
    }
    if (fBlockSize <= 0)
        fBlockSize = 512;
}

QString TDbfMemoFile::Find(const QString &aTable, const QString &aExtension) {
    const QFileInfo table(aTable);
    const QString wanted = table.completeBaseName() + aExtension;
    const QDir dir = table.absoluteDir();
    if (dir.exists(wanted))
        return dir.filePath(wanted);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

void TDbfMemoFile::PastEnd() const {
    throw EADEError(
        QStringLiteral("Die Memodatei \"%1\" ist beschädigt: ein Memoverweis zeigt hinter ihr Ende.")
            .arg(fFile.fileName()));
}

void TDbfMemoFile::ReadAt(qint64 aPos, char *aData, qint64 aCount) {
    if (!fFile.seek(aPos) || fFile.read(aData, aCount) != aCount)
        PastEnd();
}

qint64 TDbfMemoFile::NextStart(quint32 aBlock, const TStarts &aStarts) {
    if (!fHaveStarts && aStarts) {
        fStarts = aStarts();
        std::sort(fStarts.begin(), fStarts.end());
        fHaveStarts = true;
    }
    const auto next = std::upper_bound(fStarts.begin(), fStarts.end(), aBlock);
    return next != fStarts.end() ? std::min(fSize, qint64(*next) * fBlockSize) : fSize;
}

void TDbfMemoFile::Read(quint32 aBlock, QByteArray &aBytes, const TStarts &aStarts) {
    aBytes.truncate(0);
    if (aBlock == 0)
        return;
    const qint64 pos = qint64(aBlock) * fBlockSize;
    if (pos >= fSize)
        PastEnd();
    if (fKind == TKind::FoxPro || fKind == TKind::DBase4) {
        unsigned char head[8];
        if (pos + 8 > fSize)
            PastEnd();
        ReadAt(pos, reinterpret_cast<char *>(head), 8);
        qint64 length = -1;
        if (fKind == TKind::FoxPro)
            length = qFromBigEndian<quint32>(head + 4);
        else if (head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00)
            length = qint64(qFromLittleEndian<quint32>(head + 4)) - 8; // the length counts the block head
        if (length >= 0) {
            if (length > fSize - pos - 8)
                PastEnd();
            aBytes.resize(length);
            ReadAt(pos + 8, aBytes.data(), length);
            return;
        }
    }
    // dBase III: the text runs to its end mark, mostly within the cap. Past
    // the cap the search goes on only to where the next memo starts, and a
    // memo found without mark is not searched again, so a file without marks
    // costs about one read of it, not one per row.
    qint64 at = pos;
    qint64 step = kFirstStep;
    const auto scan = [&](qint64 aEnd) {
        for (; at < aEnd; step *= 2) {
            const qint64 chunk = std::min(step, aEnd - at);
            const qsizetype old = aBytes.size();
            aBytes.resize(old + chunk);
            ReadAt(at, aBytes.data() + old, chunk);
            at += chunk;
            if (const qsizetype mark = aBytes.indexOf(kEndOfText, old); mark >= 0) {
                aBytes.truncate(mark);
                return true;
            }
        }
        return false;
    };
    const bool searched = fWithoutMark.contains(aBlock);
    const qint64 capped = std::min(fSize, pos + kMaxTextBytes);
    if (!searched && scan(capped)) {
        // A mark beyond the next memo's start is that memo's: this one has none.
        if (aBytes.size() < fBlockSize || aBytes.size() <= NextStart(aBlock, aStarts) - pos)
            return;
        aBytes.truncate(NextStart(aBlock, aStarts) - pos);
    } else {
        const qint64 next = NextStart(aBlock, aStarts);
        if (searched)
            scan(std::min(next, capped));
        else if (scan(next))
            return;
        else
            fWithoutMark.insert(aBlock);
        // No end mark: the text ends where the next memo starts, and at the cap.
        aBytes.truncate(std::min<qint64>({qint64(aBytes.size()), next - pos, kMaxTextBytes}));
    }
    // The rest of the last block is padding.
    qsizetype length = aBytes.size();
    while (length > 0 && aBytes[length - 1] == '\0')
        --length;
    aBytes.truncate(length);
}
