// SPDX-License-Identifier: MIT
#pragma once

// A folder of the fuzzing process for the files of one input, in memory (/dev/shm) where the system has
// it, so that the safe writer's syncs cost little; removed when the fuzzer ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

class TFuzzWorkFolder {
public:
    explicit TFuzzWorkFolder(const std::string& name) {
        std::error_code ignored;
        const std::filesystem::path memory("/dev/shm");
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, ignored) ? memory : std::filesystem::temp_directory_path();
        mPath = base / (name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mPath);
    }
    ~TFuzzWorkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TFuzzWorkFolder(const TFuzzWorkFolder&) = delete;
    TFuzzWorkFolder& operator=(const TFuzzWorkFolder&) = delete;

    /// `name` in the folder, holding exactly `bytes`; an earlier file of the name is replaced.
    [[nodiscard]] std::filesystem::path File(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path path = mPath / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::abort(); // the fuzzer's own folder must take the input, or nothing is tested
        }
        return path;
    }
    [[nodiscard]] const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};
