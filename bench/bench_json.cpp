// JSON reader throughput on a generated parameter-file-like document of about 10 MB.

#include "support/json_parse.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string generatedDocument(std::size_t bytes) {
    std::string text = "{\"DOMINI\": [\n";
    for (int i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0) text += ",\n";
        text += "  {\"id\": \"" + n + "\", \"dominio\": \"host" + n + ".example\", porta: " + n +
                ", 'ratio': " + n + ".25e-1, \"on\": true, \"x\": null, /* c */ \"MICRO\": [\"a" + n +
                "\", \"b\\u00e9\\n\"]}";
    }
    text += "\n]}";
    return text;
}

void BM_JsonParse10MB(benchmark::State& state) {
    const std::string text = generatedDocument(10 << 20);
    for (auto _ : state) {
        tessaro::JsonValue tree = tessaro::JsonParse(text);
        benchmark::DoNotOptimize(tree);
        if (!tessaro::JsonParseErrors().empty()) state.SkipWithError("document did not parse cleanly");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonParse10MB)->Unit(benchmark::kMillisecond);

void BM_JsonParseDeepFaults(benchmark::State& state) {
    // Faults in every member: the error text must stay linear in the document.
    std::string text = "{";
    while (text.size() < (1u << 20)) {
        text += 'k';
        text += std::to_string(text.size());
        text += ": tx, ";
    }
    text += "}";
    for (auto _ : state) benchmark::DoNotOptimize(tessaro::JsonParse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseDeepFaults)->Unit(benchmark::kMillisecond);

void BM_JsonParseLongStringAndKey(benchmark::State& state) {
    // One 5 MB string with escapes and one 5 MB key: the string builder and the key must grow linearly.
    std::string text = "{";
    text.append(5u << 20, 'k');
    text += ": \"";
    for (std::size_t i = 0; i < (5u << 20) / 8; ++i) text += "abc\\n\\u00e9";
    text += "\"}";
    for (auto _ : state) benchmark::DoNotOptimize(tessaro::JsonParse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseLongStringAndKey)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
