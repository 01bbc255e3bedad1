/*
 * Builds binary test workbooks: AppendBiffRecord lays BIFF records one after another into a byte
 * stream, and WriteOle2File wraps that stream into an OLE2 compound file through libgsf.
 */
#include "ole2_file.h"

#include <QFile>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <stdexcept>

void WriteOle2File(const QString &aPath, const char *aStreamName, const QByteArray &aStream) {
    // libgsf must be initialised before any of its objects is created.
    gsf_init();
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(aPath).constData(), nullptr);
    if (!sink)
        throw std::runtime_error("cannot create " + aPath.toStdString());
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    GsfOutput *stream = gsf_outfile_new_child(ole, aStreamName, FALSE);
    // The steps short-circuit: a failed write skips both closes, a failed stream close skips the
    // file's; the references are dropped either way before the throw.
    const bool ok = gsf_output_write(stream, static_cast<size_t>(aStream.size()),
                                     reinterpret_cast<const guint8 *>(aStream.constData())) &&
                    gsf_output_close(stream) && gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(stream);
    g_object_unref(ole);
    g_object_unref(sink);
    if (!ok)
        throw std::runtime_error("cannot write " + aPath.toStdString());
}

void AppendBiffRecord(QByteArray &aOut, quint16 aId, const QByteArray &aBody) {
    char header[4];
    qToLittleEndian<quint16>(aId, header);
    // The length field has 16 bits, so a body must stay below 65536 bytes.
    qToLittleEndian<quint16>(static_cast<quint16>(aBody.size()), header + 2);
    aOut.append(header, 4).append(aBody);
}
