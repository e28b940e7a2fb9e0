#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_whole_run into fuzz/corpus/fuzz_whole_run/.

Each seed follows the input layout described at the top of
fuzz/fuzz_whole_run.cpp; the records are put together at their byte offsets.
A file name field of the configuration holds, as its first character, the
digit of the name it picks from the target's tables: for lists 0 ALL.LST,
1 all.lst, 2 NEW.LST, 3 TOP.LST, 4 BANNER.TXT, 5 EZY, 6 ".", 7 MISSING\\X.LST;
for the banner 0 BANNER.TXT, 1 banner.txt, 2 N, 3 n, 4 MISSING.TXT, 5 EZY,
6 ALL.LST, 7 empty.
"""
import os
import struct

LIST_NAMES = ["ALL.LST", "all.lst", "NEW.LST", "TOP.LST", "BANNER.TXT", "EZY", ".", "MISSING\\X.LST"]
BANNER_NAMES = ["BANNER.TXT", "banner.txt", "N", "n", "MISSING.TXT", "EZY", "ALL.LST", ""]


def put(record, offset, data):
    record[offset:offset + len(data)] = data


def text(record, offset, value, capacity, length=None):
    data = value.encode("latin-1")
    record[offset] = len(data) if length is None else length
    put(record, offset + 1, data[:capacity])


def name_field(record, offset, table, index, length=None):
    # The first character picks the name; the length byte gives how much of it counts.
    record[offset] = len(table[index]) if length is None else length
    record[offset + 1] = ord(str(index))


def config(banner=0, complete=0, new_files=2, top=3, days=30, top_entries=5, min_security=100,
           groups="", numbers="", lengths=(None, None, None, None)):
    record = bytearray(269)
    name_field(record, 0, BANNER_NAMES, banner, lengths[0])
    name_field(record, 51, LIST_NAMES, complete, lengths[1])
    name_field(record, 102, LIST_NAMES, new_files, lengths[2])
    put(record, 153, struct.pack("<h", days))
    name_field(record, 155, LIST_NAMES, top, lengths[3])
    put(record, 206, struct.pack("<h", top_entries))
    put(record, 208, struct.pack("<h", min_security))
    text(record, 210, groups, 50)
    text(record, 261, numbers, 7)
    return bytes(record)


def area_record(name, flags=0x10, group="A", security=10, length=None):
    record = bytearray(54)
    text(record, 0, name, 30, length)
    record[31] = flags
    record[33] = ord(group)
    put(record, 42, struct.pack("<H", security))
    return bytes(record)


def packed_date(day, month, year):
    return (year - 1980) << 9 | (month - 1) << 5 | (day - 1)


def file_record(name, description, size, date, downloads=0, uploader="Sysop", flags=0):
    record = bytearray(110)
    text(record, 0, name, 12)
    text(record, 13, description, 50)
    put(record, 64, struct.pack("<i", size))
    put(record, 68, struct.pack("<H", date))
    record[70] = flags
    text(record, 72, uploader, 35)
    put(record, 108, struct.pack("<H", downloads))
    return bytes(record)


def area(record, files=(), kind=0, gap=0, tail=0):
    """kind: 0 a .BBS file, 2 missing, 3 a directory; gap as the layout's g; tail t."""
    assert len(files) < 8 and gap < 64 and tail < 32
    return bytes([kind | gap << 2]) + record + bytes([len(files) | tail << 3]) + b"".join(files) + bytes(tail * 7 % 110)


def seed(run, config_kind, today, extras, record, banner, areas, fault=0, rest=b""):
    return (bytes([run, config_kind]) + struct.pack("<H", today) + bytes([extras]) + struct.pack("<H", fault) +
            record + bytes([len(banner)]) + banner + bytes([len(areas)]) + b"".join(areas) + rest)


MARCH_15_1993 = packed_date(15, 3, 1993)
utilities = area(area_record("Utilities"), [
    file_record("PKZ204G.EXE", "PKZip 2.04g archiver", 202574, packed_date(5, 3, 1993), 12, "Phil"),
    file_record("LIST95.ZIP", "", 1363148, packed_date(1, 1, 2000), 40),
])
games = area(area_record("Games", security=20), [
    file_record("TETRIS.ZIP", "Falling blocks", 512, packed_date(16, 2, 1993), 7),
], tail=1)

