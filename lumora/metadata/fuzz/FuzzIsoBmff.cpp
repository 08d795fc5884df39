// SPDX-License-Identifier: MIT
// libFuzzer entry: ISO base media files (HEIC, HEIF, AVIF, CR3). "ftyp" is written at bytes 4 to 7 of
// every input, so each one is read as a box structure; the first byte is the fuzzer's selector.
#include "lumora/metadata/fuzz/FuzzContainer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) {
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bytes.replace(4, 4, "ftyp");
    fuzzcontainer::Exercise(bytes, fuzzcontainer::ExtensionOf(data[0]));
    return 0;
}
