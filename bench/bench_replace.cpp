// The replace scan over 100 MB of Shift_JIS text, beside memcpy of the same
// bytes (the physical limit). Prints "name value unit" lines.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "_procedures.h"

namespace {

constexpr size_t kSize = 100u << 20;

// Japanese-looking Shift_JIS text: hiragana, kanji, ASCII and line feeds.
std::string makeText(size_t size) {
  const std::string line =
      "\x82\xb1\x82\xea\x82\xcd\x83\x65\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42 text 0123456789 "
      "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\x81\x42\n";
  std::string text;
  text.reserve(size + line.size());
  while (text.size() < size) text += line;
  text.resize(size);
  return text;
}

template <class F>
double bestSeconds(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

void report(const char* name, double seconds, size_t bytes) {
  std::printf("%s %.0f MB/s\n", name, bytes / seconds / 1e6);
  std::fflush(stdout);
}

}  // namespace

int main() {
  const std::string text = makeText(kSize);
  std::string result;
  result.reserve(kSize * 2);

  std::vector<char> copy(kSize);
  report("memcpy_100MB", bestSeconds(5, [&] { std::memcpy(copy.data(), text.data(), kSize); }), kSize);

  const char* none = "\x83\x5c\x83\x74\x83\x67";  // a word the text does not hold
  int count = 0;
  report("replace_100MB_no_match",
         bestSeconds(5, [&] { count = replace_all(text.data(), kSize, none, 6, "X", 1, result); }), kSize);
  if (count != 0) std::fprintf(stderr, "unexpected count %d\n", count);
  report("libc_memmem_100MB_no_match",
         bestSeconds(5, [&] {
           const void* volatile found = memmem(text.data(), kSize, none, 6);
           (void)found;
         }),
         kSize);

  // One match in every 100 bytes.
  std::string marked = text;
  for (size_t i = 50; i + 3 < kSize; i += 100) std::memcpy(&marked[i], "@#@", 3);
  report("replace_100MB_match_per_100B",
         bestSeconds(5, [&] { count = replace_all(marked.data(), kSize, "@#@", 3, "\x92\x75", 2, result); }), kSize);
  std::printf("replace_100MB_match_per_100B_count %d matches\n", count);

  const std::string longReplacement(128, 'R');
  report("replace_100MB_128B_replacement", bestSeconds(3, [&] {
           count = replace_all(marked.data(), kSize, "@#@", 3, longReplacement.data(), 128, result);
         }),
         kSize);
  return 0;
}
