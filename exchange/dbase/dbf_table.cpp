/*
 * Reads a dBase, FoxPro or Visual FoxPro table row by row and hands out each field of the current
 * row as text. The constructor checks the header and builds the column list, dropping system
 * columns and noting the _NullFlags column. It picks the code page and opens the memo file if a
 * memo column exists. ReadRow loads rows in blocks of about 64 KB and points fRow at the wanted
 * one. Value then decodes a field of that row into the reused fValue buffer, so each returned view
 * holds only until the next call that writes fValue.
 */
#include "dbase/dbf_table.h"

#include "files/regular_file.h"
#include "streams/ade_base.h"
#include "streams/import_export_field.h"

#include <QDate>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

constexpr int kFileHeaderSize = 32;
constexpr int kFieldDescriptorSize = 32;
constexpr char kFieldsEnd = 0x0D;
constexpr char kDeleted = '*';
// Flags of a Visual FoxPro field descriptor.
constexpr unsigned char kSystemField = 0x01;
// Nullable fields get a bit in the _NullFlags column.
constexpr unsigned char kNullableField = 0x02;
// About this many bytes of rows are read at once.
constexpr int kBlockBytes = 65536;

bool IsVisualFoxPro(unsigned char aVersion) {
    return aVersion == 0x30 || aVersion == 0x31 || aVersion == 0x32;
}

// dBase 7 versions are rejected earlier, in ReadHeader, with their own message.
bool IsKnownVersion(unsigned char aVersion) {
    switch (aVersion) {
    case 0x03: // dBase III/IV without memo
    case 0x83: // dBase III with .dbt
    case 0x8B: // dBase IV with .dbt
    case 0xCB: // dBase IV with SQL table and .dbt
    case 0xF5: // FoxPro 2 with .fpt
    case 0xFB: // FoxBASE with memo
        return true;
    default:
        return IsVisualFoxPro(aVersion);
    }
}

bool IsDBase7(unsigned char aVersion) {
    return aVersion == 0x04 || aVersion == 0x8C;
}

bool IsPadding(char c) {
    return c == ' ' || c == '\0';
}

// Blanks and NULs off the right end.
qsizetype RightTrimmed(const char *aBytes, qsizetype aCount) {
    // Returns the length without trailing padding, for example 3 for "abc  ".
    while (aCount > 0 && IsPadding(aBytes[aCount - 1]))
        --aCount;
    return aCount;
}

// The memo block of a memo field: 4 bytes binary or digits; 0 for none.
quint32 MemoBlock(const char *aBytes, int aLength) {
    // A 4-byte field holds the block as a little-endian integer. Wider fields hold padded digits,
    // so "        12" gives 12.
    if (aLength == 4)
        return qFromLittleEndian<quint32>(aBytes);
    qsizetype begin = 0;
    const qsizetype end = RightTrimmed(aBytes, aLength);
    while (begin < end && IsPadding(aBytes[begin]))
        ++begin;
    bool ok = false;
    // An empty field or non-digit text fails toUInt and counts as block 0, meaning no memo.
    const quint32 block = QByteArray::fromRawData(aBytes + begin, end - begin).toUInt(&ok);
    return ok ? block : 0;
}

// The type the import sees: memos and logical values as text, so they reach
// the address table and read back as they were written.
void SetDataType(TDbfField &aField, bool aVisualFoxPro) {
    // Size follows Length unless the type sets its own, as L and M do.
    aField.Size = aField.Length;
    switch (aField.Type) {
    // The width decides the integer type. N(4,0) gives Smallint, N(9,0) Integer, N(10,0) Largeint,
    // and any decimals give Float.
    case 'N':
        aField.DataType = aField.Decimals > 0  ? ftFloat
                          : aField.Length < 5  ? ftSmallint
                          : aField.Length < 10 ? ftInteger
                                               : ftLargeint;
        break;
    case 'F':
        aField.DataType = ftFloat;
        break;
    case 'D':
        aField.DataType = ftDate;
        break;
    case 'T':
        aField.DataType = ftDateTime;
        break;
    case 'I':
        aField.DataType = ftInteger;
        break;
    case 'Y':
        aField.DataType = ftCurrency;
        break;
    case 'L':
        aField.DataType = ftString;
        aField.Size = 4;
        break;
    case 'M':
        aField.DataType = ftString;
        aField.Size = 4096;
        break;
    case 'B':
        // In Visual FoxPro, B is an 8-byte double. Elsewhere it is a binary memo.
        aField.DataType = aVisualFoxPro ? ftFloat : ftBlob;
        break;
    case 'G':
    case 'P':
    case 'Q':
    case 'W':
        aField.DataType = ftBlob;
        break;
    default:
        aField.DataType = ftString;
        break;
    }
}

} // namespace

