#!/usr/bin/python3
"""Our table layer writes a table with a memo file; python3-dbfread and
python3-dbf read it back field by field.  Usage: read_our_table.py TOOL DIR"""
import datetime
import os
import shutil
import subprocess
import sys

import dbf
import dbfread

tool, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
env = dict(os.environ, KOR_FIXED_TIME="2026-12-24 10:00:00")
subprocess.run([tool, "write", work], check=True, env=env)
path = os.path.join(work, "OURS.DBF")

D = datetime.date
LONG = "0123456789" * 60
# name, qty, cnt, ok, due, notes, deleted -- as the tool stored them; None
# where a field holds blanks.
EXPECTED = [
    ("Apple", 12.5, 3, True, D(2024, 2, 29), "short note", False),
    ("Inserted", None, 7, None, None, None, False),
    ("Pear", -3.25, 0, False, None, LONG, False),
    ("Fig & Co", 1234567.89, 9999, True, D(1901, 1, 1), None, False),
    ("Gone", 1.0, 1, False, D(1999, 12, 31), "deleted note", True),
    ("Plum", 0.5, -12, True, D(2038, 1, 19), "m" * 1100, False),
    ("Blank", None, None, None, None, None, False),
]
FIELDS = ["NAME", "QTY", "CNT", "OK", "DUE", "NOTES"]
failures = []


def check(reader, n, field, got, want):
    if got != want:
        failures.append(f"{reader}: record {n} {field}: {got!r}, expected {want!r}")


# dbfread: live records in .records, deleted ones in .deleted.
table = dbfread.DBF(path, load=True)
check("dbfread", 0, "date", table.date, D(2026, 12, 24))
live = [e for e in EXPECTED if not e[6]]
gone = [e for e in EXPECTED if e[6]]
for records, expected in ((table.records, live), (table.deleted, gone)):
    check("dbfread", 0, "count", len(records), len(expected))
    for n, (rec, want) in enumerate(zip(records, expected), 1):
        check("dbfread", n, "field names", list(rec.keys()), FIELDS)
        for field, value in zip(FIELDS, want):
            check("dbfread", n, field, rec[field], value)

# python3-dbf: every record in order; it pads text and reads blank memos as "".
t = dbf.Table(path)
t.open(mode=dbf.READ_ONLY)
check("dbf", 0, "count", len(t), len(EXPECTED))
check("dbf", 0, "field names", [f.upper() for f in t.field_names], FIELDS)
check("dbf", 0, "date", t.last_update, D(2026, 12, 24))
for n, (rec, want) in enumerate(zip(t, EXPECTED), 1):
    check("dbf", n, "deleted", dbf.is_deleted(rec), want[6])
    for i, (field, value) in enumerate(zip(FIELDS, want[:6])):
        got = rec[i]
        if field == "NAME":
            value = value.ljust(12)
        if field == "NOTES" and value is None:
            value = ""
        check("dbf", n, field, got, value)
t.close()

# The bytes around the records: header length 32 + 6 * 32 + 1, records of
# 46 bytes, and no end-of-file byte after the last one.
raw = open(path, "rb").read()
check("bytes", 0, "version", raw[0], 0x83)
check("bytes", 0, "length", len(raw), 225 + 7 * 46)
check("bytes", 0, "terminator", raw[224], 0x0D)
memo = open(os.path.join(work, "OURS.DBT"), "rb").read()
next_free = int.from_bytes(memo[0:4], "little")
check("bytes", 0, "memo next free block", next_free * 512 >= len(memo) - 1, True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all fields agree")
