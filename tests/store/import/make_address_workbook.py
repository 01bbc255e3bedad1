"""Writes one address list twice: python3 make_address_workbook.py OUT.xls OUT.csv

The workbook (xlwt) holds postcodes, phone numbers and priorities as numbers
and the date as a date cell; the CSV file (UTF-8, ";") holds the texts a
user sees for them."""
import datetime
import sys

import xlwt

HEADER = ["Kundennr", "Firma", "Vorname", "Nachname", "Strasse", "PLZ", "Ort", "Telefon", "Prio", "Eintritt"]
ROWS = [
    ["K-001", "Müller GmbH", "Hans", "Müller", "Hauptstraße 12a", 10115, "Berlin", 301234567, 3,
     datetime.date(2020, 1, 1)],
    ["K-002", "", "Zoë", "Öztürk", "Straße des 17. Juni 12", 80331, "München", 891234567890, 1,
     datetime.date(1999, 12, 31)],
    ["K-003", "Meier & Söhne KG", "", "", "Lindenallee 7", 20095, "Hamburg", None, 2, None],
    [None] * 10,
    ["K-005", "", "Jean", "Dupont", "12, rue de la Paix", 75002, "Paris", 123456789, None, None],
]

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Adressen")
date_style = xlwt.easyxf(num_format_str="dd.mm.yyyy")
for c, name in enumerate(HEADER):
    sheet.write(0, c, name)
for r, row in enumerate(ROWS, start=1):
    for c, value in enumerate(row):
        if isinstance(value, datetime.date):
            sheet.write(r, c, value, date_style)
        elif value not in (None, ""):
            sheet.write(r, c, value)
book.save(sys.argv[1])


def text(value):
    if value is None:
        return ""
    if isinstance(value, datetime.date):
        return value.strftime("%d.%m.%Y")
    return str(value)


with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
    for row in [HEADER] + ROWS:
        out.write(";".join(text(v) for v in row) + "\r\n")