TDbfTable::TDbfTable(const QString &aFilename, int aDefaultCodePage)
    : fFilename(aFilename), fFile(aFilename) {
    RequireRegularFile(aFilename);
    // Rows are read in large blocks: no buffer of the device's own.
    if (!fFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(aFilename));
    // ReadHeader must come first, because OpenMemo looks for memo columns in fFields.
    ReadHeader(aDefaultCodePage);
    OpenMemo();
}

TDbfTable::~TDbfTable() = default;

void TDbfTable::Damaged(const QString &aWhat) const {
    throw EADEError(QStringLiteral("Die dBase-Tabelle \"%1\" ist beschädigt: %2").arg(fFilename, aWhat));
}

void TDbfTable::ReadHeader(int aDefaultCodePage) {
    const qint64 size = fFile.size();
    unsigned char head[kFileHeaderSize];
    if (fFile.read(reinterpret_cast<char *>(head), kFileHeaderSize) != kFileHeaderSize)
        throw EADEError(QStringLiteral("Die Datei \"%1\" ist keine dBase-Tabelle.").arg(fFilename));
    fVersion = head[0];
    if (IsDBase7(fVersion))
        throw EADEError(
            QStringLiteral("Die Datei \"%1\" ist eine dBase-7-Tabelle; dieses Format wird nicht unterstützt.")
                .arg(fFilename));
    if (!IsKnownVersion(fVersion))
        throw EADEError(QStringLiteral("Die Datei \"%1\" ist keine dBase-Tabelle.").arg(fFilename));
    const quint32 headerCount = qFromLittleEndian<quint32>(head + 4);
    fHeaderLength = qFromLittleEndian<quint16>(head + 8);
    fRecordLength = qFromLittleEndian<quint16>(head + 10);
    // A length of 0 would divide by zero when counting the rows that fit.
    if (fRecordLength == 0)
        Damaged(QStringLiteral("Die Satzlänge ist 0."));
    // The header must hold at least the 32-byte file header plus the end mark, and lie within the
    // file.
    if (fHeaderLength < kFileHeaderSize + 1 || fHeaderLength > size)
        Damaged(QStringLiteral("Der Tabellenkopf reicht über das Dateiende hinaus."));
    // The rows the file really holds. With a size of 1000, a header of 97 and records of 50, 18
    // rows fit even if the header claims 100.
    const qint64 fits = (size - fHeaderLength) / fRecordLength;
    fHeaderRowCount = headerCount;
    // The smallest of the header count, the rows that fit and INT_MAX.
    fRowCount = static_cast<int>(std::min<qint64>({fHeaderRowCount, fits, qint64(INT_MAX)}));

    // The codepage first: field names are decoded with it.
    const int codePage = TDbfCodePage::FromLanguageDriver(head[29]);
    // Driver byte 0 or an unknown driver falls back to the default passed in.
    fCodePage = std::make_unique<TDbfCodePage>(codePage ? codePage : aDefaultCodePage);

    const QByteArray descriptors = fFile.read(fHeaderLength - kFileHeaderSize);
    const bool vfp = IsVisualFoxPro(fVersion);
    int offset = 1; // after the deletion mark
    int nullBit = 0;
    QString name;
    // Stops at the 0x0D mark, or when fewer than 32 descriptor bytes remain.
    for (qsizetype pos = 0; pos + kFieldDescriptorSize <= descriptors.size(); pos += kFieldDescriptorSize) {
        const char *d = descriptors.constData() + pos;
        if (d[0] == kFieldsEnd)
            break;
        TDbfField field;
        // The name takes up to 11 bytes and ends early at a NUL.
        fCodePage->Decode(d, qsizetype(strnlen(d, 11)), name);
        field.Name = name.trimmed();
        field.Type = static_cast<char>(QChar::toUpper(static_cast<unsigned char>(d[11])));
        field.Length = static_cast<unsigned char>(d[16]);
        field.Decimals = static_cast<unsigned char>(d[17]);
        // Clipper and FoxPro keep character fields longer than 255 bytes so.
        if (field.Type == 'C') {
            // A C field with a length byte of 44 and a decimals byte of 1 is 300 bytes long.
            field.Length += field.Decimals * 256;
            field.Decimals = 0;
        }
        // Offsets are summed from the field lengths, starting after the deletion mark; the
        // header's own offset bytes are not read.
        field.Offset = offset;
        offset += field.Length;
        // Each field must end within the record, which also keeps every later read inside fBlock.
        if (offset > fRecordLength)
            Damaged(QStringLiteral("Das Feld \"%1\" reicht über das Satzende hinaus.").arg(field.Name));
        const unsigned char flags = vfp ? static_cast<unsigned char>(d[18]) : 0;
        // System columns still take their bytes, because offset has already moved past them, but
        // they become no column. Only _NullFlags is remembered.
        if (field.Type == '0' || (flags & kSystemField)) {
            if (field.Name.compare(QLatin1String("_NullFlags"), Qt::CaseInsensitive) == 0) {
                fNullFlagsOffset = field.Offset;
                fNullFlagsLength = field.Length;
            }
            continue;
        }
        // Bits are handed out in descriptor order. A nullable V field that comes first takes bit 0
        // for null and bit 1 for its length.
        if (flags & kNullableField)
            field.NullBit = nullBit++;
        if (vfp && (field.Type == 'V' || field.Type == 'Q'))
            field.VarLengthBit = nullBit++;
        SetDataType(field, vfp);
        fFields.push_back(field);
    }
}

