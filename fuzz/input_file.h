#pragma once
// For readers that take a path: each fuzz input is written to one file in a
// scratch folder of this process, removed when the process ends normally.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace tessaro::fuzz {

class ScratchFolder {
public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() / ("tessaro-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The folder of this process, created on first use.
    static ScratchFolder& instance() {
        static ScratchFolder folder;
        return folder;
    }

private:
    std::filesystem::path path_;
};

// Writes bytes to file, replacing it.
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes bytes to the file `name` of the scratch folder (replacing it) and returns its path.
inline std::string writeInputFile(std::string_view name, std::string_view bytes) {
    const std::filesystem::path file = ScratchFolder::instance().path() / name;
    writeFile(file, bytes);
    return file.string();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace tessaro::fuzz
