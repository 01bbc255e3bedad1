#pragma once

#include <QByteArray>
#include <QString>

// Writes an OLE2 compound file holding one stream, for workbooks crafted
// byte by byte. Raises std::runtime_error when it cannot.
void WriteOle2File(const QString &aPath, const char *aStreamName, const QByteArray &aStream);

// Appends one BIFF record (id, length, body) to aOut.
void AppendBiffRecord(QByteArray &aOut, quint16 aId, const QByteArray &aBody);