void TDbfTable::OpenMemo() {
    const bool memos =
        std::any_of(fFields.begin(), fFields.end(), [](const TDbfField &f) { return f.Type == 'M'; });
    if (!memos)
        return;
    // FoxPro versions look for .fpt and all others look for .dbt. Version 0x03 may then also try
    // .fpt.
    const bool fox = fVersion == 0xF5 || fVersion == 0xFB || IsVisualFoxPro(fVersion);
    const bool dBase4 = fVersion == 0x8B || fVersion == 0xCB;
    QString path = TDbfMemoFile::Find(fFilename, fox ? QStringLiteral(".fpt") : QStringLiteral(".dbt"));
    TDbfMemoFile::TKind kind = fox      ? TDbfMemoFile::TKind::FoxPro
                               : dBase4 ? TDbfMemoFile::TKind::DBase4
                                        : TDbfMemoFile::TKind::DBase3;
    if (path.isEmpty() && fVersion == 0x03) { // a memo column without the memo flag: look for either
        path = TDbfMemoFile::Find(fFilename, QStringLiteral(".fpt"));
        kind = TDbfMemoFile::TKind::FoxPro;
    }
    if (path.isEmpty())
        throw EADEError(
            QStringLiteral("Die Memodatei zur dBase-Tabelle \"%1\" wurde nicht gefunden.").arg(fFilename));
    fMemo = std::make_unique<TDbfMemoFile>(path, kind);
}

bool TDbfTable::ReadRow(int aRow) {
    if (aRow < fBlockFirst || aRow >= fBlockFirst + fBlockRows) {
        // Records of 100 bytes give 655 rows per block. Records longer than 64 KB give one row per
        // block.
        const int perBlock = std::max(1, kBlockBytes / fRecordLength);
        const int rows = std::min(perBlock, fRowCount - aRow);
        const qint64 bytes = qint64(rows) * fRecordLength;
        fBlock.resize(bytes);
        // Cleared before reading so that a failed read leaves no stale block marked as loaded.
        fBlockRows = 0;
        // A row at or past fRowCount gives no rows to read, and so raises a "damaged" error.
        if (rows <= 0 || !fFile.seek(fHeaderLength + qint64(aRow) * fRecordLength) ||
            fFile.read(fBlock.data(), bytes) != bytes)
            Damaged(QStringLiteral("Die Datei endet vor dem Datensatz %1.").arg(aRow + 1));
        fBlockFirst = aRow;
        fBlockRows = rows;
    }
    // fRow points into fBlock and holds until the next block load.
    fRow = fBlock.constData() + qint64(aRow - fBlockFirst) * fRecordLength;
    // Returns false for rows marked deleted, though fRow still points at them.
    return fRow[0] != kDeleted;
}

