#!/usr/bin/env python3
"""Report and label layouts written the way another designer program might
write them, compiled by korc and printed by korrun, the output compared
with the text worked out by hand from the layout.

The writer here shares nothing with write_forms.py: it follows the published
layout (.FRM 1990 bytes: signature, end of pool, 55 lengths, 55 offsets, the
1440-byte pool from byte 224, 25 column slots of 12 bytes from 1664, the
parameter block at 1964, signature; .LBL 1034 bytes) but fills what a reader
must ignore with other bytes than zeros:
  - the texts stand in the pool in reverse order, under text numbers that
    run down from 54, and the pool's unused bytes are 0xAA, not zeros;
  - the lengths and offsets of unused text numbers are garbage;
  - the unused bytes of the column slots, slot 0 and the slots past the
    number of columns are garbage;
  - "no" in the flag bytes is a zero byte rather than 'N';
  - label lines end with a NUL and garbage rather than blanks, the remarks
    are garbage.

  foreign_forms.py KORC KORRUN KORDUMP DIR
"""
import os
import random
import shutil
import struct
import subprocess
import sys

NONE = 0xFFFF
rng = random.Random(1234)


def garbage(n):
    return bytes(rng.randrange(1, 256) for _ in range(n))


def frm(texts, columns, params):
    """texts: {key: text}; columns: (width, totalled, decimals, contents key,
    heading key); params: dict of the parameter block, texts by key."""
    numbers, pool = {}, bytearray(b"\xaa" * 1440)
    lengths = list(struct.unpack("<55H", garbage(110)))
    offsets = list(struct.unpack("<55H", garbage(110)))
    at = 0
    for i, key in enumerate(reversed(list(texts))):
        data = texts[key].encode("latin-1") + b"\0"
        n = 54 - i
        numbers[key] = n
        pool[at:at + len(data)] = data
        lengths[n], offsets[n] = len(data), at
        at += len(data) + 3  # three bytes of 0xAA between texts
    slots = [garbage(12)]
    for width, total, decimals, contents, heading in columns:
        slots.append(struct.pack("<H", width) + garbage(3) + (b"Y" if total else b"\0") +
                     struct.pack("<HHH", decimals, numbers[contents], numbers.get(heading, NONE)))
    while len(slots) < 25:
        slots.append(garbage(12))

    def n(key):
        return numbers[params[key]] if params.get(key) else NONE

    block = struct.pack("<5H5H", n("page_heading"), n("group"), n("subgroup"), n("group_heading"),
                        n("subgroup_heading"), params["width"], params["lines"], params["left"],
                        params["right"], len(columns))
    block += bytes([params.get("double", 0), params.get("summary", 0), params.get("group_eject", 0),
                    params.get("options", 0)])
    data = struct.pack("<HH", 2, at) + struct.pack("<55H", *lengths) + struct.pack("<55H", *offsets)
    data += bytes(pool) + b"".join(slots) + block + struct.pack("<H", 2)
    assert len(data) == 1990, len(data)
    return data


def lbl(lines, height, width, left, between, spaces, across):
    body = b""
    for s in lines:
        t = s.encode("latin-1") + b"\0"
        body += t + garbage(60 - len(t))
    body += garbage(16 * 60 - len(body))
    data = b"\x02" + garbage(60) + struct.pack("<6H", height, width, left, between, spaces, across)
    data += body + b"\x02"
    assert len(data) == 1034, len(data)
    return data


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


# F1: four page heading lines, a group with its heading, a totalled column
# with a heading of two lines, double spacing, eject before and after.
F1 = frm({"ph": "Quarterly;Report  ;Third;Fourth", "name": "NAME", "hname": "Name", "amt": "AMT",
          "hamt": "Amt;EUR", "grp": "CITY", "hgrp": "City"},
         [(8, False, 0, "name", "hname"), (7, True, 2, "amt", "hamt")],
         {"page_heading": "ph", "group": "grp", "group_heading": "hgrp", "width": 40, "lines": 58,
          "left": 2, "right": 0, "double": ord("Y"), "options": 3})
