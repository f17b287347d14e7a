// A key and a Backspace in the editor's text model alone, on line 1 of texts
// of many lines, beside a key at the start of a text of one line: there the
// key costs only the move of the bytes after it, the price of one contiguous
// text. Each text is built as Open builds it (room reserved, pieces of 255
// bytes appended), and each key asks for the longest line after it, as the
// view does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "table.h"
#include "textmodel.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kFileBytes = 100u << 20;

// The editor's text of a 100 MB file of `line` CR LF repeated (LF in the editor);
// with no line, the file is one line of digits.
std::unique_ptr<TextModel> build(const std::string& line, bool oneLine) {
  std::string text;
  if (oneLine) {
    text.assign(kFileBytes, '0');
  } else {
    text.reserve(kFileBytes);
    for (size_t fileBytes = 0; fileBytes + line.size() + 2 <= kFileBytes; fileBytes += line.size() + 2)
      text.append(line).push_back('\n');
  }
  auto m = std::make_unique<TextModel>();
  m->reserve(text.size());
  for (size_t at = 0; at < text.size(); at += 255) m->append(text.data() + at, std::min<size_t>(255, text.size() - at));
  return m;
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double referenceMs = 0;

// Keys at `at` of the text; each timed with the longest line asked after it.
double keys(benchmark::State& state, TextModel& m, size_t at) {
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    m.splice(at, 0, "a", 1);
    benchmark::DoNotOptimize(m.longestLine());
    const double s = seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  return total * 1e3 / static_cast<double>(state.iterations());
}

// A key at the end of line 1 makes it the one longest line; the Backspace
// after it, timed, shrinks it back to the length all other lines share.
double backspaces(benchmark::State& state, TextModel& m) {
  double total = 0;
  const size_t end = m.lineEnd(0);
  for (auto _ : state) {
    m.splice(end, 0, "a", 1);
    benchmark::DoNotOptimize(m.longestLine());
    const auto t0 = Clock::now();
    m.splice(end, 1, nullptr, 0);
    benchmark::DoNotOptimize(m.longestLine());
    const double s = seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  return total * 1e3 / static_cast<double>(state.iterations());
}

void versus(benchmark::State& state, const char* name, double ms) {
  if (referenceMs > 0) table::row(state, name, ms / referenceMs, "x");
}

void model_key_start_line_100MB(benchmark::State& state) {
  auto m = build("", true);
  referenceMs = keys(state, *m, 0);
}

void model_key_line_1_100MB_8digit(benchmark::State& state) {
  auto m = build("00000000", false);
  versus(state, "model_key_line_1_100MB_8digit_vs_ref", keys(state, *m, m->lineEnd(0)));
}

void model_backspace_longest_100MB_8digit(benchmark::State& state) {
  auto m = build("00000000", false);
  versus(state, "model_backspace_longest_100MB_8digit_vs_ref", backspaces(state, *m));
}

void model_key_line_1_100MB_empty_lines(benchmark::State& state) {
  auto m = build("", false);
  versus(state, "model_key_line_1_100MB_empty_lines_vs_ref", keys(state, *m, 0));
}

void model_backspace_longest_100MB_empty_lines(benchmark::State& state) {
  auto m = build("", false);
  versus(state, "model_backspace_longest_100MB_empty_lines_vs_ref", backspaces(state, *m));
}

#define KEY(f) BENCHMARK(f)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond)
KEY(model_key_start_line_100MB);
KEY(model_key_line_1_100MB_8digit);
KEY(model_backspace_longest_100MB_8digit);
KEY(model_key_line_1_100MB_empty_lines);
KEY(model_backspace_longest_100MB_empty_lines);

}  // namespace

int main(int argc, char** argv) { return table::runAll(argc, argv); }
