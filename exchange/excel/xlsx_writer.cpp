#include "excel/xlsx_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The sheet goes on in pieces of this size, each deflated on its own thread.
constexpr size_t cPieceSize = 1 << 20;
// Room for the dimension of the largest sheet, "A1:XFD1048576".
constexpr qsizetype cDimensionRoom = 13;

const char cContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";

const char cPackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/></Relationships>)";

const char cWorkbookRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/></Relationships>)";

const char cWorkbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView xWindow="240" yWindow="15" windowWidth="16095" windowHeight="9660"/>)"
    R"(</bookViews><sheets><sheet name="Tabelle1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char cStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

constexpr char cSheetStart[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref=")";
constexpr char cSheetAfterDimension[] =
    R"("/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="15"/>)";
constexpr char cSheetDataStart[] = "<sheetData>";
const char cSheetEnd[] = R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" )"
                         R"(header="0.3" footer="0.3"/></worksheet>)";

constexpr qsizetype Length(const char *aText) {
    return qsizetype(std::char_traits<char>::length(aText));
}

// The head of the sheet: its length stays the same whatever the dimension.
constexpr qsizetype cHeadSize =
    Length(cSheetStart) + cDimensionRoom + Length(cSheetAfterDimension) + Length(cSheetDataStart);

char *Append(char *aOut, const char *aText, size_t aLength) {
    std::memcpy(aOut, aText, aLength);
    return aOut + aLength;
}

template <size_t N>
char *Append(char *aOut, const char (&aText)[N]) {
    return Append(aOut, aText, N - 1);
}

// "A", "B", ... "Z", "AA", ... for a column from 0.
char *AppendColumnName(char *aOut, int aCol) {
    char letters[4];
    int count = 0;
    for (int n = aCol + 1; n > 0; n = (n - 1) / 26)
        letters[count++] = char('A' + (n - 1) % 26);
    while (count > 0)
        *aOut++ = letters[--count];
    return aOut;
}

QByteArray CellName(int aRow, int aCol) {
    char name[16];
    char *end = AppendColumnName(name, aCol);
    end = std::to_chars(end, name + sizeof name, aRow + 1).ptr;
    return QByteArray(name, end - name);
}

void AppendUnicode(char *&aOut, char32_t aCode) {
    if (aCode < 0x800) {
        *aOut++ = char(0xC0 | (aCode >> 6));
    } else if (aCode < 0x10000) {
        *aOut++ = char(0xE0 | (aCode >> 12));
        *aOut++ = char(0x80 | ((aCode >> 6) & 0x3F));
    } else {
        *aOut++ = char(0xF0 | (aCode >> 18));
        *aOut++ = char(0x80 | ((aCode >> 12) & 0x3F));
        *aOut++ = char(0x80 | ((aCode >> 6) & 0x3F));
    }
    *aOut++ = char(0x80 | (aCode & 0x3F));
}

bool IsHex(char16_t aUnit) {
    return (aUnit >= u'0' && aUnit <= u'9') || (aUnit >= u'A' && aUnit <= u'F') ||
           (aUnit >= u'a' && aUnit <= u'f');
}

// Whether the unit at aAt is written in Excel's "_xHHHH_" form: control
// characters that XML cannot carry (a carriage return would come back as a
// line feed), the two non-characters and surrogate halves without partner.
bool WrittenAsEscape(const char16_t *aBegin, const char16_t *aAt, const char16_t *aEnd) {
    const char16_t unit = *aAt;
    if (unit < 0x20)
        return unit != u'\t' && unit != u'\n';
    if (unit >= 0xFFFE)
        return true;
    if (QChar::isHighSurrogate(unit))
        return aAt + 1 == aEnd || !QChar::isLowSurrogate(aAt[1]);
    if (QChar::isLowSurrogate(unit))
        return aAt == aBegin || !QChar::isHighSurrogate(aAt[-1]);
    return false;
}

// A reader takes "_xHHHH_" in the written text for the character HHHH, so
// an underscore that would begin such a form is written as "_x005F_". The
// form may end in the underscore that begins an escape of the next unit. An
// "X" is taken as "x": readers that accept it read "_x005F_" all the same.
bool BeginsEscapeForm(const char16_t *aBegin, const char16_t *aAt, const char16_t *aEnd) {
    if (aEnd - aAt < 7 || (aAt[1] != u'x' && aAt[1] != u'X'))
        return false;
    for (int i = 2; i < 6; ++i)
        if (!IsHex(aAt[i]))
            return false;
    return aAt[6] == u'_' || WrittenAsEscape(aBegin, aAt + 6, aEnd);
}

char *AppendEscapeForm(char *aOut, char16_t aUnit) {
    static const char cHex[] = "0123456789ABCDEF";
    aOut = Append(aOut, "_x");
    for (int shift = 12; shift >= 0; shift -= 4)
        *aOut++ = cHex[(aUnit >> shift) & 15];
    *aOut++ = '_';
    return aOut;
}

// The text as UTF-8 in XML: the three markup characters as entities, and
// what XML cannot carry, or a reader would take for such a form, in Excel's
// "_xHHHH_" form, so that every text reads back as written.
char *AppendEscaped(char *aOut, QStringView aText) {
    const char16_t *const begin = aText.utf16();
    const char16_t *const end = begin + aText.size();
    for (const char16_t *c = begin; c != end; ++c) {
        const char16_t unit = *c;
        if (WrittenAsEscape(begin, c, end)) {
            aOut = AppendEscapeForm(aOut, unit);
        } else if (unit < 0x80) {
            switch (unit) {
            case u'&':
                aOut = Append(aOut, "&amp;");
                break;
            case u'<':
                aOut = Append(aOut, "&lt;");
                break;
            case u'>':
                aOut = Append(aOut, "&gt;");
                break;
            case u'_':
                aOut = BeginsEscapeForm(begin, c, end) ? AppendEscapeForm(aOut, unit) : Append(aOut, "_");
                break;
            default:
                *aOut++ = char(unit);
            }
        } else if (QChar::isHighSurrogate(unit)) {
            // Its partner follows: WrittenAsEscape took the lone ones.
            AppendUnicode(aOut, QChar::surrogateToUcs4(unit, *++c));
        } else {
            AppendUnicode(aOut, unit);
        }
    }
    return aOut;
}

