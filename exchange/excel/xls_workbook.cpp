/*
 * Loads an .xls workbook into memory. ReadWorkbookStream pulls the BIFF stream out of the OLE2
 * container with libgsf. TReader walks its globals for the code page, date mode, formats, XF
 * records and shared strings, then seeks to the first worksheet and collects its cells into fCells
 * and fStrings. The constructor sorts the cells by row and column and records the used range,
 * which RowBegin's binary search and the text lookups depend on. An EBiffDamaged raised while
 * reading becomes the damaged-file message; other failures raise EADEError directly.
 */
#include "excel/xls_workbook.h"

#include "excel/biff_record_ids.h"
#include "excel/biff_record_reader.h"
#include "excel/gsf_object.h"
#include "excel/xls_number_format.h"
#include "files/regular_file.h"
#include "streams/ade_base.h"
#include "text/single_byte_code_page.h"

#include <QFileInfo>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr quint16 cBiff8 = 0x0600;
constexpr quint16 cBiff5 = 0x0500;
constexpr int cMaxColumns = 256;

// With bit 1 set, the upper 30 bits are an integer, so 0x192 gives 100. With bit 1 clear, they are
// the upper 30 bits of a double whose other bits are zero. Bit 0 then divides either value by 100,
// so 0x193 gives 1.
double DecodeRK(quint32 aRK) {
    double value;
    if (aRK & 0x02) {
        value = static_cast<qint32>(aRK) >> 2;
    } else {
        const quint64 bits = quint64(aRK & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (aRK & 0x01) ? value / 100.0 : value;
}

QString ErrorText(quint8 aCode) {
    switch (aCode) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#WERT!");
    case 0x17:
        return QStringLiteral("#BEZUG!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#ZAHL!");
    case 0x2A:
        return QStringLiteral("#NV");
    default:
        // Any code not listed reads as the generic #FEHLER!.
        return QStringLiteral("#FEHLER!");
    }
}

[[noreturn]] void Fail(const QString &aMessage, const QString &aFilename) {
    throw EADEError(aMessage.arg(aFilename));
}

[[noreturn]] void NotAWorkbook(const QString &aFilename) {
    Fail(QStringLiteral("Die Datei \"%1\" ist keine Excel-Arbeitsmappe im Format Excel 5.0 bis 2003 (.xls)."),
         aFilename);
}

// A copy or download that stopped early keeps the container's signature.
[[noreturn]] void NotAWorkbookOrIncomplete(const QString &aFilename) {
    static constexpr char kOle2Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    QFile file(aFilename);
    // Only a file that starts with the OLE2 signature, yet could not be opened as a container, is
    // reported as damaged or incomplete; any other file is reported as not a workbook.
    if (file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray(kOle2Signature, 8))
        Fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist beschädigt oder unvollständig (etwa nach einer "
                            "abgebrochenen Kopie oder einem abgebrochenen Download) und kann nicht gelesen "
                            "werden."),
             aFilename);
    NotAWorkbook(aFilename);
}

[[noreturn]] void Damaged(const QString &aFilename) {
    Fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist beschädigt und kann nicht gelesen werden."), aFilename);
}

