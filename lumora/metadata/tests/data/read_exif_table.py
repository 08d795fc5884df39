#!/usr/bin/env python3
"""Prints maker, model, recording date and pixel size of JPEG photos as C++ table rows.

An independent, standard-library-only reading used once to fill the expected values of the real-photo
test: Make and Model (IFD0), DateTimeOriginal (else DateTime) and ExifImageWidth/ExifImageLength of the
first APP1 Exif segment, texts up to their first zero byte. Usage: read_exif_table.py PHOTOS_DIR
"""
import os
import struct
import sys

TYPES = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8}


def app1(data):
    if data[:2] != b"\xff\xd8":
        return None
    pos = 2
    while pos + 4 <= len(data):
        while pos < len(data) and data[pos] == 0xFF and data[pos + 1] == 0xFF:
            pos += 1
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if marker == 0xE1:
            return data[pos + 4:pos + 2 + length]
        if marker in (0xDA, 0xD9):
            return None
        pos += 2 + length
    return None


def read_ifd(tiff, offset, endian, found, wanted):
    if offset + 2 > len(tiff):
        return
    (count,) = struct.unpack(endian + "H", tiff[offset:offset + 2])
    for i in range(count):
        e = offset + 2 + 12 * i
        if e + 12 > len(tiff):
            return
        tag, typ, n = struct.unpack(endian + "HHI", tiff[e:e + 8])
        size = TYPES.get(typ, 0) * n
        value = tiff[e + 8:e + 12] if size <= 4 else tiff[struct.unpack(endian + "I", tiff[e + 8:e + 12])[0]:][:size]
        if tag == 0x8769:
            read_ifd(tiff, struct.unpack(endian + "I", value)[0], endian, found, wanted)
        elif tag in wanted:
            if typ == 2:
                found[tag] = value.split(b"\0")[0].decode("latin-1")
            elif typ == 3:
                found[tag] = str(struct.unpack(endian + "H", value[:2])[0])
            elif typ == 4:
                found[tag] = str(struct.unpack(endian + "I", value[:4])[0])


def main():
    root = sys.argv[1]
    for dirpath, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if not name.lower().endswith((".jpg", ".jpeg")):
                continue
            path = os.path.join(dirpath, name)
            seg = app1(open(path, "rb").read())
            if not seg or seg[:6] != b"Exif\0\0":
                continue
            tiff = seg[6:]
            endian = "<" if tiff[:2] == b"II" else ">"
            found = {}
            try:
                read_ifd(tiff, struct.unpack(endian + "I", tiff[4:8])[0], endian, found,
                         {0x010F, 0x0110, 0x0132, 0x9003, 0xA002, 0xA003})
            except (struct.error, RecursionError):
                print("    // %s: not readable here" % os.path.relpath(path, root))
                continue
            date = found.get(0x9003, found.get(0x0132, ""))
            rel = os.path.relpath(path, root)
            print('    {"%s", "%s", "%s", "%s", "%s", "%s"},' % (
                rel, found.get(0x010F, "").strip(), found.get(0x0110, "").strip(), date,
                found.get(0xA002, ""), found.get(0xA003, "")))


if __name__ == "__main__":
    main()
