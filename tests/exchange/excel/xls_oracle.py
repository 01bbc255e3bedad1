"""Prints the expected records of the first sheet as JSON, read with xlrd:
python3 xls_oracle.py FILE.xls HEADER(0|1)

The rules: the used range of the cells; a number cell in a date format
reads "dd.mm.yyyy" for a whole day and "dd.mm.yyyy hh:nn:ss" otherwise; any
other number shows up to 15 significant digits with a decimal comma;
Booleans read WAHR/FALSCH; blank cells are empty."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
header = sys.argv[2] == "1"
sheet = book.sheet_by_index(0)
cells = [(r, c) for r in range(sheet.nrows) for c in range(sheet.row_len(r))
         if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY]
rows = [r for r, _ in cells]
cols = [c for _, c in cells]
first_row, last_row, first_col, last_col = min(rows), max(rows), min(cols), max(cols)


def text(r, c):
    if r >= sheet.nrows or c >= sheet.row_len(r):
        return ""
    cell = sheet.cell(r, c)
    if cell.ctype == xlrd.XL_CELL_DATE:
        t = xlrd.xldate_as_tuple(cell.value, book.datemode)
        day = "%02d.%02d.%04d" % (t[2], t[1], t[0])
        if cell.value == int(cell.value):
            return day
        return day + " %02d:%02d:%02d" % t[3:6]
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        v = cell.value
        if v == int(v) and abs(v) < 1e15:
            return str(int(v))
        return ("%.15g" % v).replace(".", ",")
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return "WAHR" if cell.value else "FALSCH"
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return cell.value
    return ""


n = last_col - first_col + 1
names = []
for i in range(n):
    name = text(first_row, first_col + i) if header else ""
    names.append(name or "Feld%d" % (i + 1))
start = first_row + (1 if header else 0)
records = [[text(r, first_col + i) for i in range(n)] for r in range(start, last_row + 1)]
json.dump({"fields": names, "records": records}, sys.stdout, ensure_ascii=False)
