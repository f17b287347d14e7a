// Replace: every occurrence of the search string in the editor's text, left
// to right and without overlap, byte by byte; then report the count.
#include <cstdio>
#include <cstring>
#include <string>

#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "bytesearch.h"
#include "hugepages.h"

namespace {
WSCfunctionRegister op("change_ep", change_ep);
}

int replace_all(const char* text, size_t textLen, const char* search, size_t searchLen, const char* replacement,
                size_t replacementLen, std::string& result) {
  result.clear();
  if (searchLen == 0) return 0;
  const char* end = text + textLen;

  // First the count, so that the new text is built once at its exact size.
  int count = 0;
  for (const char* p = text; const char* hit = WPmemmem(p, static_cast<size_t>(end - p), search, searchLen);
       p = hit + searchLen)
    ++count;
  if (count == 0) return 0;

  const size_t n = static_cast<size_t>(count);
  result.reserve(textLen - n * searchLen + n * replacementLen);
  vq_adviseHugePages(result.data(), result.capacity());
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    const char* hit = WPmemmem(p, static_cast<size_t>(end - p), search, searchLen);
    result.append(p, static_cast<size_t>(hit - p));
    result.append(replacement, replacementLen);
    p = hit + searchLen;
  }
  result.append(p, static_cast<size_t>(end - p));
  return count;
}

void change_ep(WSCbase*) {
  WSCvariant text = newtext_000->getProperty(_WSNlabelString());
  WSCvariant search = newvifi_000->getProperty(_WSNlabelString());
  WSCvariant replacement = newvifi_001->getProperty(_WSNlabelString());

  std::string result;
  const int count = replace_all(text, std::strlen(text), search, std::strlen(search), replacement,
                                std::strlen(replacement), result);

  // With nothing found the text stays as it is, and a set of the same text would change nothing.
  if (count > 0) newtext_000->setProperty(_WSNlabelString(), WSCvariant(std::move(result)));

  char message[64];
  std::sprintf(message, "置換件数は、%d件です！", count);
  newmess_004->setProperty(_WSNlabelString(), WSCvariant(message));
  newmess_004->popup();
}
