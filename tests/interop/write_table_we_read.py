#!/usr/bin/python3
"""python3-dbf writes a dBASE III table with a memo file; our table layer
reads it and lists every record, which must match the values written here.
Usage: write_table_we_read.py TOOL DIR"""
import datetime
import os
import shutil
import subprocess
import sys

import dbf

tool, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
path = os.path.join(work, "PYT.DBF")

t = dbf.Table(path, "NAME C(10); QTY N(7,2); CNT N(5,0); OK L; DUE D; NOTES M", dbf_type="db3")
t.open(mode=dbf.READ_WRITE)
t.append(("Apple", 12.5, 3, True, datetime.date(2024, 2, 29), "short note"))
t.append(("Pear", -3, 0, False, None, "x" * 600))
t.append(("", None, None, None, None, ""))
t.append(("Gone", 1, 1, True, datetime.date(1999, 12, 31), "deleted note"))
t.append(("Long", 9999.99, -9999, False, datetime.date(2000, 1, 1), "y" * 1500))
dbf.delete(t[3])
t.close()

EXPECTED = [
    "1|live|NAME=[Apple     ]|QTY=12.5000|CNT=3.0000|OK=T|DUE=20240229|NOTES=10[short note]",
    "2|live|NAME=[Pear      ]|QTY=-3.0000|CNT=0.0000|OK=F|DUE=empty|NOTES=600[" + "x" * 600 + "]",
    "3|live|NAME=[          ]|QTY=0.0000|CNT=0.0000|OK=F|DUE=empty|NOTES=0[]",
    "4|deleted|NAME=[Gone      ]|QTY=1.0000|CNT=1.0000|OK=T|DUE=19991231|NOTES=12[deleted note]",
    "5|live|NAME=[Long      ]|QTY=9999.9900|CNT=-9999.0000|OK=F|DUE=20000101|NOTES=1500[" + "y" * 1500 + "]",
]
out = subprocess.run([tool, "read", path], check=True, capture_output=True, text=True).stdout.splitlines()
failures = []
if len(out) != len(EXPECTED):
    failures.append(f"{len(out)} records listed, expected {len(EXPECTED)}")
for got, want in zip(out, EXPECTED):
    if got != want:
        failures.append(f"got      {got[:200]}\nexpected {want[:200]}")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all records agree")
