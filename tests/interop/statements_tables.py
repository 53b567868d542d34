"""Tables written by the work-area statements of a program, checked by
python3-dbfread, and a run killed (SIGKILL) in the middle of its appends.

  statements_tables.py interchange KORC KORRUN DIR
      a program makes a table with CREATE FROM, appends and replaces
      records of every simple field type, deletes one; dbfread reads every
      field back with the values the program stored.
  statements_tables.py kill KORC KORRUN DIR
      a program appends records forever and leaves a marker file after every
      COMMIT; the run is killed; every committed record is intact in the
      file (dbfread) and the table opens again in our run-time system.
"""
import datetime
import glob
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

from dbfread import DBF


def structure_table(path, fields):
    """A structure-extended table (FIELD_NAME C10, FIELD_TYPE C1,
    FIELD_LEN N3, FIELD_DEC N3) holding the field list, by hand."""
    layout = [("FIELD_NAME", "C", 10), ("FIELD_TYPE", "C", 1), ("FIELD_LEN", "N", 3), ("FIELD_DEC", "N", 3)]
    record_length = 1 + 10 + 1 + 3 + 3
    header_length = 32 + 32 * len(layout) + 1
    out = struct.pack("<BBBBIHH20x", 3, 126, 1, 1, len(fields), header_length, record_length)
    for name, kind, width in layout:
        out += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
    out += b"\r"
    for name, kind, width, dec in fields:
        out += b" " + name.encode().ljust(10) + kind.encode() + b"%3d" % width + b"%3d" % dec
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def compile_program(korc, d, name, text):
    with open(os.path.join(d, name + ".prg"), "w") as f:
        f.write(text)
    subprocess.run([korc, name + ".prg"], cwd=d, check=True)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def interchange(korc, korrun, d):
    structure_table(os.path.join(d, "STRU.DBF"),
                    [("NAME", "C", 12, 0), ("QTY", "N", 8, 2), ("BORN", "D", 8, 0), ("OK", "L", 1, 0)])
    compile_program(korc, d, "main", "\n".join([
        "SET CENTURY ON",
        "CREATE goods FROM stru",
        "APPEND BLANK",
        'REPLACE name WITH "Apple", qty WITH 12.5, born WITH CTOD("03/14/2001"), ok WITH .T.',
        "APPEND BLANK",
        'REPLACE name WITH "Pear", qty WITH -3',
        "APPEND BLANK",
        'REPLACE name WITH "Plum", qty WITH 1000.25, ok WITH "y"',
        "GO 2",
        "DELETE",
        "GO TOP",
        "INSERT BLANK BEFORE",
        'REPLACE name WITH "First"',
        "USE",
        ""]))
    r = subprocess.run([korrun, "--headless", "main.kvp"], cwd=d, capture_output=True, text=True)
    if r.returncode != 0:
        fail("run: %d %s" % (r.returncode, r.stderr))
    path = [p for p in os.listdir(d) if p.upper() == "GOODS.DBF"]
    if not path:
        fail("no GOODS.DBF")
    table = DBF(os.path.join(d, path[0]), load=True, char_decode_errors="strict")
    want = [
        ("First", None, None, None, False),
        ("Apple", 12.5, datetime.date(2001, 3, 14), True, False),
        ("Pear", -3.0, None, None, True),
        ("Plum", 1000.25, None, True, False),
    ]
    got = [(r["NAME"], r["QTY"], r["BORN"], r["OK"], False) for r in table.records]
    got += []
    deleted = [r["NAME"] for r in table.deleted]
    live = [w for w in want if not w[4]]
    if [g[0] for g in got] != [w[0] for w in live]:
        fail("names %r" % (got,))
    if deleted != ["Pear"]:
        fail("deleted %r" % (deleted,))
    for g, w in zip(got, live):
        qty = g[1]
        if w[1] is None:
            if qty not in (None, 0, 0.0):
                fail("blank number %r" % (qty,))
        elif abs(qty - w[1]) > 1e-9:
            fail("qty %r for %r" % (qty, w))
        if g[2] != w[2]:
            fail("date %r for %r" % (g[2], w))
        if (g[3] is True) != (w[3] is True):
            fail("logical %r for %r" % (g[3], w))
    if [f.name for f in table.fields] != ["NAME", "QTY", "BORN", "OK"]:
        fail("fields %r" % (table.fields,))
    if [(f.type, f.length, f.decimal_count) for f in table.fields] != [("C", 12, 0), ("N", 8, 2), ("D", 8, 0), ("L", 1, 0)]:
        fail("field layout %r" % (table.fields,))
    print("ok")


def kill(korc, korrun, d):
    structure_table(os.path.join(d, "STRU.DBF"), [("N", "N", 8, 0), ("T", "C", 20, 0)])
    compile_program(korc, d, "main", "\n".join([
        "CREATE log FROM stru",
        "DO WHILE .T.",
        "  APPEND BLANK",
        '  REPLACE n WITH RECNO(), t WITH "row " + LTRIM(STR(RECNO()))',
        "  IF MOD(RECNO(), 50) = 0",
        "    COMMIT",
        '    h = FCREATE("C" + LTRIM(STR(RECNO())) + ".MRK")',
        "    x = FCLOSE(h)",
        "  ENDIF",
        "ENDDO",
        ""]))
    proc = subprocess.Popen([korrun, "--headless", "main.kvp"], cwd=d,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    committed = 0
    give_up = time.monotonic() + 120  # a run that never gets there fails
    while committed < 3000:
        if proc.poll() is not None:
            fail("the run ended by itself: %s" % proc.stderr.read())
        if time.monotonic() > give_up:
            proc.kill()
            fail("no commits seen")
        marks = [int(m.group(1)) for p in os.listdir(d) for m in [re.match(r"(?i)C(\d+)\.MRK$", p)] if m]
        committed = max(marks, default=0)
        time.sleep(0.01)
    os.kill(proc.pid, signal.SIGKILL)
    proc.wait()
    path = os.path.join(d, [p for p in os.listdir(d) if p.upper() == "LOG.DBF"][0])
    # The highest marker seen was written after its COMMIT; later ones may
    # have followed before the kill.
    marks = [int(m.group(1)) for p in os.listdir(d) for m in [re.match(r"(?i)C(\d+)\.MRK$", p)] if m]
    committed = max(marks)
    records = list(DBF(path, load=True))
    if len(records) < committed:
        fail("%d records after %d committed" % (len(records), committed))
    for i, r in enumerate(records[:committed]):
        if r["N"] != i + 1 or r["T"] != "row %d" % (i + 1):
            fail("record %d is %r" % (i + 1, r))
    compile_program(korc, d, "check", "USE log\n? LTRIM(STR(RECCOUNT())), LTRIM(STR(n))\nGO BOTTOM\n? LTRIM(STR(n))\n")
    r = subprocess.run([korrun, "--headless", "--screen", "-", "check.kvp"], cwd=d, capture_output=True, text=True)
    if r.returncode != 0:
        fail("the table does not open again: %s" % r.stderr)
    lines = [l for l in r.stdout.splitlines() if l.strip()]
    count = int(lines[0].split()[0])
    if count < committed or lines[0].split()[1] != "1" or lines[1] != str(count):
        fail("reopened: %r after %d committed" % (lines, committed))
    print("ok", committed, count)


def main():
    mode, korc, korrun, d = sys.argv[1:5]
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    {"interchange": interchange, "kill": kill}[mode](korc, korrun, d)


main()
