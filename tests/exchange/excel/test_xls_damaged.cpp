/*
 * Tests that the XLS import survives damaged workbooks. The tests build one valid BIFF8 workbook
 * stream in memory, wrap it in an OLE2 container, and damage it in three ways: they cut the stream
 * at and just after record starts, they overwrite random bytes in record headers or bodies, and
 * they cut the container file itself. RecordStarts walks the four-byte record headers so that cuts
 * and overwrites land on real record borders. Every damaged file must either be refused with an
 * EADEError whose German text names the fault, or be read without any other exception.
 */
#include "excel/biff8_writer.h"
#include "excel/xls_stream.h"
#include "fixture_files.h"
#include "ole2_file.h"
#include "stream_reading.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

// A workbook stream with shared strings over CONTINUE records, RK and
// NUMBER cells.
QByteArray ValidStream() {
    TBiff8Writer writer(QString{});
    for (int row = 0; row < 40; ++row) {
        writer.WriteText(row, 0, QStringLiteral("Müller %1 €").arg(row));
        writer.WriteNumber(row, 1, row * 1000.5);
        writer.WriteNumber(row, 2, row);
    }
    writer.WriteText(40, 0, QString(9000, u'ß'));
    return writer.WorkbookStream();
}

// Bytes 2 and 3 of each record header hold the little-endian body length, so each step skips four
// header bytes plus the body. For example, a record at 0 with length 10 puts the next record at
// 14. The loop stops once fewer than four bytes remain, so a partial header at the end is never
// listed.
std::vector<qsizetype> RecordStarts(const QByteArray &aStream) {
    std::vector<qsizetype> starts;
    for (qsizetype pos = 0; pos + 4 <= aStream.size();
         pos += 4 + qFromLittleEndian<quint16>(aStream.constData() + pos + 2))
        starts.push_back(pos);
    return starts;
}

// Opens the file and reads every record: a damaged file may open (its damage
// then lies in values) or fail with the German message, nothing else.
void ReadOrFail(const QString &aPath) {
    // Only EADEError is caught here, so any other exception escapes and fails the calling test.
    try {
        auto stream = TImportStream::Create<TXLSStream>();
        stream->Open(FileItem(aPath) + QStringLiteral("/HEADER=Y"));
        ReadContent(*stream);
    } catch (const EADEError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Arbeitsmappe"))) << e.what();
    }
}

} // namespace

TEST(XLSDamaged, StreamCutAnywhereIsRefused) {
    const QByteArray stream = ValidStream();
    FixtureDir dir;
    const QString path = dir.Path(QStringLiteral("cut.xls"));
    WriteOle2File(path, "Workbook", stream);
    // The whole stream must read first, so any later refusal comes from the cut and not from the
    // writer.
    ASSERT_NO_THROW(ReadOrFail(path));
    for (qsizetype start : RecordStarts(stream)) {
        // Each record gets four cuts: at its start, one and three bytes into its header, and one
        // byte into its body. For a record at 100 these are 100, 101, 103 and 105. Cuts at or past
        // the end are skipped.
        for (qsizetype cut : {start, start + 1, start + 3, start + 5}) {
            if (cut >= stream.size())
                continue;
            SCOPED_TRACE(cut);
            WriteOle2File(path, "Workbook", stream.left(cut));
            auto xls = TImportStream::Create<TXLSStream>();
            // Even a cut that lands exactly between two records must already make Open throw.
            EXPECT_THROW(xls->Open(FileItem(path)), EADEError);
        }
    }
}

TEST(XLSDamaged, RandomBytesInRecordsGiveTheMessageOrValues) {
    const QByteArray stream = ValidStream();
    const std::vector<qsizetype> starts = RecordStarts(stream);
    // With a fixed seed every round can be reproduced from the round number in the trace.
    std::mt19937 random(20260512);
    FixtureDir dir;
    const QString path = dir.Path(QStringLiteral("random.xls"));
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = stream;
        const qsizetype start = starts[random() % starts.size()];
        const qsizetype length = qFromLittleEndian<quint16>(stream.constData() + start + 2);
        const int hits = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < hits; ++i) {
            // Mostly the body, sometimes the length in the header.
            const qsizetype at =
                random() % 5 == 0 ? start + 2 + random() % 2 : start + 4 + (length ? random() % length : 0);
            // On the last record, start + 4 can lie past the stream's end, so that hit is dropped.
            if (at < damaged.size())
                damaged[at] = static_cast<char>(random());
        }
        SCOPED_TRACE(round);
        WriteOle2File(path, "Workbook", damaged);
        ReadOrFail(path);
    }
}

TEST(XLSDamaged, ContainerCutShortIsRefused) {
    FixtureDir dir;
    const QString whole = dir.Path(QStringLiteral("ganz.xls"));
    WriteOle2File(whole, "Workbook", ValidStream());
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The cuts are 0, 509, 1018 and so on. Cut 0 writes an empty file.
    for (qsizetype cut = 0; cut < bytes.size(); cut += 509) {
        SCOPED_TRACE(cut);
        const QString path = dir.Write(QStringLiteral("kurz.xls"), bytes.left(cut));
        auto xls = TImportStream::Create<TXLSStream>();
        const QString message = RaisedMessage([&] { xls->Open(FileItem(path)); });
        // Every message, whatever the cut, must name the file that was opened.
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        // With the signature it is a workbook, only damaged or cut short.
        if (cut >= 8)
            EXPECT_TRUE(message.contains(QStringLiteral("beschädigt"))) << message.toStdString();
        else
            EXPECT_TRUE(message.contains(QStringLiteral("keine Excel-Arbeitsmappe")))
                << message.toStdString();
    }
}