# F2: columns wider than the page (gap 0), character values wrapped in a
# narrow column, a page that holds one record, no options.
F2 = frm({"name": "NAME", "hname": "Nm", "city": "CITY", "hcity": "C"},
         [(8, False, 0, "name", "hname"), (3, False, 0, "city", "hcity")],
         {"width": 10, "lines": 9, "left": 1, "right": 30})
# F3: SUMMARY in the layout, a subgroup without a heading, a page heading
# line longer than the page.
F3 = frm({"amt": "AMT", "sub": "LEFT(NAME, 1) = 'C'", "ph": "A much too long heading;Sums"},
         [(6, True, 1, "amt", None)],
         {"page_heading": "ph", "subgroup": "sub", "width": 20, "lines": 58, "left": 0, "right": 0, "summary": ord("Y")})
# F4: a new page after each group, no headings at all.
F4 = frm({"amt": "AMT", "grp": "CITY"}, [(6, True, 2, "amt", None)],
         {"group": "grp", "width": 20, "lines": 58, "left": 0, "right": 0, "group_eject": ord("Y")})
# F5: eleven totalled columns; only the first ten are totalled.
F5 = frm({"one": "1"}, [(5, True, 0, "one", None)] * 11, {"width": 80, "lines": 58, "left": 0, "right": 0})
L1 = lbl(["TRIM(NAME) + ', ' + CITY", "", "UPPER(CITY)"], height=3, width=12, left=1, between=1,
         spaces=2, across=2)

PRG = """errs = ""
ON ERROR DO caught
USE t
REPORT FORM f1 TO FILE one
GO TOP
REPORT FORM f1 HEADING "Q3" NOEJECT NEXT 2 TO FILE two
REPORT FORM f2 TO FILE wide
REPORT FORM f3 TO FILE summ
REPORT FORM f4 TO FILE groups
LABEL FORM l1 TO FILE labels
GO 2
LABEL FORM l1 WHILE CITY = "Bonn" TO FILE bonn
* A condition that fails on the third record: the pages written so far
* stay in the file, which is closed.
REPORT FORM f2 FOR LEN(SUBSTR("ab", RECNO() + 1)) >= 0 TO FILE broken
SET DECIMALS TO 1
REPORT FORM f5 TO FILE eleven
CLOSE DATABASES
REPORT FORM f2 TO FILE none
? "errors" + errs
PROCEDURE caught
errs = errs + " " + LTRIM(STR(ERRCODE()))
RETURN
"""

# TO PRINTER is refused before anything is printed.
PRINTER_PRG = """USE t
ON ERROR DO caught
REPORT FORM f1 TO PRINTER TO FILE printed
LABEL FORM l1 TO PRINTER TO FILE printed
? "end"
PROCEDURE caught
? "error", LTRIM(STR(ERRCODE()))
RETURN
"""

ROWS = [b"Ann     Bonn   10.50", b"Bob     Bonn    2.25", b"Cy      Koeln   4.00"]

HEAD1 = ["  Page No.   1", "  12/24/26", " " * 15 + "Quarterly", " " * 17 + "Report", " " * 17 + "Third",
         " " * 17 + "Fourth", "", "  Name" + " " * 19 + "Amt", " " * 25 + "EUR", "", ""]


def lines(*ls):
    return b"".join(l.encode() + b"\r\n" for l in ls)


