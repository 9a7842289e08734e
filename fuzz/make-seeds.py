#!/usr/bin/env python3
"""Writes the hand-built seeds of fuzz/corpus that no program of ours
writes: tables with memo and blob files beside them (the sample data has
none), every field kind of the xBase and Paradox readers, and the stored
record lists of the demo query as raw "Data" values. The other seeds are
the build's own sample tables and query files. Run from the repository:
    fuzz/make-seeds.py
"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
MARK = b"\n#OQFUZZ:"  # see SplitFuzzBundle in FuzzSupport.h


def write(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


def bundle(main, companions):
    out = main
    for suffix, data in companions:
        out += MARK + suffix.encode() + b"\n" + data
    return out


# xBase -------------------------------------------------------------------

def dbf(version, fields, records, ldid=0x57, vfp=False):
    """fields: (name, type, width, decimals); records: lists of raw bytes."""
    length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1 + (263 if vfp else 0)
    head = struct.pack("<B3BIHH", version, 124, 1, 2, len(records), header_length, length)
    head += b"\0" * (29 - len(head)) + bytes([ldid]) + b"\0\0"
    for name, kind, width, decimals in fields:
        head += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([width, decimals]) + b"\0" * 14
    head += b"\x0d" + (b"\0" * 263 if vfp else b"")
    body = b""
    for flag, values in records:
        row = flag
        for (name, kind, width, _), value in zip(fields, values):
            row += value.ljust(width, b" " if kind in "CNFLDM" else b"\0")[:width]
        body += row
    return head + body + b"\x1a"


def be_int(value):
    return struct.pack(">I", (value ^ 0x80000000) & 0xFFFFFFFF)


def be_double(value):
    raw = struct.unpack(">Q", struct.pack(">d", value))[0]
    raw = raw ^ 0x8000000000000000 if value >= 0 else ~raw & 0xFFFFFFFFFFFFFFFF
    return struct.pack(">Q", raw)


# dBase III with a .dbt memo file (memos end at 0x1A) and a .cpg file.
fields3 = [("NAME", "C", 12, 0), ("AMOUNT", "N", 8, 2), ("COUNT", "N", 5, 0), ("BIG", "N", 12, 0),
           ("OK", "L", 1, 0), ("DAY", "D", 8, 0), ("NOTES", "M", 10, 0), ("RATE", "F", 6, 3)]
rows3 = [(b" ", [b"Caf\xe9", b"  12.50", b"  -42", b"123456789012", b"T", b"20240229", b"         1", b"1,5"]),
         (b"*", [b"deleted", b"1", b"2", b"3", b"F", b"19991231", b"", b""]),
         (b" ", [b"  lead", b"****", b"1e3", b"", b"?", b"2023-1-1", b"         2", b"nan"])]
dbt3 = b"\0" * 512 + b"first memo\x1a".ljust(512, b"\0") + b"second memo without end"
write("xbase", "dbase3-memo-cpg.dbf",
      bundle(dbf(0x83, fields3, rows3), [(".dbt", dbt3), (".cpg", b"1252\n")]))

# dBase IV: memos with an 8-byte head, block size in the .dbt header.
dbt4 = struct.pack("<I", 2) + b"\0" * 16 + struct.pack("<H", 64) + b"\0" * 42
dbt4 += b"\xff\xff\x08\x00" + struct.pack("<I", 8 + 9) + b"dbase4 me"
dbt4 = dbt4.ljust(128, b"\0")
fields4 = [("TEXT", "C", 300 % 256, 300 // 256), ("MEMO", "M", 10, 0)]
rows4 = [(b" ", [b"wide text field".ljust(300), b"         1"])]
write("xbase", "dbase4-memo.dbf", bundle(dbf(0x8B, fields4, rows4, ldid=0x03), [(".dbt", dbt4)]))

# Visual FoxPro: binary integers, currency, date-times, doubles, null
# flags, 4-byte memo pointers into a .fpt file.
fieldsv = [("ID", "I", 4, 0), ("PRICE", "Y", 8, 4), ("STAMP", "T", 8, 0), ("RATIO", "B", 8, 2),
           ("NOTE", "M", 4, 0), ("PIC", "G", 4, 0), ("_NullFlags", "0", 1, 0), ("AUTO", "+", 4, 0)]
rowsv = [(b" ", [struct.pack("<i", -7), struct.pack("<q", 123450000), struct.pack("<ii", 2460000, 3723000),
                 struct.pack("<d", 2.5), struct.pack("<I", 1), struct.pack("<I", 2), b"\0", struct.pack("<i", 1)]),
         (b" ", [struct.pack("<i", 0), struct.pack("<q", -1), struct.pack("<ii", 0, -1),
                 b"\xff" * 8, struct.pack("<I", 99), b"\0" * 4, b"\x01", struct.pack("<i", 2)])]
fpt = struct.pack(">IHH", 3, 0, 64).ljust(64, b"\0")
fpt += struct.pack(">II", 1, 10) + b"foxpro memo".ljust(56, b"\0")
fpt += struct.pack(">II", 0, 4) + b"\x89PNG".ljust(56, b"\0")
write("xbase", "vfp-fpt.dbf", bundle(dbf(0x30, fieldsv, rowsv, ldid=0x03, vfp=True), [(".fpt", fpt)]))

# dBase 7 kinds: big-endian integers and sortable doubles, time stamps.
fields7 = [("LONG", "I", 4, 0), ("AUTO", "+", 4, 0), ("DBL", "O", 8, 0), ("WHEN", "@", 8, 0),
           ("CODE", "C", 4, 0)]
rows7 = [(b" ", [be_int(12345), be_int(1), be_double(-2.75), be_double(2460000 * 86400000.0 + 5000), b"\x80\x81\xfe\xff"])]
write("xbase", "dbase7-binary.dbf", dbf(0x04, fields7, rows7, ldid=0x26))

# Paradox -----------------------------------------------------------------

PX_TYPES = {"alpha": 1, "date": 2, "short": 3, "long": 4, "currency": 5, "number": 6, "logical": 9,
            "memo": 0x0C, "blob": 0x0D, "fmtmemo": 0x0E, "ole": 0x0F, "graphic": 0x10, "time": 0x14,
            "timestamp": 0x15, "autoinc": 0x16, "bcd": 0x17, "bytes": 0x18}


def px_size(kind, declared):
    return 17 if kind == "bcd" else declared


def paradox(fields, records, version=4, header_size=0x400, codepage=1252):
    record_size = sum(px_size(k, d) for _, k, d in fields)
    block = 1024
    head = bytearray(header_size)
    struct.pack_into("<HHBBI", head, 0, record_size, header_size, 0, block // 1024, len(records))
    struct.pack_into("<H", head, 0x0E, 1)
    struct.pack_into("<h", head, 0x21, len(fields))
    head[0x39] = version
    pos = 0x78 if version >= 5 else 0x58
    if version >= 5:
        struct.pack_into("<H", head, 0x6A, codepage)
    for _, kind, declared in fields:
        head[pos] = PX_TYPES[kind]
        head[pos + 1] = declared
        pos += 2
    pos += 4 + 4 * len(fields) + (261 if version >= 12 else 79)
    for name, _, _ in fields:
        encoded = name.encode("cp1252") + b"\0"
        head[pos:pos + len(encoded)] = encoded
        pos += len(encoded)
    data = bytearray(block)
    struct.pack_into("<HHh", data, 0, 0, 0, (len(records) - 1) * record_size)
    at = 6
    for record in records:
        assert len(record) == record_size
        data[at:at + record_size] = record
        at += record_size
    return bytes(head) + bytes(data)


def px_int(value, size):
    return struct.pack(">H" if size == 2 else ">I", (value ^ (0x8000 if size == 2 else 0x80000000)) & (0xFFFF if size == 2 else 0xFFFFFFFF))


def px_bcd(text, decimals):
    negative = text.startswith("-")
    digits = text.lstrip("-").replace(".", "")
    nibbles = [0] * (32 - len(digits)) + [int(c) for c in digits]
    if negative:
        nibbles = [n ^ 0xF for n in nibbles]
    first = (0 if negative else 0x80) | decimals
    out = bytes([first, 0])  # the second byte's nibbles are not digits
    packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, 32, 2))
    return (bytes([first]) + packed)[:17]


def blob_field(leader, pointer, length, inline=b""):
    return inline.ljust(leader, b"\0")[:leader] + struct.pack("<IIH", pointer, length, 1)


pxfields = [("Name", "alpha", 8), ("Id", "long", 4), ("Qty", "short", 2), ("Price", "currency", 8),
            ("Weight", "number", 8), ("Day", "date", 4), ("At", "time", 4), ("Stamp", "timestamp", 8),
            ("Ok", "logical", 1), ("Seq", "autoinc", 4), ("Exact", "bcd", 2), ("Raw", "bytes", 3),
            ("Notes", "memo", 12), ("Pic", "graphic", 11), ("Fmt", "fmtmemo", 10), ("Ole", "ole", 10),
            ("Blob", "blob", 10)]
# The .mb file: a single-blob block (type 2) at 0x100, a block of small
# blobs (type 3) at 0x200 whose slot 0 starts 0x150 bytes in.
mb = bytearray(0x200)
big = b"a memo too long for its leader"
mb[0x100:0x109] = bytes([2]) + b"\0" * 8
mb[0x109:0x109 + len(big)] = big
small_block = bytearray(0x150 + 16)
small_block[0] = 3
small_block[12] = 0x150 // 16
small_block[0x150:0x150 + 5] = b"\x89PNG\n"
mb += small_block


def px_record(name, n, with_blobs):
    r = name.ljust(8, b"\0") + px_int(n, 4) + px_int(-n, 2) + be_double(12.5 * n) + be_double(-0.1)
    r += px_int(738000 + n, 4) + px_int(3600000 * n, 4) + be_double(738000 * 86400000.0 + 1234)
    r += bytes([0x81 if n % 2 else 0x80]) + px_int(n, 4) + px_bcd("-12.34" if n % 2 else "5.00", 2) + b"\x01\x00\xff"
    if with_blobs:
        r += blob_field(2, 0x1FF, len(big)) + blob_field(1, 0x200, 5) + blob_field(0, 0, 0)
        r += blob_field(0, 0x1FF, 3) + blob_field(0, 0x7700, 4)
    else:
        r += blob_field(2, 0, 2, b"hi") + blob_field(1, 0, 0) + blob_field(0, 0, 0) * 3
    return r


write("paradox", "every-kind-mb.db",
      bundle(paradox(pxfields, [px_record(b"Caf\xe9", 1, True), px_record(b"", 2, True)], version=12),
             [(".mb", bytes(mb))]))
write("paradox", "every-kind-v4.db", paradox(pxfields, [px_record(b"x", 3, False)], version=4))

# Stored record lists -----------------------------------------------------
# The six lists of the demo query, as its stored properties hold them:
# each value alone and all six back to back.
with open(os.path.join(HERE, "..", "demo", "OrvoQuery.oqp"), encoding="utf-8") as f:
    text = f.read()
values = []
for name, body in re.findall(r"(\w+)\.Data = <\n(.*?)\n\s*>", text, re.S):
    data = bytes.fromhex("".join(body.split()))
    values.append(data)
    write("stored_block", name + ".bin", data)
write("stored_block", "demo-all-lists.bin", b"".join(values))

# Criteria and groups, which the demo query has none of: every operator,
# both connectives, and a length byte above its field's capacity.
def short_string(text, capacity, length=None):
    data = text.encode()
    return bytes([len(data) if length is None else length]) + data.ljust(capacity, b"\0")[:capacity]


criteria = b""
for command in range(15):
    criteria += (short_string("Total", 50) + bytes([command]) + short_string("5000", 255) +
                 short_string("'x'", 255, 255 if command == 7 else None) + bytes([command % 3]))
write("stored_block", "criteria-groups.bin",
      struct.pack("<ii", 565, 15) + criteria + struct.pack("<ii", 51, 2) + short_string("CustNo", 50) +
      short_string("Company", 50, 200))
write("property_text", "small-query.txt",
      ("TOrvoQuery Q1\n  DatabaseName = \"NWIND\"\n  SQL = [\n"
       "    \"SELECT [Name] FROM [it]]s] WHERE x = 'a\\x41\\t\\\\\\\"'\"\n  ]\n"
       "  Duplicate = false\n  OQTables.Data = <>\n  OQSorts.Data = <\n    " +
       (struct.pack("<ii", 52, 1) + b"\x01" + short_string("CITY", 50)).hex().upper() +
       "\n  >\n# a comment\n").encode())
