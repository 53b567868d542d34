"""Tables written by COPY TO and APPEND FROM, read back by python3-dbfread
and python3-dbf.

  copy_tables.py KORC KORRUN DIR

A table with a memo file written here by hand (from the published layout,
a deleted record and a memo text of two blocks among its records) and one
written by python3-dbf are copied with COPY TO (whole, with a field list
and FOR, with WHILE) and appended with APPEND FROM to a table of other
field order and widths that python3-dbf made; every result is read by the
independent readers with the values worked out here.
"""
import datetime
import os
import shutil
import struct
import subprocess
import sys

import dbf
from dbfread import DBF

LONG = "y" * 700 + "end"
SRC_ROWS = [
    # name, qty, born, ok, memo text (None: no block), deleted
    ("Ann", 12.5, "19960105", "T", "first memo", False),
    ("Bob", 3.0, "        ", "F", None, True),
    ("Cy", -4.25, "20201231", "T", LONG, False),
]


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def write_source(d):
    """SRC.DBF (version 0x83) and SRC.DBT: 512-byte blocks, block 0 the
    header with the next free block, each text ended by two 0x1A."""
    fields = [("NAME", "C", 8, 0), ("QTY", "N", 6, 2), ("BORN", "D", 8, 0), ("OK", "L", 1, 0), ("INFO", "M", 10, 0)]
    memo = bytearray(512)
    records = b""
    for name, qty, born, ok, text, deleted in SRC_ROWS:
        if text is None:
            block = b" " * 10
        else:
            number = len(memo) // 512
            block = b"%10d" % number
            body = text.encode() + b"\x1a\x1a"
            memo += body + b"\0" * (-len(body) % 512)
        records += (b"*" if deleted else b" ") + name.encode().ljust(8) + b"%6.2f" % qty + born.encode() + \
            ok.encode() + block
    struct.pack_into("<I", memo, 0, len(memo) // 512)
    record_length = 1 + sum(w for _, _, w, _ in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = struct.pack("<BBBBIHH20x", 0x83, 126, 1, 1, len(SRC_ROWS), header_length, record_length)
    for name, kind, width, dec in fields:
        out += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([width, dec]) + b"\0" * 14
    out += b"\r" + records + b"\x1a"
    with open(os.path.join(d, "SRC.DBF"), "wb") as f:
        f.write(out)
    with open(os.path.join(d, "SRC.DBT"), "wb") as f:
        f.write(bytes(memo))


def write_python_tables(d):
    t = dbf.Table(os.path.join(d, "PYSRC.DBF"), "NAME C(8); QTY N(6,2); BORN D; OK L; INFO M", dbf_type="db3")
    t.open(mode=dbf.READ_WRITE)
    t.append(("Zed", 2.5, datetime.date(2001, 2, 3), True, "memo from python\r\nline two"))
    t.append(("Yu", -1.25, None, False, ""))
    t.close()
    # Another field order, a shorter NAME, a field the sources lack.
    t = dbf.Table(os.path.join(d, "DEST.DBF"), "OK L; NAME C(2); INFO M; EXTRA N(3,0)", dbf_type="db3")
    t.open(mode=dbf.READ_WRITE)
    t.close()


def path_of(d, name):
    for p in os.listdir(d):
        if p.upper() == name:
            return os.path.join(d, p)
    fail("no " + name)


def rows(d, name):
    table = DBF(path_of(d, name), load=True, char_decode_errors="strict")
    return table, [dict(r) for r in table.records], [dict(r) for r in table.deleted]


def main():
    korc, korrun, d = sys.argv[1:4]
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    write_source(d)
    write_python_tables(d)
    prg = "\n".join([
        "USE src",
        "COPY TO whole",
        "COPY TO part FIELDS info, name FOR qty > -10 .AND. .NOT. DELETED()",
        "COPY TO tail WHILE RECNO() < 3",
        "USE dest",
        "APPEND FROM src",
        "APPEND FROM pysrc FOR ok",
        "USE pysrc",
        "COPY TO pycopy",
        ""])
    with open(os.path.join(d, "main.prg"), "w") as f:
        f.write(prg)
    subprocess.run([korc, "main.prg"], cwd=d, check=True)
    r = subprocess.run([korrun, "--headless", "main.kvp"], cwd=d, capture_output=True, text=True)
    if r.returncode != 0:
        fail("run: %d %s" % (r.returncode, r.stderr))

    ann = {"NAME": "Ann", "QTY": 12.5, "BORN": datetime.date(1996, 1, 5), "OK": True, "INFO": "first memo"}
    # dbfread gives None for a memo field without a block.
    bob = {"NAME": "Bob", "QTY": 3.0, "BORN": None, "OK": False, "INFO": None}
    cy = {"NAME": "Cy", "QTY": -4.25, "BORN": datetime.date(2020, 12, 31), "OK": True, "INFO": LONG}

    table, live, deleted = rows(d, "WHOLE.DBF")
    if [(f.name, f.type, f.length, f.decimal_count) for f in table.fields] != [
            ("NAME", "C", 8, 0), ("QTY", "N", 6, 2), ("BORN", "D", 8, 0), ("OK", "L", 1, 0), ("INFO", "M", 10, 0)]:
        fail("WHOLE fields %r" % (table.fields,))
    if live != [ann, cy] or deleted != [bob]:
        fail("WHOLE %r deleted %r" % (live, deleted))
    # The other reader agrees on the records and the memo of two blocks.
    t = dbf.Table(path_of(d, "WHOLE.DBF"))
    t.open(mode=dbf.READ_ONLY)
    got = [(r.name.strip(), dbf.is_deleted(r), r.info) for r in t]
    t.close()
    if got != [("Ann", False, "first memo"), ("Bob", True, ""), ("Cy", False, LONG)]:
        fail("WHOLE by python3-dbf %r" % (got,))

    table, live, deleted = rows(d, "PART.DBF")
    if [(f.name, f.type, f.length) for f in table.fields] != [("INFO", "M", 10), ("NAME", "C", 8)]:
        fail("PART fields %r" % (table.fields,))
    if live != [{"INFO": "first memo", "NAME": "Ann"}, {"INFO": LONG, "NAME": "Cy"}] or deleted:
        fail("PART %r %r" % (live, deleted))

    table, live, deleted = rows(d, "TAIL.DBF")
    if live != [ann] or deleted != [bob]:
        fail("TAIL %r %r" % (live, deleted))

    table, live, deleted = rows(d, "DEST.DBF")
    want = [
        {"OK": True, "NAME": "An", "INFO": "first memo", "EXTRA": None},
        {"OK": True, "NAME": "Cy", "INFO": LONG, "EXTRA": None},
        {"OK": True, "NAME": "Ze", "INFO": "memo from python\r\nline two", "EXTRA": None},
    ]
    if live != want or deleted != [{"OK": False, "NAME": "Bo", "INFO": None, "EXTRA": None}]:
        fail("DEST %r %r" % (live, deleted))

    table, live, deleted = rows(d, "PYCOPY.DBF")
    want = [
        {"NAME": "Zed", "QTY": 2.5, "BORN": datetime.date(2001, 2, 3), "OK": True,
         "INFO": "memo from python\r\nline two"},
        {"NAME": "Yu", "QTY": -1.25, "BORN": None, "OK": False, "INFO": None},
    ]
    if live != want or deleted:
        fail("PYCOPY %r %r" % (live, deleted))
    print("ok")


if __name__ == "__main__":
    main()
