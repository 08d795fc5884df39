#!/usr/bin/env python3
"""Writes the seed corpora of the metadata fuzz targets from the test photos.

Each seed is a photo's segments up to its start of scan, a few bytes of scan data and the end marker
(the compressed picture is never read), preceded by the targets' selector byte. Usage:
make_seeds.py PHOTOS_DIR CORPUS_DIR
"""
import os
import struct
import sys

PHOTOS = [
    "Fujifilm_FinePix_E500.jpg", "Sony_HDR-HC3.jpg", "Olympus_C8080WZ.jpg", "Kodak_CX7530.jpg",
    "Nikon_COOLPIX_P1.jpg", "Canon_40D.jpg", "tests/28-hex_value.jpg", "tests/67-0_length_string.jpg",
    "exif-org/sony-powershota5.jpg", "Fujifilm_FinePix6900ZOOM.jpg", "exif-org/sanyo-vpcg250.jpg",
]


def header(path):
    data = open(path, "rb").read(200000)
    pos = 2
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        pos += 2 + length
        if marker == 0xDA:
            break
    return data[:pos] + data[pos:pos + 16] + b"\xff\xd9"


def exif_tiff(jpeg):
    pos = 2
    while pos + 4 <= len(jpeg):
        marker = jpeg[pos + 1]
        length = struct.unpack(">H", jpeg[pos + 2:pos + 4])[0]
        if marker == 0xE1 and jpeg[pos + 4:pos + 10] == b"Exif\0\0":
            return jpeg[pos + 10:pos + 2 + length]
        pos += 2 + length
    return None


def main():
    photos, corpus = sys.argv[1], sys.argv[2]
    entries = {"fuzz-metadata": [], "fuzz-metadata-file": [], "fuzz-metadata-write": []}
    for i, name in enumerate(PHOTOS):
        seed = header(os.path.join(photos, name))
        stem = os.path.splitext(os.path.basename(name))[0]
        entries["fuzz-metadata"].append((stem, b"\x00" + seed))
        # Even selectors: JPEG, with the segments placed across the 16 KiB block end at varied offsets.
        entries["fuzz-metadata-file"].append((stem, bytes([(i * 22) % 128 * 2]) + seed))
        entries["fuzz-metadata-write"].append((stem, bytes([i % 2]) + seed))
        if name == "Canon_40D.jpg":
            tiff = exif_tiff(seed)
            entries["fuzz-metadata"].append((stem + "-tiff", b"\x01" + tiff))
            entries["fuzz-metadata-file"].append((stem + "-tiff", b"\x01" + tiff))
    for entry, seeds in entries.items():
        folder = os.path.join(corpus, entry)
        os.makedirs(folder, exist_ok=True)
        for stem, seed in seeds:
            with open(os.path.join(folder, stem + ".bin"), "wb") as out:
                out.write(seed)


if __name__ == "__main__":
    main()