EXPECTED = {
    # gap (40 - 2 - 0 - (9 + 8)) / 2 = 10: columns at 2 and 21.
    "ONE.TXT": b"\f" + lines(*HEAD1, "", "  **City Bonn", "  Ann" + " " * 18 + "10.50", "",
                             "  Bob" + " " * 19 + "2.25", "", "  ** SubTotal **", " " * 23 + "12.75", "",
                             "  **City Koeln", "  Cy" + " " * 20 + "4.00", "", "  ** SubTotal **",
                             " " * 24 + "4.00", "", "  *** Total ***", " " * 23 + "16.75") + b"\f",
    # HEADING centred in the page width on the first line; NOEJECT keeps
    # the eject before and drops the one after.
    "TWO.TXT": b"\f" + lines("  Page No.   1" + " " * 5 + "Q3", *HEAD1[1:], "", "  **City Bonn",
                             "  Ann" + " " * 18 + "10.50", "", "  Bob" + " " * 19 + "2.25", "",
                             "  ** SubTotal **", " " * 23 + "12.75", "", "  *** Total ***",
                             " " * 23 + "12.75"),
    # Gap 0: columns at 1 and 10; the heading block is 5 + 0 + 1 + 2 = 8
    # lines, each record takes two, so every page holds one record.
    "WIDE.TXT": b"".join(
        (b"\f" if page > 1 else b"") +
        lines(" Page No.%4d" % page, " 12/24/26", "", " Nm       C", "", "", first, second)
        for page, first, second in [(1, " Ann      Bon", " " * 10 + "n"), (2, " Bob      Bon", " " * 10 + "n"),
                                    (3, " Cy       Koe", " " * 10 + "ln")]),
    # SUMMARY: the subgroup value of every record, its subtotal, the total.
    # Each group on a page of its own; the total after the last group.
    "GROUPS.TXT": lines("Page No.   1", "12/24/26", "", "", "", "", "**Bonn", " 10.50", "  2.25",
                        "** SubTotal **", " 12.75") + b"\f" +
    lines("Page No.   2", "12/24/26", "", "", "", "", "**Koeln", "  4.00", "** SubTotal **", "  4.00", "",
          "*** Total ***", " 16.75"),
    "BROKEN.TXT": lines(" Page No.   1", " 12/24/26", "", " Nm       C", "", "", " Ann      Bon", " " * 10 + "n") +
    b"\f" + lines(" Page No.   2", " 12/24/26", "", " Nm       C", "", "", " Bob      Bon", " " * 10 + "n"),
    # Gap (80 - 11 * 6) / 11 = 1: columns at 0, 7, ..., 70; details with
    # SET DECIMALS 1, the totals in the columns' 0 decimals, ten of them.
    "ELEVEN.TXT": lines("Page No.   1", "12/24/26", "", "", "", *["".join(["  1.0  "] * 11).rstrip()] * 3, "",
                        "*** Total ***", "".join(["    3  "] * 10).rstrip()),
    # The page heading lines are cut at the page width - 1 and centred.
    "SUMM.TXT": lines("Page No.   1", "12/24/26", "A much too long hea", " " * 8 + "Sums", "", "", "", "**.F.", "* SubSubTotal *", "  12.8",
                      "**.T.", "* SubSubTotal *", "   4.0", "", "*** Total ***", "  16.8"),
    # Labels 12 wide, margin 1, two spaces after each, two across, a blank
    # line after each row; the second row holds one label.
    "LABELS.TXT": lines(" Ann, Bonn     Bob, Bonn     ", " " * 29, " BONN          BONN          ", "",
                        " Cy, Koeln     ", " " * 15, " KOELN         ", ""),
    "BONN.TXT": lines(" Bob, Bonn     ", " " * 15, " BONN          ", ""),
}

DUMP = [
    "       page 40 wide, 58 lines, margins 2 and 0, 2 columns",
    '       page heading "Quarterly"',
    '       page heading "Report"',
    '       page heading "Fourth"',
    '       group: Symbol CITY  heading "City"',
    "       options: double spacing, eject before, eject after",
    "       column 2: width 7, decimals 2, totalled: Symbol AMT",
    '         heading 2 "EUR"',
    "       page 10 wide, 9 lines, margins 1 and 30, 2 columns",
    "       column 2: width 3, decimals 0: Symbol CITY",
    "       options: summary",
    "       3 lines per label, 12 wide, margin 1, 1 lines and 2 spaces between, 2 across",
    '       line 2: PoolString ""',
    "       line 3: Symbol CITY Call 0",
]


