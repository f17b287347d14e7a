// The fast byte search finds exactly what memmem finds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "bytesearch.h"

namespace {

long viaLibc(const std::string& hay, const std::string& needle) {
  const void* p = memmem(hay.data(), hay.size(), needle.data(), needle.size());
  return p ? static_cast<const char*>(p) - hay.data() : -1;
}

long viaFast(const std::string& hay, const std::string& needle) {
  const char* p = WPmemmem(hay.data(), hay.size(), needle.data(), needle.size());
  return p ? p - hay.data() : -1;
}

TEST(ByteSearch, EdgesOfTheBlocks) {
  struct Case {
    std::string hay, needle;
  } cases[] = {
      {"", "a"},
      {"a", "a"},
      {"ab", "abc"},
      {std::string(15, 'x') + "ab", "ab"},               // last start before a block's end
      {std::string(16, 'x') + "ab", "ab"},               // first start of the second block
      {std::string(31, 'x') + "abc", "abc"},             // only in the tail loop
      {"aXbaab" + std::string(40, 'a') + "b", "aab"},     // first and last byte match, middle not
      {"\x83\x41\x83\x42", "\x41\x83"},                  // across a double-byte boundary
      {std::string(100, 'a'), std::string(100, 'a')},
      {std::string(100, 'a'), std::string(99, 'a') + "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(viaFast(c.hay, c.needle), viaLibc(c.hay, c.needle)) << c.needle;
}

TEST(ByteSearch, AgreesWithMemmemOnRandomText) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    // A small alphabet makes near matches common.
    std::string hay(random() % 200, ' '), needle(1 + random() % 6, ' ');
    for (char& c : hay) c = static_cast<char>('a' + random() % 3);
    for (char& c : needle) c = static_cast<char>('a' + random() % 3);
    ASSERT_EQ(viaFast(hay, needle), viaLibc(hay, needle)) << hay << " / " << needle;
  }
}

}  // namespace
