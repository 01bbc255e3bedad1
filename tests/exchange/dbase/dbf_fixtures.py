"""Makes the dBase tables the stream is tested on, and writes what python-dbf
itself reads from each of them (as the texts the stream gives) to
expected.json. Usage: dbf_fixtures.py <folder>"""
import datetime
import decimal
import json
import os
import struct
import sys

import dbf

out = sys.argv[1]
expected = {}

MEMO_5000 = ("Müller äöüß ÄÖÜ " * 313)[:5000]


def text(value):
    """A value as the stream shows it (German conventions)."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "Ja" if value else "Nein"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, (float, decimal.Decimal)):
        return ("%.15g" % float(value)).replace(".", ",")
    if isinstance(value, datetime.datetime):
        return value.strftime("%d.%m.%Y %H:%M:%S")
    if isinstance(value, datetime.date):
        return value.strftime("%d.%m.%Y")
    return str(value).rstrip(" \0")


def record(name, path, charset="", codepage=None):
    """python-dbf's own reading of the table, deleted rows left out."""
    table = dbf.Table(path, codepage=codepage) if codepage else dbf.Table(path)
    table.open(dbf.READ_ONLY)
    fields = [f for f in table.field_names]
    rows = [[text(row[f]) for f in fields] for row in table if not dbf.is_deleted(row)]
    table.close()
    expected[name] = {"file": path, "charset": charset, "fields": [f.upper() for f in fields], "records": rows}


def set_language_byte(path, byte):
    with open(path, "r+b") as f:
        f.seek(29)
        f.write(bytes([byte]))


def make(name, layout, rows, dbf_type, codepage, delete=()):
    path = os.path.join(out, name + ".dbf")
    table = dbf.Table(path, layout, dbf_type=dbf_type, codepage=codepage)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for index in delete:
        dbf.delete(table[index])
    table.close()
    return path


# dBase III with .dbt, DOS 850 (driver 0x02): a deleted row, blanks, a long memo.
path = make("kunden3", "NAME C(20); ORT C(15); NR N(5,0); BETRAG N(8,2); GEB D; AKTIV L; NOTIZ M",
            [("Müller", "Köln", 12, 3.5, datetime.date(1970, 1, 2), True, MEMO_5000),
             ("Gelöscht", "x", 1, 1, None, False, "weg"),
             ("  Schulz", "", None, None, None, None, ""),
             ("Weiß", "Düsseldorf", -7, -0.25, datetime.date(2024, 2, 29), False, "kurz\r\nzweite Zeile")],
            "db3", "cp850", delete=[1])
record("dbase3_memo_dos850", path)
# The memo file under another case than the table.
os.rename(os.path.join(out, "kunden3.dbt"), os.path.join(out, "KUNDEN3.DBT"))

# FoxPro 2 with .fpt, Windows (driver 0x03).
path = make("fox", "NAME C(20); NOTIZ M; WERT F(10,3); MENGE N(12,0)",
            [("Jörg", "Notiz mit ü", 1.25, 123456789),
             ("Ärger", "", None, None)], "fp", "cp1252")
record("foxpro_fpt_windows", path)

# Visual FoxPro: backlink, binary memo pointers, integer, currency, date-time, double.
# A nullable column brings the hidden null-flags column, which is skipped.
path = make("visual", "TITEL C(10) NULL; NAME C(20); NOTIZ M; ANZAHL I; PREIS Y; ZEIT T; FAKTOR B",
            [("Dr.", "Jörg", "Memo öäü", 7, decimal.Decimal("1.5"), datetime.datetime(2020, 1, 2, 3, 4, 5), 2.5),
             (None, "Zoë", "", -3, decimal.Decimal("-12.3456"), None, -0.125)], "vfp", "cp1252")
record("visual_foxpro", path)

# Language drivers 0x57 (ANSI) and 0x01 (US DOS), and none (0x00) read as DOS.
path = make("ansi", "NAME C(12)", [("Müller",), ("„Zitat“",)], "db3", "cp1252")
set_language_byte(path, 0x57)
record("driver_57_ansi", path)
path = make("dos437", "NAME C(12)", [("Müller",), ("Größe",)], "db3", "cp437")
record("driver_01_dos437", path)
path = make("ohne", "NAME C(12)", [("Müller",), ("Straße",)], "db3", "cp437")
set_language_byte(path, 0x00)
record("driver_00_msdos", path, charset="MS-DOS", codepage="cp437")


# dBase IV (0x8B) written by hand: .dbt with a 64-byte block size and
# blocks with their length.
def field(name, ftype, length, decimals=0):
    return struct.pack("<11sc4xBB14x", name.encode(), ftype.encode(), length, decimals)


fields = [field("NAME", "C", 10), field("NOTIZ", "M", 10), field("DATUM", "D", 8)]
rows = [("Böhm", "Memo über\r\nzwei Zeilen", "19991231"), ("Kühn", "", "        ")]
memo = bytearray(64)
struct.pack_into("<I", memo, 0, 1)
struct.pack_into("<H", memo, 20, 64)
records = b""
for name, note, date in rows:
    pointer = b" " * 10
    if note:
        data = note.encode("cp850")
        block = len(memo) // 64
        chunk = b"\xff\xff\x08\x00" + struct.pack("<I", len(data) + 8) + data
        chunk += b"\0" * (-len(chunk) % 64)
        memo += chunk
        pointer = ("%10d" % block).encode()
    records += b" " + name.encode("cp850").ljust(10) + pointer + date.encode()
header_length = 32 + 32 * len(fields) + 1
record_length = 1 + 10 + 10 + 8
head = struct.pack("<B3BIHH17xBH", 0x8B, 124, 1, 1, len(rows), header_length, record_length, 0x02, 0)
with open(os.path.join(out, "dbase4.dbf"), "wb") as f:
    f.write(head + b"".join(fields) + b"\r" + records + b"\x1a")
with open(os.path.join(out, "dbase4.dbt"), "wb") as f:
    f.write(bytes(memo))
expected["dbase4_dbt_blocks"] = {
    "file": os.path.join(out, "dbase4.dbf"), "charset": "", "fields": ["NAME", "NOTIZ", "DATUM"],
    "records": [["Böhm", "Memo über\r\nzwei Zeilen", "31.12.1999"], ["Kühn", "", ""]]}

with open(os.path.join(out, "expected.json"), "w", encoding="utf-8") as f:
    json.dump(expected, f, ensure_ascii=False, indent=1)
