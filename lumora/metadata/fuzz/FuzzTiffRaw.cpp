// SPDX-License-Identifier: MIT
// libFuzzer entry: TIFF-structured raw files. The first byte chooses the extension and the header's
// magic (plain TIFF in either byte order, ORF, RW2), which replaces the input's first four bytes, so
// every input is read as a TIFF structure.
#include "lumora/metadata/fuzz/FuzzContainer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    static constexpr std::array<std::string_view, 4> magics{
        std::string_view("II*\0", 4), std::string_view("MM\0*", 4), "IIRO", std::string_view("IIU\0", 4)};
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bytes.replace(0, 4, magics[(data[0] >> 3) % magics.size()]);
    fuzzcontainer::Exercise(bytes, fuzzcontainer::ExtensionOf(data[0]));
    return 0;
}
