// SPDX-License-Identifier: MIT
// libFuzzer entry: Fujifilm RAF files. The RAF magic is written over the first 16 bytes of every input,
// so each one is read through its header, embedded JPEG and raw directory.
#include "lumora/metadata/fuzz/FuzzContainer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 17) {
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bytes.replace(0, 16, "FUJIFILMCCD-RAW ");
    fuzzcontainer::Exercise(bytes, fuzzcontainer::ExtensionOf(data[0]));
    return 0;
}
