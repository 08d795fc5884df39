// SPDX-License-Identifier: MIT
// Prints what the metadata reader finds in images: `lumora-exif FILE...` or `lumora-exif --cells FILE...`.
#include "lumora/metadata/EmbeddedPreview.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/ValueRendering.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// One line of text from a file name or an image: its control characters could steer the terminal.
void printLine(std::string_view text) {
    // Lines built from file names or image values go through ShownText before they are printed;
    // fixed labels such as the file type line are written directly.
    std::cout << ShownText(text) << '\n';
}

// Reads the file, then prints the container facts, each metadata section under its heading, and
// finally the summary. The format line appears only for a known format, and the size line only
// when both sides are positive.
void printSections(const std::string& path) {
    TimgData image(255);
    image.ReadImageFile(path);
    printLine("== " + path);
    const TContainerFacts& container = image.Container;
    if (container.Format != TImageFormat::Unknown) {
        std::cout << "Dateityp: " << FormatTypeName(container.Format) << '\n';
    }
    if (container.Width > 0 && container.Height > 0) {
        std::cout << "Bildgröße: " << container.Width << " x " << container.Height << '\n';
    }
    // The embedded preview is looked up from the path, not from image, so the file is opened a
    // second time.
    if (const std::optional<TByteRange> preview = FindEmbeddedPreview(path)) {
        std::cout << "Eingebettete Vorschau: " << preview->Length << " Bytes ab Byte " << preview->Offset
                  << '\n';
    }
    for (const TMetadataSection& section : MetadataSections(image)) {
        printLine(ViewerHeading(section.Kind));
        for (const std::string& line : section.Lines) {
            printLine(line);
        }
    }
    // Every CR is removed first, then the text is split on LF: "A\r\nB" prints "A" and "B", while
    // a trailing "\n" ends the output with an empty line.
    std::string summary = SummaryText(image);
    if (!summary.empty()) {
        // The summary separates its lines with CR LF; a terminal wants plain line ends.
        std::erase(summary, '\r');
        std::size_t start = 0;
        for (std::size_t end = summary.find('\n'); end != std::string::npos;
             end = summary.find('\n', start)) {
            printLine(std::string_view(summary).substr(start, end - start));
            start = end + 1;
        }
        printLine(std::string_view(summary).substr(start));
    }
}

// Writes one tab-separated row: the path, then each image-list cell, each passed through
// ShownText.
void printCells(const std::string& path) {
    TimgData image(255);
    image.ReadImageFile(path);
    std::cout << ShownText(path);
    for (const std::string& cell : ImageListCells(image)) {
        std::cout << '\t' << ShownText(cell);
    }
    std::cout << '\n';
}

const char kUsage[] = "Aufruf:\n"
                      "  lumora-exif DATEI...\n"
                      "      zeigt alle Metadaten jeder DATEI: Dateityp, Bildgröße und eingebettete\n"
                      "      Vorschau (RAW), EXIF, GPS, Herstellerangaben, IPTC und eine Zusammenfassung.\n"
                      "      Liest JPEG, TIFF, RAW (CR2, CR3, NEF, NRW, ARW, SR2, DNG, ORF, RW2, PEF, SRW,\n"
                      "      RAF), HEIC/HEIF und AVIF; das Format ergibt sich aus dem Inhalt.\n"
                      "  lumora-exif --cells DATEI...\n"
                      "      eine Zeile je DATEI: der Pfad und die Spalten der Bildliste, durch Tabulatoren\n"
                      "      getrennt.\n"
                      "  lumora-exif --help\n"
                      "      zeigt diese Hilfe.\n"
                      "\n"
                      "Rückgabe: 0 nach der Ausgabe aller Dateien, 2 ohne DATEI.\n";

} // namespace

// --help or -h is recognised only as the first argument. With --cells at least one more argument
// is needed. Without any file the usage goes to stderr with exit code 2. Every later argument is
// treated as a file, even one spelled like an option, and the result is 0 whatever the files hold.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    const bool cells = !args.empty() && args.front() == "--cells";
    if (args.size() < (cells ? 2u : 1u)) {
        std::cerr << kUsage;
        return 2;
    }
    for (std::size_t i = cells ? 1 : 0; i < args.size(); ++i) {
        if (cells) {
            printCells(args[i]);
        } else {
            printSections(args[i]);
        }
    }
    return 0;
}
