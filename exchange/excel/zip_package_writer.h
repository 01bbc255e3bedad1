#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <deque>
#include <future>
#include <string>
#include <vector>

// Writes a zip file of a few small parts and one large part that is streamed
// in: the large part is deflated piece by piece on helper threads, the pieces
// written in their order as one deflate stream. Its first bytes, known only
// at the end, go into room reserved at its start. Neither the file nor one
// part may pass 4 GiB. Raises EADEError with aDisplayName in the message when
// the file cannot be written.
class TZipPackageWriter {
public:
    TZipPackageWriter(const QString &aFilename, const QString &aDisplayName);
    // Joins the helper threads; the file stays as far as it was written.
    ~TZipPackageWriter();
    TZipPackageWriter(const TZipPackageWriter &) = delete;
    TZipPackageWriter &operator=(const TZipPackageWriter &) = delete;

    // A small part, stored as it is.
    void AddStored(const char *aName, const QByteArray &aData);

    // Starts the large part; its first aHeadSize bytes come with FinishStream.
    void BeginStream(const char *aName, qsizetype aHeadSize);
    // The part's next bytes. Takes aText's contents and leaves it empty.
    void AppendStream(std::string &aText);
    // Ends the large part; aHead must be as long as reserved.
    void FinishStream(const QByteArray &aHead);

    // Writes the directory and closes the file.
    void Finish();

private:
    struct TEntry {
        QByteArray Name;
        quint16 Method = 0;
        quint32 Crc = 0;
        quint64 CompressedSize = 0;
        quint64 Size = 0;
        quint64 Offset = 0;
    };
    struct TPiece {
        std::string Deflated;
        quint32 Crc = 0;
        quint64 Size = 0;
    };

    void Write(const char *aData, qint64 aSize);
    void WriteAt(quint64 aOffset, const QByteArray &aData);
    static void PutEntryFields(QByteArray &aOut, const TEntry &aEntry);
    void WriteLocalHeader(const TEntry &aEntry);
    void Submit(std::string aText, bool aLast);
    void WriteFirstPiece();
    [[noreturn]] void Fail(const QString &aReason) const;
    void CheckSize(quint64 aSize) const;

    QFile fFile;
    QString fDisplayName;
    quint64 fOffset = 0;
    std::vector<TEntry> fEntries;
    // The large part while it is written.
    TEntry fStream;
    qsizetype fHeadSize = 0;
    quint64 fHeadOffset = 0;
    std::string fWindow; // the last input bytes, the next piece's dictionary
    std::deque<std::future<TPiece>> fPending;
    unsigned fThreads = 1;
};
