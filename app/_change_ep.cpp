// Replace: every occurrence of the search string in the editor's text, left
// to right and without overlap, byte by byte; then report the count.
#include <cstdio>
#include <cstring>
#include <string>

#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

namespace {
WSCfunctionRegister op("change_ep", change_ep);
}

int replace_all(const char* text, size_t textLen, const char* search, size_t searchLen, const char* replacement,
                size_t replacementLen, std::string& result) {
  result.clear();
  if (searchLen == 0 || searchLen > textLen) {
    result.assign(text, textLen);
    return 0;
  }
  result.reserve(textLen);
  int count = 0;
  const char* p = text;
  const char* end = text + textLen;
  while (const void* found = memmem(p, static_cast<size_t>(end - p), search, searchLen)) {
    const char* hit = static_cast<const char*>(found);
    result.append(p, static_cast<size_t>(hit - p));
    result.append(replacement, replacementLen);
    ++count;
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

  newtext_000->setProperty(_WSNlabelString(), WSCvariant(std::move(result)));

  char message[64];
  std::sprintf(message, "置換件数は、%d件です！", count);
  newmess_004->setProperty(_WSNlabelString(), WSCvariant(message));
  newmess_004->popup();
}
