"""Text files of COPY TO ... SDF / DELIMITED read by Python (the csv module
and fixed-width slicing), and text files written by Python appended with
APPEND FROM.

  copy_text.py KORC KORRUN DIR
"""
import csv
import os
import shutil
import struct
import subprocess
import sys

ROWS = [("Meyer, Ann", 42, "19960105", True), ("Lee", -7, "20201231", False), ("", 0, "20000229", True)]


def table(path, fields, rows):
    record_length = 1 + sum(w for _, _, w, _ in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = struct.pack("<BBBBIHH20x", 3, 126, 1, 1, len(rows), header_length, record_length)
    for name, kind, width, dec in fields:
        out += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([width, dec]) + b"\0" * 14
    out += b"\r"
    for r in rows:
        out += b" " + b"".join(r)
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def main():
    korc, korrun, d = sys.argv[1:4]
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    fields = [("NAME", "C", 12, 0), ("QTY", "N", 4, 0), ("BORN", "D", 8, 0), ("OK", "L", 1, 0)]
    table(os.path.join(d, "T.DBF"), fields,
          [(n.encode().ljust(12), b"%4d" % q, b.encode(), b"T" if ok else b"F") for n, q, b, ok in ROWS])
    table(os.path.join(d, "S.DBF"), [("NAME", "C", 6, 0), ("QTY", "N", 6, 2)], [])
    # Written by Python: a quoted comma, a single-quoted item holding a double
    # quote, a blank line, a name longer than the field, a number with too
    # many decimals, a line with one item, a last line without its line end
    # and a 0x1A after it.
    with open(os.path.join(d, "IN.TXT"), "wb") as f:
        f.write(b'"Ba, Ko",1.5\r\n\'O"N\',2\r\n\r\nLongername,123.456\r\nsolo\r\nEnd,-4\x1aIgnored,9\r\n')
    # Fixed width with line feeds only: they are dropped and a line ends at a
    # carriage return, so this is one line, whose first 12 characters fill
    # the record.
    with open(os.path.join(d, "FIX.TXT"), "wb") as f:
        f.write(b"Abc     1.25\nDefghijk  99.999\n\nXy")
    prg = ("USE t\nCOPY TO c DELIMITED\nCOPY TO s SDF\nUSE s\nAPPEND FROM in DELIMITED\n"
           "APPEND FROM fix SDF\nCOPY TO back DELIMITED\n")
    with open(os.path.join(d, "main.prg"), "w") as f:
        f.write(prg)
    subprocess.run([korc, "main.prg"], cwd=d, check=True)
    subprocess.run([korrun, "--headless", "main.kvp"], cwd=d, check=True,
                   env=dict(os.environ, KOR_FIXED_TIME="2026-12-24 10:00:00"))

    def us_date(s):  # the default date format, mm/dd/yy
        return "%s/%s/%s" % (s[4:6], s[6:8], s[2:4])

    with open(os.path.join(d, "C.TXT"), newline="") as f:
        got = list(csv.reader(f))
    want = [[n, str(q), us_date(b), "Y" if ok else "N"] for n, q, b, ok in ROWS]
    if got != want:
        fail("DELIMITED read by csv: %r, expected %r" % (got, want))
    with open(os.path.join(d, "S.TXT"), "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    if lines[-1] != b"" or len(lines) != len(ROWS) + 1:
        fail("SDF lines: %r" % data)
    for line, (n, q, b, ok) in zip(lines, ROWS):
        line = line.decode()
        if len(line) != 25:
            fail("SDF line width %d: %r" % (len(line), line))
        cut = (line[0:12].rstrip(), int(line[12:16]), line[16:24], line[24])
        if cut != (n, q, us_date(b), "Y" if ok else "N"):
            fail("SDF line %r" % line)
    # The appended records, written back as DELIMITED: a quote inside a
    # text is written as it is (the format has no escape), so that line is
    # compared as bytes and the others are read by csv.  A blank line and a
    # line with one item leave the number blank.
    with open(os.path.join(d, "BACK.TXT"), "rb") as f:
        raw = f.read().split(b"\r\n")
    if raw[1] != b'"O"N",2.00':
        fail("the quote inside a text: %r" % raw[1])
    del raw[1]
    back = list(csv.reader([line.decode() for line in raw if line]))
    want = [["Ba, Ko", "1.50"], ["", ""], ["Longer", "123.46"], ["solo", ""], ["End", "-4.00"], ["Abc", "1.25"]]
    if back != want:
        fail("appended records %r, expected %r" % (back, want))
    print("ok")


main()