bool IsBlank(char16_t aUnit) {
    return aUnit == u' ' || aUnit == u'\t' || aUnit == u'\n';
}

} // namespace

TXLSXWriter::TXLSXWriter(const QString &aFilename, const QString &aShownName)
    : fPackage(aFilename, aShownName.isEmpty() ? aFilename : aShownName), fSheet(cPieceSize + 4096, '\0') {
    // The package's description first: tools that guess a file's type read
    // the first entries.
    fPackage.AddStored("[Content_Types].xml", QByteArray(cContentTypes));
    fPackage.AddStored("_rels/.rels", QByteArray(cPackageRelations));
    fPackage.BeginStream("xl/worksheets/sheet1.xml", cHeadSize);
}

char *TXLSXWriter::Room(size_t aBytes) {
    if (fUsed + aBytes > fSheet.size())
        fSheet.resize(std::max(fSheet.size() * 2, fUsed + aBytes));
    return fSheet.data() + fUsed;
}

void TXLSXWriter::StartCell(int aRow, int aCol) {
    char *out = Room(64);
    if (aRow != fRow) {
        if (fRow >= 0)
            out = Append(out, "</row>");
        fRow = aRow;
        fRowNumberLength = size_t(std::to_chars(fRowNumber, std::end(fRowNumber), aRow + 1).ptr - fRowNumber);
        out = Append(out, "<row r=\"");
        out = Append(out, fRowNumber, fRowNumberLength);
        out = Append(out, "\">");
        if (fFirstRow < 0)
            fFirstRow = aRow;
        fLastRow = aRow;
    }
    fFirstCol = fFirstCol < 0 ? aCol : std::min(fFirstCol, aCol);
    fLastCol = std::max(fLastCol, aCol);
    out = Append(out, "<c r=\"");
    out = AppendColumnName(out, aCol);
    out = Append(out, fRowNumber, fRowNumberLength);
    *out++ = '"';
    Used(out);
}

void TXLSXWriter::EndCell(const char *aEnd) {
    Used(aEnd);
    if (fUsed >= cPieceSize) {
        fSheet.resize(fUsed);
        fPackage.AppendStream(fSheet);
        fSheet.resize(cPieceSize + 4096);
        fUsed = 0;
    }
}

void TXLSXWriter::WriteText(int aRow, int aCol, QStringView aText) {
    StartCell(aRow, aCol);
    // Seven bytes at most for one UTF-16 unit ("_xHHHH_").
    char *out = Room(size_t(aText.size()) * 7 + 64);
    const bool blankEdge =
        !aText.isEmpty() && (IsBlank(aText.front().unicode()) || IsBlank(aText.back().unicode()));
    out = blankEdge ? Append(out, R"( t="inlineStr"><is><t xml:space="preserve">)")
                    : Append(out, R"( t="inlineStr"><is><t>)");
    out = AppendEscaped(out, aText);
    EndCell(Append(out, "</t></is></c>"));
}

void TXLSXWriter::WriteNumber(int aRow, int aCol, double aValue) {
    StartCell(aRow, aCol);
    char *out = Room(64);
    out = Append(out, "><v>");
    // Whole numbers in their digits, others in the shortest form that reads
    // back as the same number.
    if (std::abs(aValue) < 9007199254740992.0 && aValue == std::trunc(aValue))
        out = std::to_chars(out, out + 32, static_cast<qint64>(aValue)).ptr;
    else
        out = std::to_chars(out, out + 32, aValue).ptr;
    // Excel writes the exponent with a capital.
    std::replace(fSheet.data() + fUsed, out, 'e', 'E');
    EndCell(Append(out, "</v></c>"));
}

QByteArray TXLSXWriter::SheetHead() const {
    QByteArray dimension = QByteArrayLiteral("A1");
    if (fFirstRow >= 0) {
        dimension = CellName(fFirstRow, fFirstCol);
        if (fFirstRow != fLastRow || fFirstCol != fLastCol)
            dimension += ':' + CellName(fLastRow, fLastCol);
    }
    // Blanks between two elements keep the head at its length.
    QByteArray head = QByteArray(cSheetStart) + dimension + QByteArray(cSheetAfterDimension);
    head += QByteArray(cHeadSize - head.size() - Length(cSheetDataStart), ' ');
    head += cSheetDataStart;
    return head;
}

void TXLSXWriter::Save() {
    char *out = Room(Length(cSheetEnd) + 16);
    if (fRow >= 0)
        out = Append(out, "</row>");
    Used(Append(out, cSheetEnd));
    fSheet.resize(fUsed);
    fPackage.AppendStream(fSheet);
    fUsed = 0;
    fPackage.FinishStream(SheetHead());
    fPackage.AddStored("xl/workbook.xml", QByteArray(cWorkbook));
    fPackage.AddStored("xl/_rels/workbook.xml.rels", QByteArray(cWorkbookRelations));
    fPackage.AddStored("xl/styles.xml", QByteArray(cStyles));
    fPackage.Finish();
}
