#!/usr/bin/env python3
"""Writes report (.FRM) and label (.LBL) layout files from the published
layout of the classic report and label designers, independently of korc:

.FRM, 1990 bytes, little-endian words: 0 signature 2; 2 end of the used
pool; 4 fifty-five text lengths (each counting the text's NUL); 114
fifty-five offsets into the pool; 224 the 1440-byte pool; 1664 twenty-five
12-byte column slots (slot 0 unused, column k in slot k: width, 3 unused
bytes, 'Y'/'N' totalled, decimals, contents text number, heading text
number); 1964 the parameter block (page heading, group, subgroup, group
heading, subgroup heading text numbers, page width, lines per page, left
and right margin, number of columns, then the bytes double spacing,
summary, new page after group, options: 1 eject before, 2 eject after);
1988 signature 2.  0xFFFF is no text.

.LBL, 1034 bytes: 0 signature 2; 1 sixty bytes of remarks; 61 lines per
label, width, left margin, lines between, spaces between, labels across
(words); 73 sixteen 60-byte lines; 1033 signature 2.

usage: write_forms.py DIR   writes the cases of the test suite into DIR
"""
import os
import struct
import sys

NONE = 0xFFFF


def frm(page_heading=None, columns=(), group=None, subgroup=None, group_heading=None,
        subgroup_heading=None, width=80, lines=58, left=8, right=0, double=False,
        summary=False, group_eject=False, options=0, column_count=None):
    texts = []

    def text(s):
        if s is None:
            return NONE
        texts.append(s.encode("latin-1") + b"\0")
        return len(texts) - 1

    slots = [b"\0" * 12]
    for c in columns:
        contents = text(c["contents"])
        heading = text(c.get("heading"))
        slots.append(struct.pack("<H3scHHH", c["width"], b"\0\0\0",
                                 b"Y" if c.get("total") else b"N",
                                 c.get("decimals", 0), contents, heading))
    params = [text(page_heading), text(group), text(subgroup), text(group_heading),
              text(subgroup_heading)]
    lengths, offsets, pool = [], [], b""
    for t in texts:
        offsets.append(len(pool))
        lengths.append(len(t))
        pool += t
    assert len(texts) <= 55 and len(pool) <= 1440
    lengths += [0] * (55 - len(lengths))
    offsets += [0] * (55 - len(offsets))
    slots += [b"\0" * 12] * (25 - len(slots))
    ncols = len(columns) if column_count is None else column_count
    block = struct.pack("<5H5Hcccc", *params, width, lines, left, right, ncols,
                        b"Y" if double else b"N", b"Y" if summary else b"N",
                        b"Y" if group_eject else b"N", bytes([options]))
    data = (struct.pack("<HH", 2, len(pool)) + struct.pack("<55H", *lengths) +
            struct.pack("<55H", *offsets) + pool.ljust(1440, b"\0") + b"".join(slots) + block +
            struct.pack("<H", 2))
    assert len(data) == 1990, len(data)
    return data


def lbl(lines, remarks="", height=None, width=35, left=0, between=1, spaces=0, across=1):
    height = len(lines) if height is None else height
    body = b"".join(s.encode("latin-1").ljust(60, b" ") for s in lines)
    body = body.ljust(16 * 60, b" ")
    data = (b"\x02" + remarks.encode("latin-1").ljust(60, b" ") +
            struct.pack("<6H", height, width, left, between, spaces, across) + body + b"\x02")
    assert len(data) == 1034, len(data)
    return data


def patched(data, at, value):
    """data with the word at byte `at` replaced by value."""
    return data[:at] + struct.pack("<H", value) + data[at + 2:]


ONE = frm(columns=[{"contents": "NAME", "width": 5}])

CASES = {
    # A report with every part: two heading lines, a group and a subgroup
    # with headings, three columns (one totalled, headings of one and two
    # lines), every option on.
    "sales.frm": frm(page_heading="Sales by region;Second quarter   ",
                     columns=[{"contents": "NAME", "width": 20, "heading": "Customer;name"},
                              {"contents": "AMOUNT", "width": 10, "decimals": 2, "total": True,
                               "heading": "Amount"},
                              {"contents": "UPPER(CITY)", "width": 12}],
                     group="REGION", group_heading="Region", subgroup="TRIM(CITY)",
                     width=80, lines=58, left=8, right=2, double=True, summary=True,
                     group_eject=True, options=3),
    # The least a report needs: one column, no headings, no options.
    "Plain.FRM": frm(columns=[{"contents": "'x'", "width": 5}], width=40, lines=20, left=0),
    "ADDR.LBL": lbl(["NAME", "UPPER(CITY)", "", "'Dear ' + NAME"], remarks="three across",
                    width=35, left=2, between=1, spaces=3, across=3),
    # A page heading of five lines keeps four; an empty heading line in the
    # middle of a column's heading stays a line.
    "heads.frm": frm(page_heading="1;2;3;4;5", columns=[{"contents": "N", "width": 3, "heading": "A;;B  "}],
                     width=30, lines=10, left=0),
    # Faults.
    "short.frm": frm(columns=[{"contents": "NAME", "width": 5}])[:1000],
    "nosig.frm": b"\x03\x00" + frm(columns=[{"contents": "NAME", "width": 5}])[2:],
    "wide.frm": frm(columns=[{"contents": "NAME", "width": 5}] * 24, column_count=25),
    "badcol.frm": frm(columns=[{"contents": "NAME", "width": 5},
                               {"contents": "AMOUNT *", "width": 5}]),
    "badgroup.frm": frm(columns=[{"contents": "NAME", "width": 5}], group="UPPER(REGION"),
    # Text 0 (the column's expression) placed at the last byte of the pool.
    "farpool.frm": patched(ONE, 114, 1439),
    # The column names text 60; the page heading text 55.
    "badtext.frm": patched(ONE, 1664 + 12 + 8, 60),
    "badhead.frm": patched(ONE, 1964, 55),
    # A column of width 0; a page 300 wide.
    "nowidth.frm": patched(ONE, 1664 + 12, 0),
    "bigpage.frm": patched(ONE, 1964 + 10, 300),
    "badline.lbl": lbl(["NAME", "TRIM(CITY", "STATE"]),
    "tall.lbl": lbl(["NAME"], height=17),
    "short.lbl": lbl(["NAME"])[:1033],
    "noacross.lbl": lbl(["NAME"], across=0),
}

if __name__ == "__main__":
    out = sys.argv[1]
    for name, data in CASES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
