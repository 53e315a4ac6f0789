#!/usr/bin/env python3
"""Prints workbooks as a JSON list, each read the way a spreadsheet program
reads it: the sheet names, the first sheet's cells row by row (null for an
empty cell) and the widths of the columns that have one."""
import json
import sys

import openpyxl


def dump(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = [list(row) for row in sheet.iter_rows(values_only=True)]
    widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
    return {"sheets": book.sheetnames, "rows": rows, "widths": widths}


json.dump([dump(path) for path in sys.argv[1:]], sys.stdout)
