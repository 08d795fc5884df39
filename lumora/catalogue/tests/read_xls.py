#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads files written by lumora's Excel writer with an independent reader (xlrd) and prints what it
found as JSON, together with every warning the reader logged.

  read_xls.py workbook FILE      sheets, and per sheet the cells as [type, value] rows
  read_xls.py stream FILE NAME   size and SHA-256 of one stream of a compound document
"""
import hashlib
import io
import json
import struct
import sys

import xlrd
from xlrd import compdoc


def read_workbook(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, logfile=log, verbosity=0, formatting_info=True)
    sheets = []
    for sheet in book.sheets():
        rows = []
        for r in range(sheet.nrows):
            rows.append([[sheet.cell_type(r, c), sheet.cell_value(r, c)] for c in range(sheet.ncols)])
        sheets.append({"name": sheet.name, "nrows": sheet.nrows, "ncols": sheet.ncols, "rows": rows})
    return {"biff_version": book.biff_version, "sheets": sheets, "warnings": log.getvalue()}


FREESECT, ENDOFCHAIN, FATSECT, DIFSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC


def allocation_problems(mem):
    """Checks what xlrd leaves alone: every sector's FAT entry, the DIFAT chain and its end marks."""
    problems = []
    if len(mem) % 512 != 0:
        problems.append("file size is not a whole number of sectors")
    sectors = len(mem) // 512 - 1
    num_fat, first_dir = struct.unpack_from("<II", mem, 0x2C)
    first_difat, num_difat = struct.unpack_from("<II", mem, 0x44)
    difat = list(struct.unpack_from("<109I", mem, 0x4C))
    sector, difat_sectors = first_difat, []
    for _ in range(num_difat):
        difat_sectors.append(sector)
        entries = struct.unpack_from("<128I", mem, 512 * (sector + 1))
        difat.extend(entries[:127])
        sector = entries[127]
    if sector != ENDOFCHAIN:
        problems.append("DIFAT chain does not end with ENDOFCHAIN")
    fat_sectors = difat[:num_fat]
    if any(e != FREESECT for e in difat[num_fat:]):
        problems.append("unused DIFAT entries are not FREESECT")
    fat = []
    for s in fat_sectors:
        fat.extend(struct.unpack_from("<128I", mem, 512 * (s + 1)))
    if len(fat) < sectors:
        problems.append("FAT does not cover every sector")
    for s in fat_sectors:
        if fat[s] != FATSECT:
            problems.append("FAT sector %d not marked FATSECT" % s)
    for s in difat_sectors:
        if fat[s] != DIFSECT:
            problems.append("DIFAT sector %d not marked DIFSECT" % s)
    if any(e != FREESECT for e in fat[sectors:]):
        problems.append("sectors past the end of the file are in use")
    if any(e == FREESECT for e in fat[:sectors]):
        problems.append("free sectors inside the file")
    sector, seen = first_dir, 0
    while sector != ENDOFCHAIN and seen <= sectors:
        sector, seen = fat[sector], seen + 1
    if sector != ENDOFCHAIN:
        problems.append("directory chain does not end")
    return problems


def read_stream(path, name):
    log = io.StringIO()
    with open(path, "rb") as f:
        mem = f.read()
    doc = compdoc.CompDoc(mem, logfile=log)
    data = doc.get_named_stream(name)
    if data is None:
        return {"found": False, "warnings": log.getvalue()}
    return {"found": True, "size": len(data), "sha256": hashlib.sha256(data).hexdigest(),
            "warnings": log.getvalue() + "".join(p + "\n" for p in allocation_problems(mem))}


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "workbook":
        result = read_workbook(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "stream":
        result = read_stream(sys.argv[2], sys.argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    # ASCII-only output: the reading side need not guess an encoding.
    sys.stdout.write(json.dumps(result, ensure_ascii=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
