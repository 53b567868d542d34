#!/usr/bin/env python3
"""Runs the table programs with the built system (build/), checks what each
one printed and wrote, and measures it: wall time, user and system CPU, peak
resident set (/usr/bin/time), the system calls (strace -c -f) and, when asked,
the instruction count (callgrind).

    bench/run_tables.py [--data DIR] [--runs N] [--only a,b] [--callgrind a,b] [--no-strace]

The programs: dbf_append, dbf_scan, dbf_index, dbf_seek and dbf_sort from the
reference folder (../shared/bench, or $KOR_REFERENCE_BENCH), and copy_sdf,
append_sdf and report_file of bench/tables (COPY TO ... SDF, APPEND FROM ...
SDF and REPORT FORM ... TO FILE over the same 1,000,000 records).  DIR is
made by the reference data maker when it holds no bench.dbf.  Every program
runs with DIR as its current directory, in this order (dbf_seek uses the
index dbf_index leaves, append_sdf the text copy_sdf writes).

Checks, each worked out here from bench.dbf and not from our output:
  reference programs   the printed values against DIR/expected/<name>.out
  dbf_append           APP.DBF holds bench.dbf's records byte for byte, but
                       for the logical field: the program's assignments
                       store true as Y and false as N, where the data maker
                       wrote T and F
  dbf_sort             SRT.DBF holds bench.dbf's records in NAME order (the
                       data maker's own check)
  copy_sdf             BENCH.TXT is bench.dbf's records as SDF lines: the
                       fields side by side, the date as MM/DD/YY, the logical
                       field as Y or N, each line ended by CR LF
  append_sdf           SDFAPP.DBF holds the records of APP.DBF's form (the
                       logical field as Y or N)
  report_file          BENCHREP.TXT holds one line per record and the total
                       of AMOUNT

New files are made under their DOS names, in upper case; a name the
program gives as "app" is found under any case (as the run-time system
finds it), so the checks look names up without regard to case.

The `cat` lines read the same data with cat: bench.dbf to /dev/null, and
bench.dbf and BENCH.TXT into a new file (the copies' counterparts).
"""
import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARED = os.environ.get("KOR_REFERENCE_BENCH", os.path.join(ROOT, "..", "shared", "bench"))
OURS = os.path.join(ROOT, "bench", "tables")
BUILD = os.path.join(ROOT, "build")
ORDER = ["dbf_append", "dbf_scan", "dbf_index", "dbf_seek", "dbf_sort", "copy_sdf", "append_sdf", "report_file"]
REFERENCE = {"dbf_append", "dbf_scan", "dbf_index", "dbf_seek", "dbf_sort"}


def find_file(directory, name):
    """The entry of directory whose name equals name without regard to case."""
    for entry in os.listdir(directory):
        if entry.lower() == name.lower():
            return os.path.join(directory, entry)
    return None


def dbf_records(path):
    with open(path, "rb") as f:
        data = f.read()
    nrecs, hdrlen, reclen = struct.unpack("<IHH", data[4:12])
    return nrecs, reclen, memoryview(data)[hdrlen:hdrlen + nrecs * reclen]


def with_yn_flags(records, reclen):
    """The record area with the last byte of every record (the logical
    field) as Y/N instead of T/F."""
    out = bytearray(records)
    for at in range(reclen - 1, len(out), reclen):
        out[at] = {ord("T"): ord("Y"), ord("F"): ord("N")}.get(out[at], out[at])
    return bytes(out)


def check_yn_copy(data, name):
    path = find_file(data, name)
    if not path:
        return name + " not written"
    n_got, len_got, got = dbf_records(path)
    n_want, len_want, want = dbf_records(os.path.join(data, "bench.dbf"))
    if (n_got, len_got) != (n_want, len_want):
        return "%s has %d x %d, want %d x %d" % (name, n_got, len_got, n_want, len_want)
    if bytes(got) != with_yn_flags(want, len_want):
        return name + " differs from bench.dbf"
    return "ok (%s = bench.dbf, logical field Y/N)" % os.path.basename(path)


