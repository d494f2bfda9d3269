// Timings of the pools, the undo history, the width conversion and the text file reader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "textutil/CTextFile.h"
#include "textutil/CUndoHistory.h"
#include "textutil/CharWidth.h"
#include "textutil/GlobalPools.h"

namespace {

// Text buffers of mixed sizes taken and returned in a sliding window, as typing does.
template <typename AllocFn, typename FreeFn>
void SlidingWindow(benchmark::State& state, AllocFn alloc, FreeFn release) {
    std::vector<void*> window(256, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        void*& slot = window[i % window.size()];
        release(slot);
        slot = alloc(16 + (i * 37) % 400);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : window)
        release(p);
}

void BM_SizeClassPool(benchmark::State& state) {
    CSizeClassPool pool(64, 64);
    SlidingWindow(
        state, [&](size_t n) { return pool.Alloc(n); }, [](void* p) { CSizeClassPool::Free(p); });
}
BENCHMARK(BM_SizeClassPool);

void BM_Malloc(benchmark::State& state) {
    SlidingWindow(
        state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_Malloc);

// One record per typed character, joined into steps of 20 by a group, with 100 levels.
void BM_UndoTyping(benchmark::State& state) {
    CUndoHistory history(100);
    int typed = 0;
    for (auto _ : state) {
        if (typed % 20 == 0)
            history.BeginGroup(0);
        history.NewRecord(1, 0);
        history.CurrentRecord()->AppendText(u"x", 1);
        if (++typed % 20 == 0)
            history.EndGroup();
    }
    while (history.GroupDepth() > 0)
        history.EndGroup();
}
BENCHMARK(BM_UndoTyping);

void BM_StrToHalfWidth(benchmark::State& state) {
    std::u16string text;
    while (text.size() < 1000000)
        text += u"ガギグゲゴＡＢＣ　漢字テキスト";
    std::u16string out(2 * text.size() + 1, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToHalfWidth(text.c_str(), out.data(), 1, 1));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StrToHalfWidth)->Unit(benchmark::kMillisecond);

// Reads a file (8 MB unless told) of Japanese lines in one encoding.
void ReadFile(benchmark::State& state, const std::string& line, size_t size = 8u << 20) {
    char path[] = "/tmp/qv_textutil_bench_XXXXXX";
    int fd = mkstemp(path);
    FILE* f = fdopen(fd, "wb");
    size_t bytes = 0;
    while (bytes < size) {
        std::fwrite(line.data(), 1, line.size(), f);
        bytes += line.size();
    }
    std::fclose(f);
    std::u16string name(path, path + std::char_traits<char>::length(path));
    for (auto _ : state) {
        CTextFile file;
        file.Open(name.c_str(), u"r");
        std::u16string out;
        size_t lines = 0;
        while (file.ReadLine(out))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    std::remove(path);
}

void BM_ReadSjisFile(benchmark::State& state) {
    ReadFile(state,
             "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67 select 1;\r\n");
}
BENCHMARK(BM_ReadSjisFile)->Unit(benchmark::kMillisecond);

// 50 MB of Shift_JIS, clean and with a pair the CP932 table lacks (0x85 0x40) in every line,
// so in every 4 KB chunk: the pairs are dropped within the chunk's one pass.
void BM_ReadSjisFile50MB(benchmark::State& state) {
    ReadFile(state,
             "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67 select 1;\r\n",
             50u << 20);
}
BENCHMARK(BM_ReadSjisFile50MB)->Unit(benchmark::kMillisecond);

void BM_ReadSjisFileUnmappedPairs50MB(benchmark::State& state) {
    ReadFile(state,
             "\x93\xFA\x96\x7B\x8C\xEA\x85\x40\x83\x65\x83\x4C\x83\x58\x83\x67 select 1;\r\n",
             50u << 20);
}
BENCHMARK(BM_ReadSjisFileUnmappedPairs50MB)->Unit(benchmark::kMillisecond);

void BM_ReadUtf8File(benchmark::State& state) {
    ReadFile(state, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD"
                    "\xE3\x82\xB9\xE3\x83\x88 select 1;\n");
}
BENCHMARK(BM_ReadUtf8File)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
