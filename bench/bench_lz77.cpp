// LZ77 encode and decode over 4 KiB pages, one call per page as the container
// writer and reader make them, beside zlib's compress2 (levels 1 and 6) and
// uncompress on the same pages. Data: 1 MiB of a program from this machine
// (firmware-like: code, tables, strings) and 1 MiB of random bytes.

#include "image/lz77.h"
#include "image/lz77_cpu.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kDataSize = 1 << 20;

std::vector<std::string> paginate(const std::string& data) {
    std::vector<std::string> pages;
    // Only whole pages are kept, so a trailing part shorter than 4096 bytes is dropped; 1 MiB
    // gives 256 pages.
    for (std::size_t at = 0; at + kPageSize <= data.size(); at += kPageSize) pages.push_back(data.substr(at, kPageSize));
    return pages;
}

std::string programBytes() {
    // The first candidate of at least 2 MiB is used, so the slice below always lies fully inside
    // the file.
    for (const char* path : {"/usr/bin/cmake", "/usr/bin/gdb", "/proc/self/exe"}) {
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.size() < 2 * kDataSize) continue;
        // From a quarter of the way in, 1048576 bytes; for a 4 MiB file that is offsets 1 MiB to 2
        // MiB.
        return all.substr(all.size() / 4, kDataSize); // past the headers, into code and tables
    }
    // No candidate was large enough: an empty set, which the benchmarks report as skipped.
    return {};
}

std::string randomBytes() {
    std::mt19937 rng(5);
    std::string d(kDataSize, '\0');
    for (auto& c : d) c = static_cast<char>(rng());
    return d;
}

// Pages of data set 0 (program) or 1 (random).
const std::vector<std::string>& pages(std::int64_t set) {
    // Both sets are built on the first call, whichever set was asked for, and kept for the whole
    // run.
    static const std::vector<std::string> program = paginate(programBytes());
    static const std::vector<std::string> random = paginate(randomBytes());
    return set == 0 ? program : random;
}

void label(benchmark::State& state, std::size_t in, std::size_t out) {
    // range(0) is the data-set argument given at registration: 0 for program, 1 for random.
    state.SetLabel(state.range(0) == 0 ? "program" : "random");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in));
    // Compressed size over input size; values above 1 mean the output grew, as random data may.
    state.counters["ratio"] = in ? static_cast<double>(out) / static_cast<double>(in) : 0.0;
}

std::vector<std::string> lz77Streams(const std::vector<std::string>& input) {
    tessaro::image::clsLZ77 codec;
    std::vector<std::string> out;
    for (const auto& p : input) out.push_back(codec.Encode(p));
    return out;
}

std::vector<std::string> zlibStreams(const std::vector<std::string>& input, int level) {
    std::vector<std::string> out;
    for (const auto& p : input) {
        uLongf size = compressBound(p.size());
        std::string z(size, '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(p.data()), p.size(), level);
        z.resize(size);
        out.push_back(z);
    }
    return out;
}

std::size_t totalSize(const std::vector<std::string>& v) {
    std::size_t n = 0;
    for (const auto& s : v) n += s.size();
    return n;
}

void BM_Lz77Encode(benchmark::State& state) {
    const auto& input = pages(state.range(0));
    if (input.empty()) return state.SkipWithError("no program file to read");
    tessaro::image::clsLZ77 codec;
    for (auto _ : state)
        for (const auto& p : input) benchmark::DoNotOptimize(codec.Encode(p));
    // The ratio comes from one more untimed encode of every page, since the timed loop discards
    // its outputs.
    label(state, totalSize(input), totalSize(lz77Streams(input)));
}

void BM_ZlibCompress(benchmark::State& state) {
    const auto& input = pages(state.range(0));
    if (input.empty()) return state.SkipWithError("no program file to read");
    const int level = static_cast<int>(state.range(1));
    for (auto _ : state)
        for (const auto& p : input) {
            // A fresh output buffer per page, as the codec returns one.
            std::string out(compressBound(p.size()), '\0');
            uLongf size = out.size();
            // Timed work matches zlibStreams, but the sizes are taken afterwards so the loop keeps
            // only the compression.
            compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(p.data()), p.size(), level);
            out.resize(size);
            benchmark::DoNotOptimize(out);
        }
    label(state, totalSize(input), totalSize(zlibStreams(input, level)));
}

void BM_Lz77Decode(benchmark::State& state) {
    const auto& input = pages(state.range(0));
    if (input.empty()) return state.SkipWithError("no program file to read");
    const auto streams = lz77Streams(input);
    tessaro::image::clsLZ77 codec;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (codec.Decode(streams[i], kPageSize) != input[i]) return state.SkipWithError("round trip differs");
    for (auto _ : state)
        for (const auto& s : streams) benchmark::DoNotOptimize(codec.Decode(s, kPageSize));
    label(state, totalSize(input), totalSize(streams));
}

// The decoder without the bit-extract instruction, as on processors that lack it.
void BM_Lz77DecodePortable(benchmark::State& state) {
    // A process-wide switch: it is set back to true afterwards so that benchmarks run later use
    // the bit-extract path again.
    tessaro::image::detail::allowLz77BitExtract(false);
    BM_Lz77Decode(state);
    tessaro::image::detail::allowLz77BitExtract(true);
}

void BM_ZlibUncompress(benchmark::State& state) {
    const auto& input = pages(state.range(0));
    if (input.empty()) return state.SkipWithError("no program file to read");
    // Decompression is timed on level-6 streams only.
    const auto streams = zlibStreams(input, 6);
    for (auto _ : state)
        for (const auto& s : streams) {
            // Every page was exactly 4096 bytes, so a 4096-byte buffer always holds the output.
            std::string out(kPageSize, '\0');
            uLongf size = out.size();
            uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(s.data()), s.size());
            benchmark::DoNotOptimize(out);
        }
    label(state, totalSize(input), totalSize(streams));
}

BENCHMARK(BM_Lz77Encode)->ArgName("data")->Arg(0)->Arg(1);
// Each data set at levels 1 and 6: four runs in all.
BENCHMARK(BM_ZlibCompress)->ArgNames({"data", "level"})->Args({0, 1})->Args({0, 6})->Args({1, 1})->Args({1, 6});
BENCHMARK(BM_Lz77Decode)->ArgName("data")->Arg(0)->Arg(1);
BENCHMARK(BM_Lz77DecodePortable)->ArgName("data")->Arg(0)->Arg(1);
BENCHMARK(BM_ZlibUncompress)->ArgName("data")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