bool TDbfTable::IsNull(int aBit) const {
    const int byte = aBit / 8;
    // A table without _NullFlags, or a bit beyond its bytes, reads as not null. Bit 9 would be bit
    // 1 of byte 1.
    if (fNullFlagsOffset < 0 || byte >= fNullFlagsLength)
        return false;
    return (static_cast<unsigned char>(fRow[fNullFlagsOffset + byte]) >> (aBit % 8)) & 1;
}

QStringView TDbfTable::Text(const char *aBytes, qsizetype aCount) {
    fCodePage->Decode(aBytes, aCount, fValue);
    return fValue;
}

QStringView TDbfTable::Number(const TDbfField &aField, const char *aBytes) {
    qsizetype begin = 0;
    qsizetype end = RightTrimmed(aBytes, aField.Length);
    while (begin < end && IsPadding(aBytes[begin]))
        ++begin;
    // Blank, or "***" for a value too wide for its field: no value.
    if (begin == end || aBytes[begin] == '*')
        return {};
    const QByteArray digits = QByteArray::fromRawData(aBytes + begin, end - begin);
    bool ok = false;
    // " 00042" in N(6,0) gives "42".
    if (aField.Type == 'N' && aField.Decimals == 0) {
        const qlonglong whole = digits.toLongLong(&ok);
        if (ok)
            return Whole(whole);
    }
    const double value = digits.toDouble(&ok);
    if (ok)
        fValue = TImportExportField::FloatToText(value);
    else
        return Text(aBytes + begin, end - begin);
    return fValue;
}

// Builds the digits backwards. Unsigned negation also covers the lowest qint64, and 24 units hold
// its 19 digits plus the sign. For -305 the buffer holds "503-", which is copied reversed.
QStringView TDbfTable::Whole(qint64 aValue) {
    char16_t digits[24];
    int n = 0;
    quint64 rest = aValue < 0 ? 0 - quint64(aValue) : quint64(aValue);
    do {
        digits[n++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (aValue < 0)
        digits[n++] = u'-';
    fValue.resize(n);
    std::reverse_copy(digits, digits + n, reinterpret_cast<char16_t *>(fValue.data()));
    return fValue;
}

// Accepts exactly eight digits forming a valid YYYYMMDD date and writes them as DD.MM.YYYY.
// Anything else gives no value.
QStringView TDbfTable::Date(const char *aBytes) {
    int parts[3] = {};
    const int widths[3] = {4, 2, 2};
    const char *p = aBytes;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < widths[i]; ++k, ++p) {
            if (*p < '0' || *p > '9')
                return {};
            parts[i] = parts[i] * 10 + (*p - '0');
        }
    if (!QDate::isValid(parts[0], parts[1], parts[2]))
        return {};
    const char16_t text[10] = {char16_t(aBytes[6]), char16_t(aBytes[7]), u'.',
                               char16_t(aBytes[4]), char16_t(aBytes[5]), u'.',
                               char16_t(aBytes[0]), char16_t(aBytes[1]), char16_t(aBytes[2]),
                               char16_t(aBytes[3])};
    fValue.resize(10);
    std::copy(text, text + 10, reinterpret_cast<char16_t *>(fValue.data()));
    return fValue;
}

QStringView TDbfTable::Memo(const char *aBytes, int aLength) {
    const quint32 block = MemoBlock(aBytes, aLength);
    // Block 0, or a table without a memo file, gives no value.
    if (!fMemo || block == 0)
        return {};
    // MemoStarts is passed lazily, so the memo file asks for the starts only when a memo needs
    // them.
    fMemo->Read(block, fMemoBytes, [this] { return MemoStarts(); });
    return Text(fMemoBytes.constData(), fMemoBytes.size());
}

// Uses its own QFile, so fFile's position and the loaded block stay untouched. It counts memo
// pointers of deleted rows too, and stops at the first short read.
std::vector<quint32> TDbfTable::MemoStarts() {
    std::vector<quint32> starts;
    QFile file(fFilename);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(fHeaderLength))
        return starts;
    QByteArray row(fRecordLength, Qt::Uninitialized);
    for (int i = 0; i < fRowCount && file.read(row.data(), fRecordLength) == fRecordLength; ++i)
        for (const TDbfField &field : fFields)
            if (field.Type == 'M')
                if (const quint32 block = MemoBlock(row.constData() + field.Offset, field.Length))
                    starts.push_back(block);
    return starts;
}

