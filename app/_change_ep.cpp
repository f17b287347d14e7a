// Replace: every occurrence of the search string in the editor's text, left
// to right and without overlap, byte by byte; then report the count.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "WSCfunctionRegister.h"
#include "WSCmessageDialog.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "bytesearch.h"
#include "hugepages.h"

namespace {
WSCfunctionRegister op("change_ep", change_ep);

// The new text did not fit in memory: the text stays as it was.
void report_no_room() {
  WSCmessageDialog* message = WSGIappMessageDialog();
  message->setProperty(_WSNtitleString(), WSCvariant("エラー"));
  message->setProperty(_WSNwidth(), WSCvariant(420));
  message->setProperty(_WSNheight(), WSCvariant(100));
  message->setProperty(_WSNdefaultPosition(), WSCvariant(1));
  message->setProperty(_WSNlabelString(), WSCvariant("メモリが足りないため、置換できませんでした！"));
  message->setProperty(_WSNok(), WSCvariant(0));
  message->setProperty(_WSNno(), WSCvariant(0));
  message->setProperty(_WSNcancelString(), WSCvariant("閉じる"));
  message->popup();
  message->setProperty(_WSNok(), WSCvariant(1));  // the close question expects its OK button
}
}  // namespace

int64_t count_matches(const char* text, size_t textLen, const char* search, size_t searchLen) {
  return static_cast<int64_t>(WPcountMatches(text, textLen, search, searchLen));
}

void format_count_message(char (&message)[64], int64_t count) {
  // The text's 20 bytes, at most 20 characters of a 64-bit count, the NUL.
  std::snprintf(message, sizeof message, "置換件数は、%" PRId64 "件です！", count);
}

int64_t replace_all(const char* text, size_t textLen, const char* search, size_t searchLen, const char* replacement,
                    size_t replacementLen, std::string& result) {
  result.clear();
  if (searchLen == 0) return 0;
  const char* end = text + textLen;

  // First the count, so that the new text is built in one allocation.
  const size_t count = static_cast<size_t>(count_matches(text, textLen, search, searchLen));
  if (count == 0) return 0;

  // With room for the keys typed next: the editor takes this buffer and writes them in place.
  result.reserve(textLen - count * searchLen + count * replacementLen + 64 * 1024);
  vq_adviseHugePages(result.data(), result.capacity());
  if (searchLen == 1 && replacementLen == 1) {
    // One byte for another: copied and swapped in pieces that stay in the cache.
    constexpr size_t kPiece = 64 * 1024;
    for (size_t at = 0; at < textLen; at += kPiece) {
      const size_t n = std::min(kPiece, textLen - at);
      result.append(text + at, n);
      WPswapByte(result.data() + at, n, search[0], replacement[0]);
    }
    return static_cast<int64_t>(count);
  }
  const char* p = text;
  for (size_t i = 0; i < count; ++i) {
    const char* hit = WPmemmem(p, static_cast<size_t>(end - p), search, searchLen);
    result.append(p, static_cast<size_t>(hit - p));
    result.append(replacement, replacementLen);
    p = hit + searchLen;
  }
  result.append(p, static_cast<size_t>(end - p));
  return static_cast<int64_t>(count);
}

void change_ep(WSCbase*) {
  WSCvariant text = newtext_000->getProperty(_WSNlabelString());
  WSCvariant search = newvifi_000->getProperty(_WSNlabelString());
  WSCvariant replacement = newvifi_001->getProperty(_WSNlabelString());

  std::string result;
  int64_t count = 0;
  try {
    count = replace_all(text, std::strlen(text), search, std::strlen(search), replacement, std::strlen(replacement),
                        result);
    // With nothing found the text stays as it is, and a set of the same text would change nothing.
    // The editor takes the new text whole or, short of room for its lines, not at all.
    if (count > 0) newtext_000->setProperty(_WSNlabelString(), WSCvariant(std::move(result)));
  } catch (const std::bad_alloc&) {
    report_no_room();
    return;
  }

  char message[64];
  format_count_message(message, count);
  newmess_004->setProperty(_WSNlabelString(), WSCvariant(message));
  newmess_004->popup();
}