// The workbook stream of the OLE2 file: "Workbook" (BIFF8) or "Book" (BIFF5).
QByteArray ReadWorkbookStream(const QString &aFilename) {
    // libgsf is initialised once per process, on the first workbook read.
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(initialised);

    RequireRegularFile(aFilename);
    const QFileInfo info(aFilename);
    if (!info.exists() || !info.isFile())
        Fail(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden."), aFilename);
    GError *error = nullptr;
    TGsfPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(aFilename).constData(), &error));
    if (!input) {
        // Takes ownership of the GError so it is freed after its message is copied; a missing
        // error gives an empty reason.
        const TGErrorPtr owned(error);
        throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2")
                            .arg(aFilename, QString::fromUtf8(owned ? owned->message : "")));
    }
    TGsfPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
    // Owns the container's parse error whether or not the parse succeeded, so it is freed; its
    // text is not shown.
    const TGErrorPtr oleError(error);
    if (!ole)
        NotAWorkbookOrIncomplete(aFilename);
    TGsfPtr<GsfInput> stream(gsf_infile_child_by_name(ole.get(), "Workbook"));
    if (!stream)
        stream.reset(gsf_infile_child_by_name(ole.get(), "Book"));
    if (!stream) {
        // The temporary pointer releases the child at once; only whether it exists matters.
        if (TGsfPtr<GsfInput>(gsf_infile_child_by_name(ole.get(), "EncryptedPackage")))
            Fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist verschlüsselt und kann nicht gelesen werden."),
                 aFilename);
        NotAWorkbook(aFilename);
    }
    // A stream cannot hold more than the file: a larger size is damage, and
    // is not allocated.
    const gsf_off_t size = gsf_input_size(stream.get());
    // Damage raised here is caught by the constructor and turned into the damaged-file message.
    if (size < 0 || size > info.size())
        throw EBiffDamaged();
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (size > 0 &&
        !gsf_input_read(stream.get(), static_cast<size_t>(size), reinterpret_cast<guint8 *>(bytes.data())))
        throw EBiffDamaged();
    return bytes;
}

} // namespace

// Reads the globals and the first worksheet's cells into a workbook.
class TXLSWorkbook::TReader {
public:
    TReader(TXLSWorkbook &aBook, const QString &aFilename, const QByteArray &aStream)
        : fBook(aBook), fFilename(aFilename),
          fCursor(reinterpret_cast<const uchar *>(aStream.constData()), aStream.size()) {}

    // Globals come first: they give the sheet's stream offset, the code page for BIFF5 text and
    // the shared-string count that LABELSST indexes are checked against.
    void Run() {
        const qint64 sheetOffset = ReadGlobals();
        if (sheetOffset < 0)
            Fail(QStringLiteral("Die Arbeitsmappe \"%1\" enthält kein Tabellenblatt."), fFilename);
        fCursor.Seek(sheetOffset);
        ReadSheet();
    }

private:
    qint64 ReadGlobals() {
        if (!fCursor.Next(fRecord) || fRecord.Id() != rtBOF)
            NotAWorkbook(fFilename);
        const quint16 version = fRecord.ReadU16();
        // Any version other than these two in the first BOF is refused with the older-format
        // message.
        if (version != cBiff8 && version != cBiff5)
            Fail(QStringLiteral("Die Arbeitsmappe \"%1\" hat ein älteres Format als Excel 5.0 und kann nicht "
                                "gelesen werden."),
                 fFilename);
        fBiff8 = version == cBiff8;
        std::map<int, QString> formats;
        std::vector<quint16> xfFormats;
        qint64 sheetOffset = -1;
        // A stream that ends before its EOF record was cut short.
        for (;;) {
            if (!fCursor.Next(fRecord))
                throw EBiffDamaged();
            if (fRecord.Id() == rtEOF)
                break;
            switch (fRecord.Id()) {
            case rtFilePass:
                Fail(QStringLiteral(
                         "Die Arbeitsmappe \"%1\" ist verschlüsselt und kann nicht gelesen werden."),
                     fFilename);
            case rtCodePage:
                // An unknown code page keeps the one in force, which is 1252 unless an earlier
                // CODEPAGE record changed it.
                if (const TSingleByteCodePage *page = TSingleByteCodePage::Find(fRecord.ReadU16()))
                    fCodePage = page;
                break;
            case rtDateMode:
                fBook.f1904 = fRecord.ReadU16() == 1;
                break;
            case rtFormat: {
                const int index = fRecord.ReadU16();
                // Formats are gathered by index and matched to the XF records only after EOF, when
                // both sets are complete.
                QString &format = formats[index];
                ReadString(format, fBiff8);
                break;
            }
            case rtXF:
                // The first 16 bits are passed over and the second 16 are the number format index;
                // the XF's position in this vector is its XF number.
                fRecord.ReadU16();
                xfFormats.push_back(fRecord.ReadU16());
                break;
            case rtBoundSheet: {
                const quint32 offset = fRecord.ReadU32();
                fRecord.ReadU8();
                const quint8 type = fRecord.ReadU8();
                // Only the first BOUNDSHEET whose type byte is 0 is used; the byte before the type
                // is passed over.
                if (type == 0 && sheetOffset < 0)
                    sheetOffset = offset;
                break;
            }
            case rtSST:
                ReadSST();
                break;
            default:
                break;
            }
        }
        fBook.fDateXF.reserve(xfFormats.size());
        for (quint16 index : xfFormats) {
            const auto custom = formats.find(index);
            fBook.fDateXF.push_back(
                IsDateNumberFormat(custom != formats.end() ? custom->second : BuiltInNumberFormat(index)));
        }
        return sheetOffset;
    }

