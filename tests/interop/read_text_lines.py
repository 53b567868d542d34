#!/usr/bin/env python3
"""Reads the lines text_lines_writer wrote: DELIMITED with Python's csv
module, SDF by slicing the field widths (10, 8, 8, 1), and compares them
with the records' values.  usage: read_text_lines.py delimited|sdf FILE"""
import csv
import sys

kind, path = sys.argv[1], sys.argv[2]
if kind == "delimited":
    # Texts without their trailing blanks, numbers without leading ones.
    expected = [["Smith, J.", "42.50", "12/24/26", "Y"],
                ["O'Brien", "-3.00", "01/02/03", "N"],
                ["", "0.00", "  /  /", "N"]]
    with open(path, newline="", encoding="latin-1") as f:
        rows = list(csv.reader(f))
else:
    expected = [["Smith, J. ", "   42.50", "12/24/26", "Y"],
                ["O'Brien   ", "   -3.00", "01/02/03", "N"],
                ["          ", "    0.00", "  /  /  ", "N"]]
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    assert data.endswith("\r\n"), "the last line ends with CR LF"
    rows = []
    for line in data.split("\r\n")[:-1]:
        assert len(line) == 27, repr(line)
        rows.append([line[0:10], line[10:18], line[18:26], line[26:27]])
if rows != expected:
    print("read", rows, "expected", expected)
    sys.exit(1)
