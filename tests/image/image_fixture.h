/*
 * Shared helpers for the image tests. ConverterTest gives each test its own temporary directory
 * and a clsHexConverter wired, before any test body runs, to a NoUiWait and to RecordedEvents,
 * which stores every progress value and BCS read error the converter reports so tests can inspect
 * them afterwards. setLocalMtime stamps a file with a wall-clock time, and toVector and noise
 * build byte inputs.
 */
#pragma once
// Helpers of the image tests: a converter that never waits and records its
// events, and file times set in local time.

#include "image/file_io.h"
#include "image/hex_converter.h"
#include "image/ui_wait.h"
#include "testkit/testkit.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace imagetest {

struct RecordedEvents : tessaro::image::HexConverterEvents {
    std::vector<int> notified;
    std::vector<std::string> errors;
    void Notify(std::int32_t p) override { notified.push_back(p); }
    void ReadBcsError(const std::string& s) override { errors.push_back(s); }
};

inline void setLocalMtime(const std::filesystem::path& file, const tessaro::image::DateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime work out whether daylight saving applies on that date, so the stamp matches
    // local wall-clock time.
    tm.tm_isdst = -1;
    // Access and modification times are both set to the same instant.
    const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

class ConverterTest : public ::testing::Test {
protected:
    ConverterTest() {
        // hc is declared after noWait and events, so it is destroyed before the objects these
        // pointers refer to.
        hc.setUiWait(&noWait);
        hc.setEvents(&events);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::string bytes(const std::vector<std::uint8_t>& v) const { return std::string(v.begin(), v.end()); }

    testkit::TempDir dir;
    tessaro::image::NoUiWait noWait;
    RecordedEvents events;
    tessaro::image::clsHexConverter hc;
};

inline std::vector<std::uint8_t> toVector(std::string_view s) { return {s.begin(), s.end()}; }

// Deterministic bytes that do not compress.
inline std::string noise(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    // Each step is a 32-bit xorshift of x that keeps its low byte; the same seed always gives the
    // same string.
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

} // namespace imagetest
