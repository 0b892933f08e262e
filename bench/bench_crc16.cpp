// CRC-16/MODBUS throughput over 1 MiB, beside boost's table-driven CRC with
// the same parameters when boost is available.

#include "image/crc16.h"

#include <benchmark/benchmark.h>

#ifdef TESSARO_HAVE_BOOST
#include <boost/crc.hpp>
#endif

#include <random>
#include <string>

namespace {

const std::string& megabyte() {
    // Built once on first use with a fixed seed, so every run and both benchmarks hash the same 1
    // << 20 = 1048576 bytes; each byte keeps the low 8 bits of one generator output.
    static const std::string data = [] {
        std::mt19937 rng(1);
        std::string d(1 << 20, '\0');
        for (auto& c : d) c = static_cast<char>(rng());
        return d;
    }();
    return data;
}

void BM_Crc16(benchmark::State& state) {
    const std::string& data = megabyte();
    for (auto _ : state) benchmark::DoNotOptimize(tessaro::image::crc16(data));
    // Throughput is iterations times 1048576 bytes, multiplied in 64 bits.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Crc16);

#ifdef TESSARO_HAVE_BOOST
void BM_BoostCrc16Modbus(benchmark::State& state) {
    const std::string& data = megabyte();
    // Boost's template order is width, polynomial, initial value, final XOR, reflected input,
    // reflected output; this one untimed check marks the run as failed when boost's result and
    // ours differ.
    boost::crc_optimal<16, 0x8005, 0xFFFF, 0, true, true> check;
    check.process_bytes(data.data(), data.size());
    if (check.checksum() != tessaro::image::crc16(data)) state.SkipWithError("boost and ours disagree");
    for (auto _ : state) {
        // A fresh object each pass, so every pass starts from the initial value instead of
        // continuing the previous remainder.
        boost::crc_optimal<16, 0x8005, 0xFFFF, 0, true, true> crc;
        crc.process_bytes(data.data(), data.size());
        benchmark::DoNotOptimize(crc.checksum());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_BoostCrc16Modbus);
#endif

} // namespace

BENCHMARK_MAIN();