    void ReadSST() {
        fRecord.ReadU32();
        const quint32 unique = fRecord.ReadU32();
        // Each string takes at least three bytes: a false count cannot reserve much.
        fBook.fStrings.reserve(std::min<qsizetype>(unique, fRecord.Remaining() / 3));
        // Stops early when the bytes of the record and its CONTINUE records run out; fewer strings
        // than the count is not an error.
        for (quint32 i = 0; i < unique && fRecord.Remaining() > 0; ++i) {
            fBook.fStrings.emplace_back();
            fRecord.ReadUnicode(true, fBook.fStrings.back());
        }
        // Remembers how many strings came from the SST, since LABEL and formula strings are
        // appended to the same vector later and LABELSST must not reach them.
        fSSTSize = fBook.fStrings.size();
    }

    // A FORMAT, LABEL or STRING text: BIFF8 Unicode, BIFF5 bytes in the code
    // page. A BIFF5 FORMAT has an 8-bit length.
    void ReadString(QString &aText, bool aLongLength) {
        // In BIFF8 the count is always 16 bits; aLongLength only matters for BIFF5.
        if (fBiff8)
            fRecord.ReadUnicode(true, aText);
        else
            fRecord.ReadByteString(aLongLength, *fCodePage, aText);
    }

    // Reads the row, column and XF that open a cell record.
    TCell &AddCell(TCellKind aKind) {
        const quint16 row = fRecord.ReadU16();
        const quint16 col = fRecord.ReadU16();
        const quint16 xf = fRecord.ReadU16();
        return AddCell(row, col, xf, aKind);
    }

    // The returned reference lives only until the next cell is added, since push_back may move the
    // vector.
    TCell &AddCell(quint16 aRow, quint16 aCol, quint16 aXF, TCellKind aKind) {
        // A column of 256 or more is taken as damage; rows are not limited here.
        if (aCol >= cMaxColumns)
            throw EBiffDamaged();
        TCell cell{};
        cell.Row = aRow;
        cell.Col = aCol;
        cell.XF = aXF;
        cell.Kind = aKind;
        fBook.fCells.push_back(cell);
        return fBook.fCells.back();
    }

