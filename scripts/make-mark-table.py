#!/usr/bin/env python3
"""Writes deps/servicetext/src/mark_ranges.cpp: the code points of the combining marks
(general categories Mn, Mc and Me) as ranges, from the Unicode data of this Python.

    python3 scripts/make-mark-table.py > deps/servicetext/src/mark_ranges.cpp
"""
import unicodedata

ranges = []
first = None
for code in range(0x110001):
    mark = code <= 0x10FFFF and unicodedata.category(chr(code)) in ("Mn", "Mc", "Me")
    if mark and first is None:
        first = code
    elif not mark and first is not None:
        ranges.append((first, code - 1))
        first = None

print(f"// Made by scripts/make-mark-table.py from Unicode {unicodedata.unidata_version}: do not edit.")
print('#include "mark_ranges.h"')
print()
print('#include <iterator>')
print()
print("namespace servicetext::detail {")
print()
print("const MarkRange kMarkRanges[] = {")
for i in range(0, len(ranges), 4):
    print("    " + " ".join(f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in ranges[i:i + 4]))
print("};")
print()
print("const std::size_t kMarkRangeCount = std::size(kMarkRanges);")
print()
print("} // namespace servicetext::detail")
