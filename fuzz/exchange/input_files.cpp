/*
 * Gives the fuzzers one temporary folder for their input files, writes those files into it, builds
 * the descriptor item naming a file and reads a stream through to its end. FuzzFilePath and
 * WriteFuzzFile resolve names in the same folder, so writing a name again replaces the earlier
 * file.
 */
#include "input_files.h"

#include "streams/descriptor_parser.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Keeps the values read from being optimised away.
volatile qsizetype gSink = 0;

// The folder is created on the first call; if it cannot be, the run aborts, since no input could
// be written.
const QTemporaryDir &Folder() {
    static const QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir;
}

} // namespace

QString FuzzFilePath(const QString &aName) {
    return Folder().filePath(aName);
}

QString WriteFuzzFile(const QString &aName, const std::uint8_t *aData, std::size_t aSize) {
    const QString path = FuzzFilePath(aName);
    QFile file(path);
    // A failed open or a short write aborts rather than letting the stream read a wrong file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(aData), qint64(aSize)) != qint64(aSize))
        std::abort();
    return path;
}

QString FuzzFileItem(const QString &aPath) {
    return QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(aPath);
}

void ReadEveryValue(TImportStream &aStream, const QString &aDescriptor) {
    try {
        aStream.Open(aDescriptor);
        qsizetype chars = 0;
        for (; !aStream.Eof(); aStream.Next())
            for (int i = 0; i < aStream.FieldCount(); ++i)
                chars += aStream.GetField(i)->AsString().size();
        gSink = gSink + chars;
    } catch (const EADEError &) {
        // A damaged file refused with the reader's message.
    }
    // Close is reached after an error too, so the stream is shut however Open or the walk ended.
    aStream.Close();
}