    void ReadSheet() {
        if (!fCursor.Next(fRecord) || fRecord.Id() != rtBOF)
            throw EBiffDamaged();
        // Depth counts nested BOF and EOF pairs, so the records of an embedded chart are passed
        // over and the sheet ends at its own EOF.
        int depth = 1;
        qsizetype pendingFormula = -1;
        while (depth > 0) {
            if (!fCursor.Next(fRecord))
                throw EBiffDamaged();
            const quint16 id = fRecord.Id();
            if (id == rtBOF) {
                ++depth;
                continue;
            }
            if (id == rtEOF) {
                --depth;
                continue;
            }
            if (depth > 1)
                continue; // an embedded chart
            switch (id) {
            case rtNumber: {
                TCell &cell = AddCell(TCellKind::Number);
                cell.Number = fRecord.ReadDouble();
                break;
            }
            case rtRK: {
                TCell &cell = AddCell(TCellKind::Number);
                cell.Number = DecodeRK(fRecord.ReadU32());
                break;
            }
            case rtMulRK: {
                const quint16 row = fRecord.ReadU16();
                const quint16 first = fRecord.ReadU16();
                // Entries of 6 bytes follow 6 bytes of other fields: an 18-byte body holds 2
                // cells, at columns first and first + 1.
                const qsizetype count = (fRecord.Size() - 6) / 6;
                for (qsizetype i = 0; i < count; ++i) {
                    const quint16 xf = fRecord.ReadU16();
                    const double value = DecodeRK(fRecord.ReadU32());
                    AddCell(row, static_cast<quint16>(first + i), xf, TCellKind::Number).Number = value;
                }
                break;
            }
            case rtBlank:
                AddCell(TCellKind::Blank);
                break;
            case rtMulBlank: {
                const quint16 row = fRecord.ReadU16();
                const quint16 first = fRecord.ReadU16();
                // Here the entries are 2-byte XF numbers: a 12-byte body gives 3 blank cells.
                const qsizetype count = (fRecord.Size() - 6) / 2;
                for (qsizetype i = 0; i < count; ++i)
                    AddCell(row, static_cast<quint16>(first + i), fRecord.ReadU16(), TCellKind::Blank);
                break;
            }
            case rtLabelSST: {
                TCell &cell = AddCell(TCellKind::Text);
                const quint32 index = fRecord.ReadU32();
                // An index beyond the SST's strings is damage; with no SST, every LABELSST is
                // damage.
                if (index >= fSSTSize)
                    throw EBiffDamaged();
                cell.Text = index;
                break;
            }
            case rtLabel:
            case rtRString: {
                TCell &cell = AddCell(TCellKind::Text);
                // The new string's index is the vector's size before it is appended.
                cell.Text = static_cast<quint32>(fBook.fStrings.size());
                fBook.fStrings.emplace_back();
                ReadString(fBook.fStrings.back(), true);
                break;
            }
            case rtBoolErr: {
                TCell &cell = AddCell(TCellKind::Bool);
                cell.Code = fRecord.ReadU8();
                // The second byte tells an error from a boolean; the first byte is the value or
                // the error code.
                if (fRecord.ReadU8())
                    cell.Kind = TCellKind::Error;
                break;
            }
            case rtFormula: {
                TCell &cell = AddCell(TCellKind::Number);
                pendingFormula = -1;
                // Kept as an index so that a later STRING record can find this cell again.
                const qsizetype at = static_cast<qsizetype>(fBook.fCells.size()) - 1;
                const double number = fRecord.ReadDouble();
                quint8 bytes[8];
                std::memcpy(bytes, &number, sizeof bytes);
                // Little-endian hosts only hold the result bytes in file order.
                static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
                // The result bytes are a double unless bytes 6 and 7 are both 0xFF. In that case
                // byte 0 marks text (0), a boolean (1) or an error (2), and the value sits in byte
                // 2.
                if (bytes[6] != 0xFF || bytes[7] != 0xFF) {
                    cell.Number = number;
                } else if (bytes[0] == 0) {
                    // The text follows in a STRING record.
                    cell.Kind = TCellKind::Blank;
                    pendingFormula = at;
                } else if (bytes[0] == 1 || bytes[0] == 2) {
                    cell.Kind = bytes[0] == 1 ? TCellKind::Bool : TCellKind::Error;
                    cell.Code = bytes[2];
                } else {
                    // Any other marker leaves the cell blank.
                    cell.Kind = TCellKind::Blank;
                }
                continue; // keeps the pending formula for its STRING record
            }
            case rtString:
                // A STRING with no formula waiting for it is passed over.
                if (pendingFormula >= 0) {
                    TCell &cell = fBook.fCells[static_cast<size_t>(pendingFormula)];
                    cell.Kind = TCellKind::Text;
                    cell.Text = static_cast<quint32>(fBook.fStrings.size());
                    fBook.fStrings.emplace_back();
                    ReadString(fBook.fStrings.back(), true);
                }
                break;
            default:
                continue; // records between a formula and its STRING keep it pending
            }
            // Every cell record handled above ends here, so a STRING that comes after another cell
            // record fills nothing.
            pendingFormula = -1;
        }
    }

