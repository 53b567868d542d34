#!/usr/bin/env python3
"""APPEND FROM text files with faulty and odd lines, the table read back by
python3-dbfread: every line gives one record with the values the item
rules give, no faulty line stops the append or spoils the table, and the
records that were there stay as they were.  Also DELIMITED WITH a character
read back by Python's csv module with that quote character.

  append_odd_lines.py KORC KORRUN DIR
"""
import csv
import io
import os
import shutil
import struct
import subprocess
import sys

from dbfread import DBF

FIELDS = [("NAME", "C", 6, 0), ("QTY", "N", 6, 2), ("D", "D", 8, 0), ("OK", "L", 1, 0)]
RECORD = 1 + 6 + 6 + 8 + 1
HEADER = 32 + 32 * len(FIELDS) + 1


def table(path, fields, rows):
    record_length = 1 + sum(w for _, _, w, _ in fields)
    out = struct.pack("<BBBBIHH20x", 3, 126, 12, 24, len(rows), 32 + 32 * len(fields) + 1, record_length)
    for name, kind, width, dec in fields:
        out += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([width, dec]) + b"\0" * 14
    out += b"\r" + b"".join(b" " + r for r in rows) + b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def csv_line(row):
    s = io.StringIO()
    csv.writer(s, lineterminator="\r\n").writerow(row)
    return s.getvalue().encode()


# Each line and the raw record it must give (name, qty, date, logical).
DELIMITED = [
    # A quote that never closes where it should: the item runs to the next
    # double quote, the text after it is the next item (VAL-like: 1).
    (b'"unterminated,5,"01/02/03",T', (b"unterm", b"  1.00", b"        ", b" ")),
    # Text in a numeric field is 0; a text that is no date leaves the date
    # blank; a logical item not starting with T/t/Y/y is false.
    (b'A,abc,"99/99/99",Q', (b"A     ", b"  0.00", b"        ", b"N")),
    # A line longer than the line buffer (4383 characters) is cut: its
    # second item is lost, the rest of the line gives no record of its own.
    (b"x" * 5000 + b",7", (b"xxxxxx", b"      ", b"        ", b" ")),
    # Python's csv writer doubles a quote inside a field; the first quote
    # pair ends the item, the doubled quote starts the next one ("ted"),
    # so every later item lands one field further on.
    (csv_line(['Quo"ted', "1", "01/02/03"]).rstrip(b"\r\n"), (b"Quo   ", b"  0.00", b"        ", b"N")),
    # More items than fields: the rest is dropped (a year below 100 is in
    # the 1900s).
    (b"Many,1,01/02/03,T,extra,more", (b"Many  ", b"  1.00", b"19030102", b"Y")),
    # A line of one character leaves its record blank.
    (b"Z", (b"      ", b"      ", b"        ", b" ")),
    # Single quotes hold a comma and a double quote.
    (b"'a,\"b',-2.5,12/31/99,y", (b'a,"b  ', b" -2.50", b"19991231", b"Y")),
    # NUL bytes in a line: no rule gives their values, but none may reach
    # the table (checked below) and the append goes on.
    (b"\0Z,\0,,", None),
    (b"last,3", (b"last  ", b"  3.00", b"        ", b" ")),
]

SDF = [
    (b"Abcdef  1.5001/05/96Textra", (b"Abcdef", b"  1.50", b"19960105", b"Y")),
    (b"Ab", (b"Ab    ", b"      ", b"        ", b" ")),
    # An empty line gives a blank record.
    (b"", (b"      ", b"      ", b"        ", b" ")),
    (b"Q", (b"      ", b"      ", b"        ", b" ")),
    (b"Six   xyz   13/45/99F", (b"Six   ", b"  0.00", b"        ", b"N")),
]

KEEP = b"Keep   99.0020000101T"


def main():
    korc, korrun, d = sys.argv[1:4]
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    table(os.path.join(d, "S.DBF"), FIELDS, [KEEP])
    # Lines end in CR LF, one in a bare CR; the last has no line end and is
    # followed by 0x1A and junk.
    body = b"\r\n".join(line for line, _ in DELIMITED[:-1]) + b"\r" + DELIMITED[-1][0] + b"\x1ajunk,9\r\n"
    with open(os.path.join(d, "ODD.TXT"), "wb") as f:
        f.write(body)
    with open(os.path.join(d, "ODD.SDF"), "wb") as f:
        f.write(b"\r\n".join(line for line, _ in SDF))
    table(os.path.join(d, "T.DBF"), [("NAME", "C", 9, 0), ("QTY", "N", 5, 1)],
          [b"Smith, J. 42.5", b"O'Brien   -3.0", b"           0.0"])
    prg = ("USE s\nAPPEND FROM odd DELIMITED\nAPPEND FROM odd.sdf SDF\nUSE t\n"
           "COPY TO pipe DELIMITED WITH |\nCOPY TO hash DELIMITED WITH #\n")
    with open(os.path.join(d, "main.prg"), "w") as f:
        f.write(prg)
    subprocess.run([korc, "main.prg"], cwd=d, check=True)
    subprocess.run([korrun, "--headless", "main.kvp"], cwd=d, check=True,
                   env=dict(os.environ, KOR_FIXED_TIME="2026-12-24 10:00:00"))

    want = [(b"Keep  ", b" 99.00", b"20000101", b"T")] + [r for _, r in DELIMITED] + [r for _, r in SDF]
    path = os.path.join(d, "S.DBF")
    size = os.path.getsize(path)
    if size != HEADER + len(want) * RECORD:
        fail("table of %d bytes, expected %d" % (size, HEADER + len(want) * RECORD))
    got = [tuple(r.values()) for r in DBF(path, raw=True)]
    if len(got) != len(want) or any(w is not None and g != w for g, w in zip(got, want)):
        for i, (g, w) in enumerate(zip(got, want)):
            if w is not None and g != w:
                print("record %d: %r, expected %r" % (i + 1, g, w))
        fail("%d records read, %d expected" % (len(got), len(want)))
    with open(path, "rb") as f:
        records = f.read()[HEADER:]
    if b"\0" in records:
        fail("a NUL byte in the records: %r" % records)

    # DELIMITED WITH a character: that character quotes the texts, "," still
    # separates; csv reads it with the same quote character.
    for name, quote in [("PIPE.TXT", "|"), ("HASH.TXT", "#")]:
        with open(os.path.join(d, name), newline="", encoding="latin-1") as f:
            rows = list(csv.reader(f, quotechar=quote))
        expect = [["Smith, J.", "42.5"], ["O'Brien", "-3.0"], ["", "0.0"]]
        if rows != expect:
            fail("%s read by csv: %r, expected %r" % (name, rows, expect))
    print("ok")


main()
