#!/usr/bin/env python3
"""Writes BENCHREP.FRM, the report layout of report_file.prg, with the
independent layout writer of the interchange tests.

usage: make_form.py DIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "interop"))
import write_forms  # noqa: E402

layout = write_forms.frm(page_heading="Bench records",
                         columns=[{"contents": "ID", "width": 8, "heading": "Id"},
                                  {"contents": "NAME", "width": 30, "heading": "Name"},
                                  {"contents": "AMOUNT", "width": 12, "decimals": 2, "total": True,
                                   "heading": "Amount"}])
with open(os.path.join(sys.argv[1], "BENCHREP.FRM"), "wb") as f:
    f.write(layout)
