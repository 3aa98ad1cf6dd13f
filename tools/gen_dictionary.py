#!/usr/bin/python3
"""Generates dicom/objects/uDDEInfoTableData.cpp, the data dictionary table,
and dicom/objects/uTags.h, a named constant for each of its tags.

The rows come from the machine-readable registries that Debian installs:
pydicom's dictionary (names, VR, VM, retired flag) and DCMTK's dicom.dic
(used as a cross-check of the VRs). Both describe a registry much newer than
the one our table follows (the 2004 edition), so this script cuts them back:

  * only the 50 groups of the table are kept;
  * value representations introduced after 2004 (UC, UR, UV, SV, OV, OD, OL)
    mark elements that cannot be older, and go;
  * the "(Trial)" elements of structured reporting and blank retired slots go;
  * each group then loses the elements its later supplements added, and the
    retired ACR-NEMA elements the 2004 registry did not list (LATER_ADDITIONS
    and UNLISTED_RETIRED below, group by group).

Then the table's own conventions are applied: one VR per row, "UN" for the
retired elements the 2004 registry listed without a VR, "no" for the items and
delimiters of group FFFE, the repeating groups folded to 5000 and 6000, the
(0020,31xx) range entered once, a group length row per group, the retired flag
of the 2004 registry, and Windows-1252 names.

It prints, per group, the expected and obtained row counts, and writes the
C++ file with every name as an escaped byte string. The constants of
uTags.h are named by the registry's keywords (tags::PixelData,
tags::TransferSyntaxUID); the group length rows the table adds, which the
registry has no keyword for, get none.

Usage: /usr/bin/python3 tools/gen_dictionary.py [output.cpp [tags.h]]
"""

import os
import re
import sys

from pydicom._dicom_dict import DicomDictionary, RepeatersDictionary

DCMTK_DICT = "/usr/share/libdcmtk17/dicom.dic"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "dicom", "objects", "uDDEInfoTableData.cpp")
DEFAULT_TAGS_OUTPUT = os.path.join(HERE, "..", "dicom", "objects", "uTags.h")

# The groups of the table, in order, with the number of rows each must have.
GROUPS = [
    (0x0000, 24), (0x0002, 10), (0x0004, 20), (0x0008, 143), (0x0010, 35), (0x0012, 11),
    (0x0018, 525), (0x0020, 78), (0x0022, 32), (0x0028, 96), (0x0032, 27), (0x0038, 22),
    (0x003A, 29), (0x0040, 187), (0x0050, 9), (0x0054, 80), (0x0060, 8), (0x0070, 53),
    (0x0088, 8), (0x0100, 5), (0x0400, 16), (0x2000, 22), (0x2010, 27), (0x2020, 12),
    (0x2030, 3), (0x2040, 13), (0x2050, 4), (0x2100, 11), (0x2110, 5), (0x2120, 4),
    (0x2130, 10), (0x3002, 23), (0x3004, 24), (0x3006, 47), (0x3008, 78), (0x300A, 233),
    (0x300C, 26), (0x300E, 5), (0x4000, 2), (0x4008, 28), (0x4FFE, 2), (0x5000, 27),
    (0x5200, 3), (0x5400, 8), (0x5600, 3), (0x6000, 31), (0x7FE0, 2), (0xFFFA, 2),
    (0xFFFC, 2), (0xFFFE, 3),
]
EXPECTED_TOTAL = 2078
EXPECTED_RETIRED = 96

# Groups without a group length row: the command group and the file meta group
# have their own (0000,0000) and (0002,0000); 4000 holds only two retired
# elements; FFFE holds only items and delimiters.
NO_GROUP_LENGTH = {0x0000, 0x0002, 0x4000, 0xFFFE}

NEWER_VRS = {"UC", "UR", "UV", "SV", "OV", "OD", "OL"}

# Retired elements the 2004 registry listed with no VR and no multiplicity.
NO_VR = """
00080001 00080010 00080040 00080041 00081000 00084000 00101050 00181240 00184000
00185030 00185040 00200030 00200035 00200050 00200070 00200080 00201001 00201020
00203100 00203401 00203402 00203403 00203404 00203405 00203406 00205000 00205002
00280005 00280040 00280050 00280060 00280104 00280105 00280200 00281080 00281100
00281200 00284000 40000010 40004000 60000060 60000110 60000200 60004000
"""
# (0008,1000) "Network ID" is the one element of NO_VR that was not retired.
NO_VR_CURRENT = {0x00081000}

