// SPDX-License-Identifier: MIT
#include "CompoundFile.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

constexpr qsizetype SectorSize = 512;
constexpr quint32 EntriesPerFatSector = SectorSize / 4;
constexpr quint32 HeaderDifatEntries = 109;
// The last entry of a DIFAT sector points to the next DIFAT sector.
constexpr quint32 EntriesPerDifatSector = EntriesPerFatSector - 1;
constexpr qsizetype DirectoryEntrySize = 128;

constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSectorMark = 0xFFFFFFFD;
constexpr quint32 DifatSectorMark = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;

quint32 ceilDiv(quint64 value, quint64 divisor) {
    return static_cast<quint32>((value + divisor - 1) / divisor);
}

void put16(QByteArray& data, qsizetype offset, quint16 value) {
    qToLittleEndian(value, data.data() + offset);
}
void put32(QByteArray& data, qsizetype offset, quint32 value) {
    qToLittleEndian(value, data.data() + offset);
}

/// Writes a directory entry at `offset`; `type` 5 is the root storage, 2 a stream.
void putDirectoryEntry(QByteArray& data, qsizetype offset, const QString& name, quint8 type, quint32 child,
                       quint32 startSector, quint32 size) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        put16(data, offset + 2 * i, name.at(i).unicode());
    }
    put16(data, offset + 64,
          static_cast<quint16>((name.size() + 1) * 2)); // length includes the terminating 0
    data[offset + 66] = static_cast<char>(type);
    data[offset + 67] = 1; // black: a tree of one node per level needs no red nodes
    put32(data, offset + 68, NoStream);
    put32(data, offset + 72, NoStream);
    put32(data, offset + 76, child);
    put32(data, offset + 116, startSector);
    put32(data, offset + 120, size);
}

} // namespace

QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& stream) {
    if (streamName.isEmpty() || streamName.size() > 31 || stream.size() < CompoundFileMinStreamSize ||
        stream.size() > 0x7FFFFFFF) {
        return {};
    }

    // Sector order: stream, directory, FAT, DIFAT. The FAT must also cover its own sectors and the DIFAT
    // sectors, so grow both until the counts no longer change.
    const quint32 streamSectors = ceilDiv(static_cast<quint64>(stream.size()), SectorSize);
    const quint32 directorySector = streamSectors;
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 neededFat = ceilDiv(total, EntriesPerFatSector);
        const quint32 neededDifat = neededFat > HeaderDifatEntries
                                        ? ceilDiv(neededFat - HeaderDifatEntries, EntriesPerDifatSector)
                                        : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors) {
            break;
        }
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + fatSectors;
    const quint32 totalSectors = firstDifatSector + difatSectors;

    QByteArray file(SectorSize * (static_cast<qsizetype>(totalSectors) + 1), '\0');
    auto sectorOffset = [](quint32 sector) {
        return SectorSize * (static_cast<qsizetype>(sector) + 1);
    };

    // Header.
    static constexpr unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), file.begin());
    put16(file, 0x18, 0x003E); // minor version
    put16(file, 0x1A, 0x0003); // major version 3: 512-byte sectors
    put16(file, 0x1C, 0xFFFE); // little-endian byte order mark
    put16(file, 0x1E, 9);      // sector size 2^9
    put16(file, 0x20, 6);      // mini sector size 2^6
    put32(file, 0x2C, fatSectors);
    put32(file, 0x30, directorySector);
    put32(file, 0x38, static_cast<quint32>(CompoundFileMinStreamSize));
    put32(file, 0x3C, EndOfChain); // no mini FAT
    put32(file, 0x44, difatSectors > 0 ? firstDifatSector : EndOfChain);
    put32(file, 0x48, difatSectors);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i) {
        put32(file, 0x4C + 4 * i, i < fatSectors ? firstFatSector + i : FreeSector);
    }

    // Stream data; the rest of its last sector stays zero.
    std::copy(stream.begin(), stream.end(), file.begin() + sectorOffset(0));

    // Directory: the root storage with the stream as its only child; the other two entries stay unused.
    const qsizetype directory = sectorOffset(directorySector);
    putDirectoryEntry(file, directory, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    putDirectoryEntry(file, directory + DirectoryEntrySize, streamName, 2, NoStream, 0,
                      static_cast<quint32>(stream.size()));
    for (int unused = 2; unused < 4; ++unused) {
        const qsizetype entry = directory + unused * DirectoryEntrySize;
        put32(file, entry + 68, NoStream);
        put32(file, entry + 72, NoStream);
        put32(file, entry + 76, NoStream);
    }

    // FAT.
    std::vector<quint32> fat(static_cast<size_t>(fatSectors) * EntriesPerFatSector, FreeSector);
    for (quint32 s = 0; s < streamSectors; ++s) {
        fat[s] = s + 1 < streamSectors ? s + 1 : EndOfChain;
    }
    fat[directorySector] = EndOfChain;
    for (quint32 s = 0; s < fatSectors; ++s) {
        fat[firstFatSector + s] = FatSectorMark;
    }
    for (quint32 s = 0; s < difatSectors; ++s) {
        fat[firstDifatSector + s] = DifatSectorMark;
    }
    for (size_t i = 0; i < fat.size(); ++i) {
        put32(file, sectorOffset(firstFatSector) + static_cast<qsizetype>(4 * i), fat[i]);
    }

    // DIFAT sectors list the FAT sectors the header has no room for.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype offset = sectorOffset(firstDifatSector + d);
        for (quint32 i = 0; i < EntriesPerDifatSector; ++i) {
            const quint32 fatIndex = HeaderDifatEntries + d * EntriesPerDifatSector + i;
            put32(file, offset + 4 * i, fatIndex < fatSectors ? firstFatSector + fatIndex : FreeSector);
        }
        put32(file, offset + 4 * EntriesPerDifatSector,
              d + 1 < difatSectors ? firstDifatSector + d + 1 : EndOfChain);
    }
    return file;
}