QStringView TDbfTable::Value(int aField) {
    // at() throws for an index outside the column list.
    const TDbfField &field = fFields.at(std::size_t(aField));
    const char *bytes = fRow + field.Offset;
    if (field.NullBit >= 0 && IsNull(field.NullBit))
        return {};
    switch (field.Type) {
    case 'C':
        return Text(bytes, RightTrimmed(bytes, field.Length));
    case 'V': {
        qsizetype length = field.Length;
        // When the length bit is set, the last byte holds the value's length, capped at Length-1.
        // In a 10-byte field, a last byte of 4 keeps 4 bytes.
        if (field.VarLengthBit >= 0 && IsNull(field.VarLengthBit) && length > 0)
            length = std::min<qsizetype>(static_cast<unsigned char>(bytes[length - 1]), length - 1);
        return Text(bytes, RightTrimmed(bytes, length));
    }
    case 'N':
    case 'F':
        return Number(field, bytes);
    case 'D':
        // A date needs its 8 bytes, and any other width gives no value.
        return field.Length == 8 ? Date(bytes) : QStringView();
    case 'L':
        // T, Y or J give "Ja", and F or N give "Nein". "?", a blank or an empty field give no
        // value.
        switch (field.Length > 0 ? bytes[0] : ' ') {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
        case 'J':
        case 'j':
            return u"Ja";
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return u"Nein";
        default:
            return {};
        }
    case 'M':
        return Memo(bytes, field.Length);
    case 'I':
        if (field.Length != 4)
            return {};
        // A 4-byte little-endian signed integer.
        return Whole(qFromLittleEndian<qint32>(bytes));
    case 'Y':
        if (field.Length != 8)
            return {};
        // A currency value is an integer in ten-thousandths, so 12345 gives 1.2345.
        fValue = TImportExportField::FloatToText(double(qFromLittleEndian<qint64>(bytes)) / 10000.0);
        return fValue;
    case 'B':
        if (field.DataType != ftFloat || field.Length != 8)
            return {};
        // The 8 bytes are the bits of a little-endian double.
        fValue = TImportExportField::FloatToText(std::bit_cast<double>(qFromLittleEndian<quint64>(bytes)));
        return fValue;
    case 'T': {
        if (field.Length != 8)
            return {};
        // A Julian day plus milliseconds since midnight. Milliseconds are cut to whole seconds, so
        // 3723999 gives 01:02:03.
        const qint32 day = qFromLittleEndian<qint32>(bytes);
        const qint32 ms = qFromLittleEndian<qint32>(bytes + 4);
        const QDate date = QDate::fromJulianDay(day);
        if (day <= 0 || !date.isValid() || ms < 0 || ms >= 86400000)
            return {};
        const QTime time = QTime::fromMSecsSinceStartOfDay(ms / 1000 * 1000);
        fValue =
            date.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + time.toString(QStringLiteral("hh:mm:ss"));
        return fValue;
    }
    // Binary and picture columns are not read and give no value.
    case 'G':
    case 'P':
    case 'Q':
    case 'W':
        return {};
    default:
        // Other types come back as trimmed text.
        return Text(bytes, RightTrimmed(bytes, field.Length));
    }
}