def check_sorted(data):
    path = find_file(data, "srt.dbf")
    if not path:
        return "srt.dbf not written"
    sys.path.insert(0, SHARED)
    import make_data
    import contextlib
    import io
    with contextlib.redirect_stdout(io.StringIO()) as msg:
        rc = make_data.check_sorted(path, os.path.join(data, "bench.dbf"))
    return "ok (%s = bench.dbf sorted on NAME)" % os.path.basename(path) if rc == 0 else msg.getvalue().strip()


def check_sdf(data):
    path = find_file(data, "bench.txt")
    if not path:
        return "bench.txt not written"
    _, reclen, recs = dbf_records(os.path.join(data, "bench.dbf"))
    recs = bytes(recs)
    with open(path, "rb") as f:
        got = f.read()
    want = bytearray()
    for at in range(0, len(recs), reclen):
        r = recs[at:at + reclen]
        due = r[51:59].decode("ascii")
        flag = b"Y" if r[59:60] in (b"T", b"t", b"Y", b"y") else b"N"
        want += r[1:51] + ("%s/%s/%s" % (due[4:6], due[6:8], due[2:4])).encode("ascii") + flag + b"\r\n"
    if got != bytes(want):
        for i in range(min(len(got), len(want))):
            if got[i] != want[i]:
                line = i // 61
                return "BENCH.TXT differs in line %d: %r, want %r" % (
                    line + 1, got[line * 61:line * 61 + 61], bytes(want[line * 61:line * 61 + 61]))
        return "BENCH.TXT has %d bytes, want %d" % (len(got), len(want))
    return "ok (BENCH.TXT = bench.dbf as SDF lines, %d bytes)" % len(got)


def check_report(data):
    path = find_file(data, "benchrep.txt")
    if not path:
        return "benchrep.txt not written"
    # The ID column shows the number with the current decimals (two), cut at
    # the column's width of 8.
    detail = re.compile(rb"^ *[\d.]+ +CUST\d{8}-[A-Z]{6} +\d+\.\d\d\s*$")
    lines = 0
    total = False
    with open(path, "rb") as f:
        for line in f:
            if detail.match(line):
                lines += 1
            elif b"499995000.00" in line:
                total = True
    if lines != 1000000 or not total:
        return "BENCHREP.TXT: %d record lines (want 1000000), total %s" % (lines, "found" if total else "missing")
    return "ok (BENCHREP.TXT: 1000000 record lines and the total)"


def check(name, out, data):
    got = out.decode("latin-1").split()
    if name in REFERENCE:
        with open(os.path.join(data, "expected", name + ".out")) as f:
            want = f.read().split()
    else:
        want = {"copy_sdf": ["copied"], "append_sdf": ["1000000"], "report_file": ["reported"]}[name]
    if name == "report_file":
        got = got[-1:]  # the report's lines go to the screen too
    if got != want:
        return "MISMATCH got %r want %r" % (got, want)
    if name == "dbf_append":
        return check_yn_copy(data, "app.dbf")
    if name == "dbf_sort":
        return check_sorted(data)
    if name == "copy_sdf":
        return check_sdf(data)
    if name == "append_sdf":
        return check_yn_copy(data, "sdfapp.dbf")
    if name == "report_file":
        return check_report(data)
    return "ok"


def compile_programs(cache):
    os.makedirs(cache, exist_ok=True)
    work = tempfile.mkdtemp(prefix="kor-tables-")
    try:
        subprocess.run([sys.executable, os.path.join(OURS, "make_form.py"), work], check=True)
        for name in ORDER:
            src = os.path.join(SHARED if name in REFERENCE else OURS, name + ".prg")
            shutil.copy(src, os.path.join(work, name + ".prg"))
            subprocess.run([os.path.join(BUILD, "korc"), os.path.join(work, name + ".prg"), "-o",
                            os.path.join(cache, name + ".kvp")], check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work)