# Elements the 2004 registry marked retired while still giving a VR. Together
# with NO_VR and the curve group (retired as a whole in 2004) they are the 96
# retired rows. Many elements retired since 2004 were current then.
RETIRED_WITH_VR = """
00080042 00082110 00082200 00082204 00082208
00180030 00180032 00180033 00180037 00180039 00181141 00181146
00200014 00200015 00200016 00200017 00200018
60000012 60000052 60001100 60001101 60001102 60001103 60001200 60001201 60001202 60001203
"""
RETIRED_GROUPS = {0x5000}

# Where the registry offers a choice of VR, the row holds one of them.
VR_CHOICE = {
    0x7FE00010: "OW", 0x5000200C: "OW", 0x50003000: "OW",
    0x60003000: "OB", 0x54000110: "OB", 0x54000112: "OB", 0x5400100A: "OB", 0x54001010: "OB",
}
DEFAULT_CHOICE = "US"  # the "US or SS" and "US or OW" elements

# Names whose wording in the table differs from the registry's.
NAME_OVERRIDES = {
    0x00000000: "Group Length",
    0x00020000: "Group Length",
    0x00203100: "Source Image Ids",
    0x60000000: "Group Lendth",
    0x60001200: "Overlays- Gray",
    0x60001203: "Overlays- Blue",
    # The two dose points of a plan, named by what they are.
    0x300A0082: "Beam Dose Point",
    0x300A00A2: "Brachy Application Setup Dose Point",
}
# Constant names that follow the table's names above rather than the registry's keywords.
KEYWORD_OVERRIDES = {
    0x300A0082: "BeamDosePoint",
    0x300A00A2: "BrachyApplicationSetupDosePoint",
}

# Windows-1252 bytes for the registry's typography.
APOSTROPHE = "\x92"
EN_DASH = "\x96"
MICRO = "\xb5"
# The registry wrote these with the micro sign where pydicom has a "u".
MICRO_NAMES = {0x00181153, 0x00188150, 0x00188151}
# The registry's en dash between words, which pydicom writes as " - ".
EN_DASH_TAGS = {0x60001100, 0x60001101, 0x60001102, 0x60001103, 0x60001201, 0x60001202}


def _elements(text):
    """Parses 'EEEE EEEE-EEEE ...' into a set of element numbers."""
    elements = set()
    for token in text.split():
        if "-" in token:
            low, high = (int(x, 16) for x in token.split("-"))
            elements.update(range(low, high + 1))
        else:
            elements.add(int(token, 16))
    return elements


# Elements added to each group after 2004, by the supplements that brought
# them (enhanced XA and X-ray 3D, PET enhanced, OCT and ophthalmic
# measurements, ion therapy, Unified Procedure Step, HL7 and CDA references,
# specimens, colour presentation states, person identification and others).
LATER_ADDITIONS = {
    0x0002: "0017-0038",
    0x0008: """0006 0015 001B 0051 0053 0063 0101 0108 0109 010A 0117 0118 0121-0124
               0220-0222 0300-0310 009C 009D 103F 1041 114B 1156 1161-1167 1196 119A 1250
               2133-2135 3002 3010-3012 9410 9458-9460""",
    0x0010: """0022 0024 0026-0028 0033-0035 0200-0229 1002 1021-1024 1100 2155 2201-2299
               9431""",
    0x0012: "0052 0053 0062-00FF",
    0x0018: """0013 113A 1009-100B 1202 1203 1271 1272 1320 1411-1413 1495 11A3-11C1 1624
               1630-1638 2041-2046 5011 6039 603B 603D 603F 6041 6043 6060 6070 702A 702B
               9069 9250-9260 9295-9298 9346-FFFF""",
    0x0020: "0242 9170-9172 9241 9245-9257 9301-9313 9421 9450 9453 9518 9529 9536",
    0x0022: "001E 0028-FFFF",
    0x0028: "0003 0014 0121-0125 0302-0304 1056 1104 1204 1224 1230-1232 1352 135A 1401-1410 2000 2002 7000-7FFF 9411-9537",
    0x0032: "1034 1065-1067",
    0x0038: "0014 0060-0064 0100-0102 0502",
    0x003A: "0230-0248 0310-0316",
    0x0040: """0026 0027 0031-003A 0261 0441 0512-0520 0554 0560-0620 0710-074A 1012 1104
               2011 4018 4019 4040 4041 4052 4070-4074 8303 9092 9094 9098 9213 9214 9220
               A033 A078 A07A A07C A080 A082 A084 A161-A163 A390 A801-A808 E001-E031""",
    0x0050: "0012 0013 0015 001A-001E 0021",
    0x0054: "0501 1006",
    0x0070: "0087 0207-0295 0306 030B 031B 031F 0401-0405 1101-FFFF",
    0x0400: "0315 0401-0404 0551 0552 0561-0565 0600",
    0x3002: "0050-0052",
    0x3004: "0014",
    0x3006: "0018 0037 004A 00B6-00B9 00C9-00CB",
    0x3008: "0021 0041 0045-0048 0067 0068 006A 00D1 00F0-00F6 0105 0171-0173 0230",
    0x300A: """0015 004B 004F 0050 0088-0094 00C5 00C7 00D7 00D9 00DB 00DE 00EE 00EF 00F3
               00F7 0131-0133 0140-0155 0184 0199 019A 021B 021C 0229 022B 0271-0274 02A1
               02E0-02EB 0300-FFFF""",
    0x300C: "00F2-00F6 0100-FFFF",
    0x7FE0: "0001-0009",
}

