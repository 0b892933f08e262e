// Firmware images: Intel HEX import of a 1 MiB image, in process and as a
// whole program beside srec_cat on the same file, and the compressed BCSX
// container written and read back.

#include "image/flash_image.h"
#include "image/hex_converter.h"
#include "image/intel_hex.h"
#include "image/ui_wait.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The environment handed to each spawned program, so children see the same variables as the
// benchmark.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tessaro::image;

constexpr std::size_t kImageSize = 1 << 20;

// Firmware-like image: code-like blocks, each often followed by a near copy
// of an earlier one, with erased stretches between them.
std::string firmwareLike(std::size_t size) {
    // A fixed seed makes the image, and so the HEX file and the compression ratio, the same on
    // every run.
    std::minstd_rand rng(42);
    std::string out;
    while (out.size() < size) {
        // Blocks of 64 to 511 bytes, each byte below 64.
        std::string block(64 + rng() % 448, '\0');
        for (auto& c : block) c = static_cast<char>(rng() % 64); // opcodes use few values
        out += block;
        // Once 4096 bytes exist, half the time 256 bytes are copied from a start between 4096 and
        // 2049 bytes back, so the copy always lies inside what was written.
        if (out.size() > 4096 && rng() % 2 == 0) out += out.substr(out.size() - 4096 + rng() % 2048, 256);
        // One time in five, a run of 0 to 299 bytes of 0xFF.
        if (rng() % 5 == 0) out.append(rng() % 300, '\xFF');
    }
    // The loop overshoots by up to a block plus its extras; trimming makes the length exactly
    // `size`.
    out.resize(size);
    return out;
}

struct Files {
    fs::path dir, hex, bcsx;
    std::string image;
    Files() {
        // The process id in the folder name keeps benchmark runs started at the same time apart.
        dir = fs::temp_directory_path() / ("tessaro-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        hex = dir / "fw.hex";
        bcsx = dir / "fw.bcsx";
        image = firmwareLike(kImageSize);
        std::string text;
        for (std::size_t at = 0; at < image.size(); at += 16) {
            // At each 64 KiB boundary a type 4 record gives the upper 16 address bits; at 0x10000
            // its data is the bytes 0x00, 0x01, so the following 16-bit data addresses restart at
            // 0.
            if (at % 0x10000 == 0) text += formatHexRecord(4, 0, std::string{'\0', static_cast<char>(at >> 16)});
            // 16 bytes per data record; 1 MiB gives 65536 data records and 16 address records.
            text += formatHexRecord(0, static_cast<std::uint16_t>(at & 0xFFFF), std::string_view(image).substr(at, 16));
        }
        // The end-of-file record closes the text.
        text += ":00000001FF\r\n";
        std::ofstream(hex, std::ios::binary) << text;
    }
    // Runs at static destruction, after all benchmarks, removing the outputs the benchmarks wrote
    // as well.
    ~Files() { fs::remove_all(dir); }
};

Files& files() {
    // Built on first call, so the image and HEX file are made once, and outside the timed loop of
    // the first benchmark that uses them.
    static Files f;
    return f;
}

fs::path tessaroProgram() {
    // bench/bench_image beside src/cli/tessaro in the same build tree.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "cli" / "tessaro";
}

// Runs a program to its end; false when it could not start or failed.
bool runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Child stdout goes to /dev/null so program output does not mix with the report; stderr is
    // left as it is.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The p variant searches PATH, which lets "srec_cat" be given by name; a nonzero rc means no
    // process was started.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal, or exiting nonzero, counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ReadHex1MiB(benchmark::State& state) {
    NoUiWait noWait;
    clsHexConverter hc;
    hc.setUiWait(&noWait);
    for (auto _ : state)
        if (!hc.Read_Hex(files().hex.string()) || hc.Programma.size() != kImageSize) state.SkipWithError("Read_Hex");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(BM_ReadHex1MiB)->Unit(benchmark::kMillisecond);

void BM_HexDecodifica1MiB(benchmark::State& state) {
    NoUiWait noWait;
    FlashImage image;
    image.setUiWait(&noWait);
    for (auto _ : state)
        if (!image.hex_decodifica(files().hex.string()) || image.dimens_file != static_cast<std::int32_t>(kImageSize))
            state.SkipWithError("hex_decodifica");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(BM_HexDecodifica1MiB)->Unit(benchmark::kMillisecond);

// Whole process against whole process: HEX in, flat image out.
void BM_ProcessTessaroHexToBcsx(benchmark::State& state) {
    const std::vector<std::string> argv{tessaroProgram().string(), "convert", "bcsx", files().hex.string(),
                                        (files().dir / "p.bcsx").string(), "--page", "256", "--quiet"};
    for (auto _ : state)
        if (!runProgram(argv)) state.SkipWithError("tessaro convert bcsx failed");
}
// Real time, since the work happens in a child process whose CPU time is not counted against this
// one.
BENCHMARK(BM_ProcessTessaroHexToBcsx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessSrecCatHexToBinary(benchmark::State& state) {
    const std::vector<std::string> argv{"srec_cat", files().hex.string(), "-intel", "-o",
                                        (files().dir / "p.bin").string(), "-binary"};
    for (auto _ : state)
        if (!runProgram(argv)) state.SkipWithError("srec_cat not installed (scripts/install-deps.sh --bench)");
}
BENCHMARK(BM_ProcessSrecCatHexToBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteBcsxCompressed1MiB(benchmark::State& state) {
    NoUiWait noWait;
    clsHexConverter hc;
    hc.setUiWait(&noWait);
    // The writer reads Programma up to TO_Address, set here to the last offset, 1048575.
    hc.Programma.assign(files().image.begin(), files().image.end());
    hc.TO_Address = static_cast<std::int32_t>(kImageSize) - 1;
    for (auto _ : state)
        if (hc.Write_Bcsx(files().bcsx.string(), "bcsx", 4096, 1, 1, 1, 0, 0, true, "", false) != 1)
            state.SkipWithError("Write_Bcsx");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
    // LEN_build as the last write left it, divided by 1048576; 0.4 would mean 1 MiB stored in
    // about 410 KiB.
    state.counters["ratio"] = static_cast<double>(hc.LEN_build) / kImageSize;
}
BENCHMARK(BM_WriteBcsxCompressed1MiB)->Unit(benchmark::kMillisecond);

void BM_ReadBcsxCompressed1MiB(benchmark::State& state) {
    NoUiWait noWait;
    clsHexConverter hc;
    hc.setUiWait(&noWait);
    hc.Programma.assign(files().image.begin(), files().image.end());
    hc.TO_Address = static_cast<std::int32_t>(kImageSize) - 1;
    // The file is written once, outside timing, so the loop measures reading alone; on failure the
    // loop is never entered.
    if (hc.Write_Bcsx(files().bcsx.string(), "bcsx", 4096, 1, 1, 1, 0, 0, true, "", false) != 1) {
        state.SkipWithError("Write_Bcsx");
        return;
    }
    std::vector<std::uint8_t> image;
    clsMetaDati meta;
    for (auto _ : state)
        if (hc.Read_Bcsx(files().bcsx.string(), image, meta) != 1) state.SkipWithError("Read_Bcsx");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(BM_ReadBcsxCompressed1MiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