def timed(argv, cwd, stdout=subprocess.DEVNULL):
    tfile = tempfile.mktemp(prefix="kor-time-")
    start = time.monotonic()
    proc = subprocess.run(["/usr/bin/time", "-o", tfile, "-f", "%U %S %M"] + argv, cwd=cwd,
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    with open(tfile) as f:
        user, sys_s, rss = f.read().split()[-3:]
    os.unlink(tfile)
    return {"wall": wall, "user": float(user), "sys": float(sys_s), "rss": int(rss), "rc": proc.returncode,
            "out": proc.stdout}


def syscalls(argv, cwd, shell=False):
    """strace -c -f: the total and the calls that move data."""
    out = tempfile.mktemp(prefix="kor-strace-")
    cmd = ["strace", "-c", "-f", "-o", out] + (["sh", "-c", argv] if shell else argv)
    subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    calls = {}
    total = 0
    with open(out) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                calls[parts[-1]] = int(parts[3])
            if parts and parts[-1] == "total":
                total = int(parts[2]) if len(parts) == 4 else int(parts[3])
    os.unlink(out)
    moving = ", ".join("%s %s" % ("{:,}".format(calls[k]), k)
                       for k in ("read", "pread64", "write", "pwrite64", "lseek") if calls.get(k))
    return "{:,}".format(total) + (" (" + moving + ")" if moving else "")


def instructions(argv, cwd):
    out = tempfile.mktemp(prefix="kor-cg-")
    res = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv, cwd=cwd,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if os.path.exists(out):
        os.unlink(out)
    m = re.search(r"Collected : (\d+)", res.stderr.decode("latin-1"))
    return "{:,}".format(int(m.group(1))) if m else "n/a"


def fmt(values):
    return "%.3f / %.3f / %.3f" % (min(values), statistics.median(values), max(values))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--data", default="/tmp/kor-benchdata")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only", default="")
    ap.add_argument("--callgrind", default="")
    ap.add_argument("--no-strace", action="store_true")
    args = ap.parse_args()
    data = os.path.abspath(args.data)
    if not os.path.exists(os.path.join(data, "bench.dbf")):
        subprocess.run([sys.executable, os.path.join(SHARED, "make_data.py"), data], check=True)
    cache = os.path.join(BUILD, "bench-cache", "tables")
    compile_programs(cache)
    names = [n for n in ORDER if not args.only or n in args.only.split(",")]
    grind = set(args.callgrind.split(",")) if args.callgrind else set()
    print("| program | output | wall s min / median / max | user s | sys s | peak RSS KiB | system calls |"
          + (" Ir |" if grind else ""))
    print("|---|---|---|---|---|---|---|" + ("---|" if grind else ""))
    failed = 0
    for name in names:
        argv = [os.path.join(BUILD, "korrun"), "--headless", "--screen", "-", os.path.join(cache, name + ".kvp")]
        first = timed(argv, data, stdout=subprocess.PIPE)
        verdict = check(name, first["out"], data) if first["rc"] == 0 else "exit %d" % first["rc"]
        if not verdict.startswith("ok"):
            failed += 1
        runs = [timed(argv, data) for _ in range(args.runs)]
        calls = "" if args.no_strace else syscalls(argv, data)
        row = "| %s | %s | %s | %.3f | %.3f | %d | %s |" % (
            name, verdict, fmt([r["wall"] for r in runs]), statistics.median(r["user"] for r in runs),
            statistics.median(r["sys"] for r in runs), max(r["rss"] for r in runs), calls)
        if grind:
            row += " %s |" % (instructions(argv, data) if name in grind else "")
        print(row, flush=True)
    cats = [("cat bench.dbf > /dev/null", "cat bench.dbf > /dev/null"),
            ("cat bench.dbf > a new file", "cat bench.dbf > kor-cat.out"),
            ("cat BENCH.TXT > a new file", "cat %s > kor-cat.out" % (os.path.basename(find_file(data, "bench.txt") or "bench.txt")))]
    for label, cmd in cats:
        runs = [timed(["sh", "-c", cmd], data) for _ in range(max(args.runs, 3))]
        calls = "" if args.no_strace else syscalls(cmd, data, shell=True)
        print("| `%s` | | %s | %.3f | %.3f | %d | %s |%s" % (
            label, fmt([r["wall"] for r in runs]), statistics.median(r["user"] for r in runs),
            statistics.median(r["sys"] for r in runs), max(r["rss"] for r in runs), calls,
            " |" if grind else ""), flush=True)
    if os.path.exists(os.path.join(data, "kor-cat.out")):
        os.unlink(os.path.join(data, "kor-cat.out"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
