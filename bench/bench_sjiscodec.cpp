// Throughput of the Shift_JIS codec on ~10 MB documents: decode (bytes -> UTF-16, done on every
// programmatic set of the editor's text) and encode (UTF-16 -> bytes).
//
#include "sjiscodec_qt.h"
#include "table.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kDocumentBytes = 10 * 1024 * 1024;

// Text made of lines of words; japaneseShare is the percentage of words in Japanese.
std::string makeDocument(int japaneseShare) {
  static const char* const ascii[] = {"int", "value", "= 0;", "return", "config.ini", "TODO",
                                      "2024-05-01", "(x, y)", "http://example.com/", "\t//"};
  static const char16_t* const japanese[] = {u"日本語の文章", u"テキスト", u"置換しました",
                                             u"ファイルを開く", u"ｶﾀｶﾅ", u"漢字と仮名", u"「引用」",
                                             u"①②③", u"ＡＢＣ", u"～"};
  // Each Japanese word is encoded to Shift_JIS once, before any document is built; a word the
  // codec refuses ends the program.
  std::string jp[10];
  for (int i = 0; i < 10; ++i)
    if (!sjis::encode(QStringView(japanese[i]), jp[i])) std::abort();

  std::string doc;
  // The last word may pass the size by its own length plus one separator, which the extra 256
  // bytes reserved cover.
  doc.reserve(kDocumentBytes + 256);
  // A fixed seed makes each share give the same document on every run.
  uint32_t seed = 12345;
  int words = 0;
  while (doc.size() < kDocumentBytes) {
    seed = seed * 1103515245u + 12345u;
    // r % 100 picks the language and (r / 100) % 10 the word: r = 1234 at share 30 gives 34, not
    // below 30, so ASCII word 2, "= 0;".
    const uint32_t r = seed >> 8;
    doc += int(r % 100) < japaneseShare ? jp[(r / 100) % 10] : std::string(ascii[(r / 100) % 10]);
    // Every twelfth word ends a line; the others are followed by a space.
    doc += ++words % 12 == 0 ? '\n' : ' ';
  }
  return doc;
}

const std::string& document(int japaneseShare) {
  // One slot per share from 0 to 100, each built on first request and kept, so the benchmarks of
  // one argument share a document.
  static std::string docs[101];
  std::string& d = docs[japaneseShare];
  if (d.empty()) d = makeDocument(japaneseShare);
  return d;
}

void sjis_decode_10MB(benchmark::State& state) {
  const std::string& doc = document(int(state.range(0)));
  for (auto _ : state) {
    QString text = sjis::decode(doc.data(), doc.size());
    benchmark::DoNotOptimize(text.constData());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void sjis_encode_10MB(benchmark::State& state) {
  const std::string& doc = document(int(state.range(0)));
  // Decoded once outside the loop, so only encoding is timed; out is cleared and reused each
  // iteration.
  const QString text = sjis::decode(doc.data(), doc.size());
  std::string out;
  for (auto _ : state) {
    out.clear();
    if (!sjis::encode(text, out)) state.SkipWithError("encode refused the document");
    benchmark::DoNotOptimize(out.data());
  }
  // Bytes are counted on the Shift_JIS size in every benchmark, so all rates compare with
  // memcpy_10MB.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void sjis_char_count_10MB(benchmark::State& state) {
  const std::string& doc = document(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sjis::charCount(doc.data(), doc.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

// Memory copy of the same bytes: the physical limit.
void memcpy_10MB(benchmark::State& state) {
  const std::string& doc = document(int(state.range(0)));
  std::string copy(doc.size(), '\0');
  for (auto _ : state) {
    std::memcpy(&copy[0], doc.data(), doc.size());
    // ClobberMemory keeps the copy from being dropped as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

// Argument: percentage of words in Japanese (0 = pure ASCII).
#define SJIS_ARGS ArgName("japanese_pct")->Arg(0)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)
BENCHMARK(memcpy_10MB)->SJIS_ARGS;
BENCHMARK(sjis_decode_10MB)->SJIS_ARGS;
BENCHMARK(sjis_encode_10MB)->SJIS_ARGS;
BENCHMARK(sjis_char_count_10MB)->SJIS_ARGS;

}  // namespace

int main(int argc, char** argv) { return table::runAll(argc, argv); }
