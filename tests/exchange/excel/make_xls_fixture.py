"""Writes the import fixture workbook with xlwt: python3 make_xls_fixture.py OUT.xls [1904]

The sheet starts at C3. xlwt writes no cached formula results, so the
result of the formula cells is patched into the file afterwards."""
import datetime
import struct
import sys

import xlwt

out = sys.argv[1]
book = xlwt.Workbook(encoding="utf-8")
if len(sys.argv) > 2 and sys.argv[2] == "1904":
    book.set_dates_1904(True)
sheet = book.add_sheet("Adressen")
other = book.add_sheet("Zweites")
other.write(0, 0, "nicht gelesen")

fmt = lambda f: xlwt.easyxf(num_format_str=f)
dmy = fmt("dd/mm/yy")
dmy_time = fmt("dd/mm/yy hh:mm")
us = fmt("M/D/YY")  # built-in format 14
dotted = fmt("dd.mm.yyyy")
iso = fmt("yyyy-mm-dd")

R, C = 2, 2  # C3
header = ["Name", "", "PLZ", "Telefon", "Datum", "Zeitpunkt", "US", "Punkt", "Formel", "Sonstiges"]
for i, h in enumerate(header):
    sheet.write(R, C + i, h)

long_text = "Straße " + "äöü€" * 2500  # UTF-16 in the SST, split over CONTINUE records
rows = [
    ["Jürgen Müßig", "x", 1067, 491234567890, datetime.date(2020, 1, 1), datetime.datetime(2020, 1, 1, 12, 30),
     datetime.date(2021, 3, 4), datetime.date(2020, 1, 1), ("F", 43831), True],
    ["Zoë Ölßner", "", 80331, 3.25, "01.13.2020", datetime.date(1999, 12, 31), None, "kein Datum",
     ("N", 2.5), 0.1],
    [long_text, 7, 12345678901234, -4.5, None, None, None, None, None, "€ 12"],
]
styles = [None, None, None, None, dmy, dmy_time, us, dotted, None, None]
for r, row in enumerate(rows):
    for i, value in enumerate(row):
        style = styles[i] or xlwt.Style.default_style
        if isinstance(value, tuple):
            kind, _ = value
            style = dotted if kind == "F" else style
            sheet.write(R + 1 + r, C + i, xlwt.Formula("1+1"), style)
        elif value is None:
            if styles[i]:
                sheet.write(R + 1 + r, C + i, "", style)  # a blank cell in a date format
        else:
            sheet.write(R + 1 + r, C + i, value, style)
# many distinct strings so that the shared strings run over several records
for k in range(1500):
    sheet.write(R + 4 + k // 3, C + k % 3, "Ort %05d Grünwald" % k)
sheet.write(R + 5, C + 9, "", iso)
book.save(out)

# Patch cached results into the FORMULA records (row, column -> value).
results = {(R + 1, C + 8): 43831.0, (R + 2, C + 8): 2.5}
data = bytearray(open(out, "rb").read())
for (row, col), value in results.items():
    key = struct.pack("<HHHH", 0x0006, 0, row, col)
    pos = 0
    while True:
        pos = data.find(struct.pack("<HHH", 0x0006, 0, 0)[:2], pos)
        if pos < 0:
            raise SystemExit("formula record not found")
        if struct.unpack_from("<HH", data, pos + 4) == (row, col):
            break
        pos += 1
    struct.pack_into("<d", data, pos + 10, value)
    del key
open(out, "wb").write(bytes(data))