    TXLSWorkbook &fBook;
    const QString &fFilename;
    TBiffStreamCursor fCursor;
    TBiffRecordReader fRecord;
    bool fBiff8 = true;
    // Code page for BIFF5 text until a CODEPAGE record names a known one.
    const TSingleByteCodePage *fCodePage = TSingleByteCodePage::Find(1252);
    size_t fSSTSize = 0;
};

TXLSWorkbook::TXLSWorkbook(const QString &aFilename) {
    // Damage while pulling the stream out gives the same message as damage in the records; Damaged
    // never returns, so the lambda needs no other return.
    const QByteArray stream = [&] {
        try {
            return ReadWorkbookStream(aFilename);
        } catch (const EBiffDamaged &) {
            Damaged(aFilename);
        }
    }();
    try {
        TReader(*this, aFilename, stream).Run();
    } catch (const EBiffDamaged &) {
        Damaged(aFilename);
    }
    const auto byPosition = [](const TCell &a, const TCell &b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    };
    // Cells mostly arrive in order, so the sort runs only when needed; a stable sort keeps
    // duplicate positions in file order.
    if (!std::is_sorted(fCells.begin(), fCells.end(), byPosition))
        std::stable_sort(fCells.begin(), fCells.end(), byPosition);
    if (fCells.empty())
        return;
    fFirstRow = static_cast<int>(fCells.front().Row);
    fLastRow = static_cast<int>(fCells.back().Row);
    // Columns are not ordered across rows, so their range needs a full scan: cells at (2,3) and
    // (5,1) give columns 1 to 3.
    fFirstCol = cMaxColumns;
    fLastCol = -1;
    for (const TCell &cell : fCells) {
        fFirstCol = std::min<int>(fFirstCol, cell.Col);
        fLastCol = std::max<int>(fLastCol, cell.Col);
    }
}

std::vector<TXLSWorkbook::TCell>::const_iterator TXLSWorkbook::RowBegin(int aRow) const {
    // Gives the first cell at or after aRow, which is end() or a later row when aRow has no cell;
    // fCells must be sorted.
    return std::lower_bound(fCells.begin(), fCells.end(), aRow,
                            [](const TCell &aCell, int aWanted) { return aCell.Row < quint32(aWanted); });
}

void TXLSWorkbook::AppendText(const TCell &aCell, QString &aText) const {
    switch (aCell.Kind) {
    case TCellKind::Blank:
        break;
    case TCellKind::Number:
        // Only a number becomes a date: a blank or text cell in a date format
        // keeps what it holds.
        aText += aCell.XF < fDateXF.size() && fDateXF[aCell.XF] ? DateCellText(aCell.Number, f1904)
                                                                : NumberCellText(aCell.Number);
        break;
    case TCellKind::Text:
        aText += fStrings[aCell.Text];
        break;
    case TCellKind::Bool:
        aText += aCell.Code ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
        break;
    case TCellKind::Error:
        aText += ErrorText(aCell.Code);
        break;
    }
}

QString TXLSWorkbook::CellText(int aRow, int aCol) const {
    QString text;
    // Asks ReadRow for just this one column and keeps the text it reports; a cell it does not
    // report gives an empty string.
    ReadRow(aRow, aCol, 1, [&](int, const QString &aText) { text = aText; });
    return text;
}