def main():
    korc, korrun, kordump, d = sys.argv[1:5]
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    table(os.path.join(d, "T.DBF"), [("NAME", "C", 8, 0), ("CITY", "C", 6, 0), ("AMT", "N", 6, 2)], ROWS)
    for name, data in [("F1.FRM", F1), ("f2.frm", F2), ("F3.frm", F3), ("F4.FRM", F4), ("F5.FRM", F5),
                       ("L1.LBL", L1)]:
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    with open(os.path.join(d, "main.prg"), "w") as f:
        f.write(PRG)
    subprocess.run([korc, "main.prg"], cwd=d, check=True)
    dump = subprocess.run([kordump, "main.kvp"], cwd=d, check=True, capture_output=True, text=True).stdout
    for line in DUMP:
        if line not in dump.splitlines():
            fail("kordump does not list %r:\n%s" % (line, dump))
    # Layouts are looked for beside the source, whatever the current
    # directory: src/l1.Lbl is found for LABEL FORM L1, F4.FRM of the
    # current directory is not.
    os.makedirs(os.path.join(d, "src"))
    with open(os.path.join(d, "src", "l1.Lbl"), "wb") as f:
        f.write(L1)
    with open(os.path.join(d, "src", "ok.prg"), "w") as f:
        f.write("LABEL FORM L1\n")
    subprocess.run([korc, "src/ok.prg"], cwd=d, check=True)
    dump = subprocess.run([kordump, "src/ok.kvp"], cwd=d, check=True, capture_output=True, text=True).stdout
    if DUMP[-3] not in dump.splitlines():
        fail("src/ok.prg: %s" % dump)
    with open(os.path.join(d, "src", "bad.prg"), "w") as f:
        f.write("LABEL FORM L1\nREPORT FORM f4\n")
    bad = subprocess.run([korc, "src/bad.prg"], cwd=d, capture_output=True, text=True)
    if bad.returncode == 0 or "(2): Report form F4.FRM not found" not in bad.stderr:
        fail("src/bad.prg: %r" % bad.stderr)

    env = dict(os.environ, KOR_FIXED_TIME="2026-12-24 10:00:00")

    def screen_of(kvp):
        run = subprocess.run([korrun, "--headless", "--screen", "-", kvp], cwd=d, check=True,
                             capture_output=True, text=True, env=env)
        screen = [l.rstrip() for l in run.stdout.splitlines()]
        while screen and not screen[-1]:
            screen.pop()
        return screen

    # The condition that fails on the third record raises error 6 after two
    # pages; REPORT FORM without a table raises 11 and writes no file.
    screen = screen_of("main.kvp")
    if screen[-1] != "errors 6 11":
        fail("errors: %r" % screen)
    if os.path.exists(os.path.join(d, "NONE.TXT")):
        fail("REPORT FORM without a table wrote its file")
    with open(os.path.join(d, "printer.prg"), "w") as f:
        f.write(PRINTER_PRG)
    subprocess.run([korc, "printer.prg"], cwd=d, check=True)
    screen = screen_of("printer.kvp")
    if screen != ["", "error 120", "error 120", "end"]:
        fail("TO PRINTER: %r" % screen)
    if os.path.exists(os.path.join(d, "PRINTED.TXT")):
        fail("TO PRINTER wrote its TO FILE file")
    for name, want in EXPECTED.items():
        with open(os.path.join(d, name), "rb") as f:
            got = f.read()
        if got != want:
            fail("%s:\n%r\nexpected\n%r" % (name, got, want))
    print("ok")


main()
