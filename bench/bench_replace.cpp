// The replace scan over 100 MB of Shift_JIS text, beside memcpy of the same
// bytes (the physical limit) and the C library's memmem. Each replace builds
// its result in new memory, as the replace command does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "_procedures.h"
#include "hugepages.h"
#include "table.h"

namespace {

constexpr size_t kSize = 100u << 20;

// Japanese-looking Shift_JIS text: hiragana, kanji, ASCII and line feeds.
const std::string& text() {
  static const std::string t = [] {
    const std::string line =
        "\x82\xb1\x82\xea\x82\xcd\x83\x65\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42 text 0123456789 "
        "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\x81\x42\n";
    std::string s;
    s.reserve(kSize + line.size());
    while (s.size() < kSize) s += line;
    s.resize(kSize);
    return s;
  }();
  return t;
}

// The same text with "@#@" in every 100 bytes.
const std::string& marked() {
  static const std::string t = [] {
    std::string s = text();
    for (size_t i = 50; i + 3 < kSize; i += 100) std::memcpy(&s[i], "@#@", 3);
    return s;
  }();
  return t;
}

// A match at every byte: 'a', with a line feed every 999 bytes.
const std::string& letters() {
  static const std::string t = [] {
    std::string s(kSize, 'a');
    for (size_t i = 998; i < kSize; i += 999) s[i] = '\n';
    return s;
  }();
  return t;
}

const char kAbsent[] = "\x83\x5c\x83\x74\x83\x67";  // a word the text does not hold

void memcpy_100MB(benchmark::State& state) {
  std::vector<char> copy(kSize);
  const std::string& t = text();
  for (auto _ : state) {
    std::memcpy(copy.data(), t.data(), kSize);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// A new string holding a copy: what any replace that changes something must at least do
// (in memory that fills with huge pages, as the replace's result does).
void copy_100MB_to_new_memory(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    std::string copy;
    copy.reserve(t.size());
    vq_adviseHugePages(copy.data(), copy.capacity());
    copy.append(t);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void memmem_100MB_no_match(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) benchmark::DoNotOptimize(memmem(t.data(), kSize, kAbsent, 6));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void replaceBench(benchmark::State& state, const std::string& in, const char* search, const std::string& replacement,
                  const char* countRow) {
  int64_t count = 0;
  for (auto _ : state) {
    std::string result;
    count = replace_all(in.data(), in.size(), search, std::strlen(search), replacement.data(), replacement.size(),
                        result);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
  if (countRow) table::row(state, countRow, static_cast<double>(count), "matches");
}

void replace_100MB_no_match(benchmark::State& state) { replaceBench(state, text(), kAbsent, "X", nullptr); }

void replace_100MB_match_per_100B(benchmark::State& state) {
  replaceBench(state, marked(), "@#@", "\x92\x75", "replace_100MB_match_per_100B_count");
}

void replace_100MB_128B_replacement(benchmark::State& state) {
  replaceBench(state, marked(), "@#@", std::string(128, 'R'), nullptr);
}

// One byte for another, every byte but the line feeds a match.
void replace_100MB_one_byte_everywhere(benchmark::State& state) {
  replaceBench(state, letters(), "a", "b", "replace_100MB_one_byte_everywhere_count");
}

// Two bytes for one, a match at every other byte.
void replace_100MB_two_bytes_everywhere(benchmark::State& state) {
  replaceBench(state, letters(), "aa", "b", "replace_100MB_two_bytes_everywhere_count");
}

#define ROW(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()
ROW(memcpy_100MB);
ROW(copy_100MB_to_new_memory);
ROW(replace_100MB_no_match);
ROW(memmem_100MB_no_match);
ROW(replace_100MB_match_per_100B);
ROW(replace_100MB_128B_replacement);
ROW(replace_100MB_one_byte_everywhere);
ROW(replace_100MB_two_bytes_everywhere);

}  // namespace

int main(int argc, char** argv) { return table::runAll(argc, argv); }