# Retired ACR-NEMA elements that the 2004 registry did not list at all.
UNLISTED_RETIRED = {
    0x0000: "0001-FFFF",  # every retired command element
    0x0020: "00AA 1000 1003-1005 1070",
    0x0028: """0012 005F 0061-0094 0400-0404 0700-0740 1111-1113 1211-1214""",
    0x0070: "0040",
    0x6000: "0061-0069 0800-0804",
    0x7FE0: "0020-0040",
}


def tag_set(text):
    return {int(x, 16) for x in text.split()}


def parse_vm(vm):
    """'1' -> (1, 1); '1-n' -> (1, 0); '2-2n' -> (2, 0); '1-3' -> (1, 3)."""
    vm = vm.split()[0] if vm else "1"
    if "-" not in vm:
        return (int(vm), int(vm)) if vm.isdigit() else (1, 0)
    low, high = vm.split("-", 1)
    return int(low), (int(high) if high.isdigit() else 0)


def repeater_rows():
    """The 50xx and 60xx repeaters as group 5000 and 6000 rows."""
    rows = {}
    for mask, entry in RepeatersDictionary.items():
        if mask.startswith("50xx") or mask.startswith("60xx"):
            tag = int(mask[:2] + "00" + mask[4:], 16)
            rows[tag] = entry
    return rows


def registry_rows():
    rows = dict(DicomDictionary)
    rows.update(repeater_rows())
    source_ids = RepeatersDictionary["002031xx"]
    rows[0x00203100] = source_ids
    return rows


def wanted(tag, entry):
    group, element = tag >> 16, tag & 0xFFFF
    vr, _, name, retired, _ = entry
    if tag in NO_VR_TAGS:
        return True
    if vr in NEWER_VRS or "(Trial)" in name or name in ("", "Retired-blank"):
        return False
    if element in LATER.get(group, set()):
        return False
    if retired and element in UNLISTED.get(group, set()):
        return False
    return True


def row_vr(tag, vr):
    if tag in NO_VR_TAGS:
        return "UN"
    if tag >> 16 == 0xFFFE:
        return "no"
    if " or " in vr:
        return VR_CHOICE.get(tag, DEFAULT_CHOICE)
    return vr


def row_name(tag, name):
    if tag in NAME_OVERRIDES:
        return NAME_OVERRIDES[tag]
    name = name.replace("'", APOSTROPHE)
    if tag in EN_DASH_TAGS:
        name = name.replace(" - ", " " + EN_DASH + " ")
    if tag in MICRO_NAMES:
        name = re.sub(r"\bu(?=[A-Za-z]+$)", MICRO, name)
    return name


def is_retired(tag):
    if tag in NO_VR_TAGS:
        return tag not in NO_VR_CURRENT
    return tag in RETIRED_TAGS or (tag >> 16) in RETIRED_GROUPS and tag & 0xFFFF != 0


def build_rows():
    registry = registry_rows()
    rows = []
    for group, _ in GROUPS:
        tags = sorted(t for t in registry if t >> 16 == group and wanted(t, registry[t]))
        if group not in NO_GROUP_LENGTH and (group << 16) not in tags:
            rows.append((group << 16, "UL", (1, 1), NAME_OVERRIDES.get(group << 16, "Group Length")))
        for tag in tags:
            vr, vm, name = registry[tag][:3]
            rows.append((tag, row_vr(tag, vr), parse_vm(vm), row_name(tag, name)))
    rows.sort(key=lambda r: r[0])
    return rows


def dcmtk_vrs():
    """VRs of DCMTK's dictionary, for single tags only."""
    vrs = {}
    if not os.path.exists(DCMTK_DICT):
        return vrs
    with open(DCMTK_DICT, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"\(([0-9A-Fa-f]{4}),([0-9A-Fa-f]{4})\)\t(\S+)", line)
            if m:
                vrs[int(m.group(1) + m.group(2), 16)] = m.group(3)
    return vrs


