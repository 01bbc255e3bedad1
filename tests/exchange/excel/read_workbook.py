"""Prints the cells of the first sheet of an exported workbook as JSON rows of
[type, value]: python3 read_workbook.py FILE

.xls through xlrd (types "number", "text", "empty"); .xlsx through openpyxl
(its data_type, and the number format of number cells), its texts read by
Excel's rule for "_xHHHH_" (openpyxl 3.0 leaves inline strings as written).
Characters outside JSON's reach (lone surrogate halves) come as escapes."""
import json
import sys

path = sys.argv[1]
rows = []
if path.lower().endswith(".xlsx"):
    import openpyxl
    from openpyxl.utils.escape import unescape
    sheet = openpyxl.load_workbook(path).worksheets[0]
    for row in sheet.iter_rows():
        out = []
        for cell in row:
            if cell.value is None:
                out.append(["empty", ""])
            elif cell.data_type == "n":
                out.append(["number:" + cell.number_format, cell.value])
            elif cell.data_type == "s":
                out.append(["text", unescape(cell.value)])
            else:
                out.append([cell.data_type, cell.value])
        rows.append(out)
else:
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    names = {xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_EMPTY: "empty",
             xlrd.XL_CELL_BLANK: "empty"}
    for r in range(sheet.nrows):
        rows.append([[names.get(c.ctype, str(c.ctype)), c.value] for c in sheet.row(r)])
json.dump(rows, sys.stdout)