SEEDS = {
    # A /HEADER over two areas: every list, the banner, headers.
    "two-areas": seed(1, 0, MARCH_15_1993, 0, config(), b"Welcome to the BBS\r\n", [utilities, games]),
    # A alone, complete list on standard output, no new-files or top list.
    "stdout-list": seed(0, 0, MARCH_15_1993, 0x40, config(banner=2, lengths=(None, 0, 0, 0)), b"", [utilities]),
    # /HEADER alone, EZY absolute in DOS notation with a trailing "\", a lower-case tree,
    # and areas 1, 90, 100, 101, 398, 400, 401 (the last one has no files).
    "headers-area-limits": seed(
        2 | 0x04 | 0x08 | 0x10 | 0x20, 0, MARCH_15_1993, 0x40, config(), b"",
        [area(area_record("One"), [file_record("A.ZIP", "a", 1, 0, 3)]),
         area(area_record("Ninety"), gap=43),
         area(area_record("Hundred"), gap=9),
         area(area_record("Hundred and one"), [file_record("B.ZIP", "b", 2, 0, 1)]),
         area(area_record("Near the end"), gap=56),
         area(area_record("Four hundred"), gap=1),
         area(area_record("Beyond"), kind=2)]),
    # An area with an empty name whose .BBS exists, a hidden file, a record file
    # that is a directory later on; FILES.EZY ends in a short record.
    "empty-name-and-directory": seed(
        3, 4, MARCH_15_1993, 20, config(banner=1, complete=1, top=0, groups="ab", numbers="1-150"), b"x\x1ay",
        [area(area_record("Hidden name", length=0), [file_record("SECRET.ZIP", "no", 5, 0, 9)]),
         area(area_record("Shown", group="B"), [file_record("HID.ZIP", "hidden", 5, 0, 9, flags=0x20)]),
         area(area_record("Locked"), kind=3)], rest=bytes(20)),
    # The configuration missing, cut short, a directory.
    "config-missing": seed(0, 6, MARCH_15_1993, 0, config(), b"", [utilities]),
    "config-short": seed(0, 5 | 10 << 3, MARCH_15_1993, 0, config(), b"", [utilities]),
    "config-directory": seed(1, 7, MARCH_15_1993, 0, config(), b"", [utilities]),
    # FILES.EZY missing, and a directory.
    "files-ezy-missing": seed(0x80 | 1, 0, MARCH_15_1993, 0, config(), b"", [utilities]),
    "files-ezy-directory": seed(0xC0 | 1, 0, MARCH_15_1993, 0, config(), b"", [utilities]),
    # Length bytes above the capacity, a longer configuration, a banner named n.
    "long-lengths": seed(1, 3 | 5 << 3, MARCH_15_1993, 0, config(banner=3, lengths=(1, 200, 0, 51)), b"",
                         [utilities, games]),
    # Texts on the screen that look like messages: an area name is no run-time report.
    "message-like-names": seed(3, 0, MARCH_15_1993, 0, config(),
                               b"", [area(area_record("Runtime error 101 at"), [file_record("X", "", 1, 0, 1)]),
                                     area(area_record("FILES.EZY seems to be locked"), [])]),
    # A full disk after 300 bytes.
    "write-fault": seed(1, 0, MARCH_15_1993, 0x80, config(), b"Banner\r\n", [utilities, games], fault=300),
    # Lists in a missing directory and on a directory; a missing area file.
    "list-missing-directory": seed(1, 0, MARCH_15_1993, 0, config(complete=7), b"", [utilities]),
    "list-on-directory": seed(1, 0, MARCH_15_1993, 0, config(complete=5), b"", [utilities]),
    "area-file-missing": seed(1, 0, MARCH_15_1993, 0, config(), b"", [utilities, area(area_record("Gone"), kind=2)]),
}

directory = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_whole_run")
os.makedirs(directory, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(directory, name), "wb") as out:
        out.write(data)