def c_string(text):
    """A C++ literal of the text's Windows-1252 bytes, escapes kept unambiguous."""
    out = []
    previous_hex = False
    for ch in text:
        code = ord(ch)
        if code > 0x7E or code < 0x20:
            out.append("\\x%02X" % code)
            previous_hex = True
            continue
        if previous_hex and ch in "0123456789abcdefABCDEF":
            out.append('" "')  # \x swallows every hex digit that follows it
        previous_hex = False
        out.append("\\" + ch if ch in '"\\' else ch)
    return '"' + "".join(out) + '"'


def report(rows):
    counts = {}
    for tag, *_ in rows:
        counts[tag >> 16] = counts.get(tag >> 16, 0) + 1
    print("group  expected  obtained")
    for group, expected in GROUPS:
        got = counts.get(group, 0)
        mark = "" if got == expected else "   <-- %+d" % (got - expected)
        print("%04X   %8d  %8d%s" % (group, expected, got, mark))
    retired = sum(1 for r in rows if is_retired(r[0]))
    print("total  %8d  %8d" % (EXPECTED_TOTAL, len(rows)))
    print("retired %7d  %8d" % (EXPECTED_RETIRED, retired))
    dcmtk = dcmtk_vrs()
    differ = [r for r in rows if r[0] in dcmtk and r[1] not in ("UN", "no")
              and r[1] not in dcmtk[r[0]] and dcmtk[r[0]] not in ("xs", "ox", "lt", "px", "up")]
    print("rows whose VR differs from DCMTK's: %d %s" % (
        len(differ), " ".join("(%04X,%04X)" % (r[0] >> 16, r[0] & 0xFFFF) for r in differ)))


def emit(rows, path):
    lines = [
        "// Generated by tools/gen_dictionary.py; do not edit by hand.",
        "// Names are Windows-1252 bytes.",
        '#include "dicom/objects/uDDEInfoTable.h"',
        "",
        "namespace NUV_dicom {",
        "",
        "const DDE_ENTRY kDDETable[] = {",
    ]
    for tag, vr, (low, high), name in rows:
        vm = (1 << 16 if is_retired(tag) else 0) | (low << 8) | high
        lines.append("    {0x%04X, 0x%04X, {\"%s\", 0x%06X, %s}}," % (
            tag >> 16, tag & 0xFFFF, vr, vm, c_string(name)))
    lines += [
        '    {0xFFFF, 0xFFFF, {"", 0, "error"}},',
        "};",
        "",
        "const int kDDETableRows = static_cast<int>(sizeof(kDDETable) / sizeof(kDDETable[0])) - 1;",
        "",
        "}  // namespace NUV_dicom",
        "",
    ]
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))


def emit_tags(rows, path):
    registry = registry_rows()
    lines = [
        "#pragma once",
        "// Generated by tools/gen_dictionary.py; do not edit by hand.",
        "// A named constant for every tag of the data dictionary table, named by",
        "// its keyword: tags::PixelData, tags::TransferSyntaxUID. Repeating groups",
        "// are named at their first group (5000, 6000), as in the table.",
        '#include "dicom/objects/uTag.h"',
        "",
        "namespace NUV_dicom::tags {",
        "",
    ]
    seen = {}
    for tag, *_ in rows:
        keyword = KEYWORD_OVERRIDES.get(tag) or (registry[tag][4] if tag in registry else "")
        if not keyword:
            continue
        if keyword in seen:
            raise SystemExit("keyword %s names (%08X) and (%08X)" % (keyword, seen[keyword], tag))
        seen[keyword] = tag
        lines.append("inline constexpr TDicomTag %s{0x%04X, 0x%04X};" % (keyword, tag >> 16, tag & 0xFFFF))
    lines += ["", "}  // namespace NUV_dicom::tags", ""]
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))
    return len(seen)


NO_VR_TAGS = tag_set(NO_VR)
RETIRED_TAGS = tag_set(RETIRED_WITH_VR)
LATER = {g: _elements(s) for g, s in LATER_ADDITIONS.items()}
UNLISTED = {g: _elements(s) for g, s in UNLISTED_RETIRED.items()}


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    tags_output = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_TAGS_OUTPUT
    rows = build_rows()
    report(rows)
    emit(rows, output)
    print("wrote %s" % os.path.normpath(output))
    named = emit_tags(rows, tags_output)
    print("wrote %s (%d named tags)" % (os.path.normpath(tags_output), named))


if __name__ == "__main__":
    main()
