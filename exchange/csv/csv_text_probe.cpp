#include "csv/csv_text_probe.h"

#include <QFile>

namespace {

// Zero bytes on one side of the 16-bit units only: UTF-16 of mostly Latin
// text. Binary data has them on both sides.
bool LooksLikeUTF16(qsizetype aZerosHere, qsizetype aZerosThere, qsizetype aUnits) {
    return aUnits > 0 && aZerosHere * 2 >= aUnits && aZerosThere * 10 <= aZerosHere;
}

} // namespace

TTextProbe ProbeTextFile(const QString &aFilename) {
    QFile file(aFilename);
    TCSVCustomReader::OpenFile(file);
    const QByteArray head = file.read(TCSVCustomReader::kBlockSize);
    TTextProbe probe;
    const TBOMProbe bom = TCSVUnicodeReader::ProbeBOM(head);
    const qsizetype start = bom.Length;
    probe.Empty = head.size() <= start;
    if (bom.Found) {
        probe.Unicode = true;
        probe.Encoding = bom.Encoding;
    } else {
        qsizetype zerosEven = 0, zerosOdd = 0;
        for (qsizetype i = 0; i < head.size(); ++i)
            if (head[i] == 0)
                ++(i % 2 ? zerosOdd : zerosEven);
        const qsizetype units = head.size() / 2;
        if (LooksLikeUTF16(zerosOdd, zerosEven, units)) {
            probe.Unicode = true;
            probe.Encoding = TTextEncoding::UTF16LE;
        } else if (LooksLikeUTF16(zerosEven, zerosOdd, units)) {
            probe.Unicode = true;
            probe.Encoding = TTextEncoding::UTF16BE;
        }
    }
    probe.ZeroBytes = head.indexOf('\0', start) >= 0;
    return probe;
}

void RefuseIfNotText(const TTextProbe &aProbe, const QString &aFilename, bool aReadAsUTF16) {
    if (aProbe.Empty)
        throw EADEError(
            QStringLiteral("Die Datei \"%1\" ist leer und kann nicht importiert werden.").arg(aFilename));
    if (aProbe.ZeroBytes && !aReadAsUTF16)
        throw EADEError(ZeroBytesMessage(aFilename, 0));
}

QString ZeroBytesMessage(const QString &aFilename, int aLine) {
    const QString where = aLine > 0 ? QStringLiteral(" in Zeile %1").arg(aLine) : QString();
    return QStringLiteral("Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes%2) und kann nicht "
                          "importiert werden.")
        .arg(aFilename, where);
}
