// The fast byte searches find exactly what memmem and a plain loop find.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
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

TEST(ByteCount, AgreesWithAPlainCount) {
  std::mt19937 random(5);
  // Past 255 blocks of 16 every byte lane has been summed at least once.
  for (size_t length : {0, 1, 15, 16, 17, 255 * 16, 255 * 16 + 1, 255 * 16 * 3 + 9, 100000}) {
    std::string all(length, '\x83');
    EXPECT_EQ(WPcountByte(all.data(), all.size(), '\x83'), length);
    std::string mixed(length, ' ');
    for (char& c : mixed) c = "a\x83\n\xff"[random() % 4];
    for (char c : {'a', '\x83', '\xff', 'z'})
      EXPECT_EQ(WPcountByte(mixed.data(), mixed.size(), c), static_cast<size_t>(std::count(mixed.begin(), mixed.end(), c)))
          << length;
  }
}

// Left to right, without overlap: a match starts after the end of the one before.
size_t countReference(const std::string& hay, const std::string& needle) {
  size_t count = 0;
  for (size_t at = 0; (at = hay.find(needle, at)) != std::string::npos; at += needle.size()) ++count;
  return count;
}

size_t countFast(const std::string& hay, const std::string& needle) {
  return WPcountMatches(hay.data(), hay.size(), needle.data(), needle.size());
}

TEST(MatchCount, AgreesWithAPlainCount) {
  struct Case {
    std::string hay, needle;
  } cases[] = {
      {std::string(100, 'a'), "aa"},                      // overlapping candidates everywhere
      {std::string(101, 'a'), "aaa"},
      {"abababab" + std::string(60, 'x') + "ababa", "aba"},  // a match reaching into the next block
      {std::string(31, 'x') + "ab" + std::string(40, 'x'), "ab"},  // across two blocks of 32
      {std::string(30, 'x') + "abc", "abc"},              // only in the tail loop
      {std::string(200, 'a'), std::string(128, 'a')},     // longer than a block
      {"\x83\x41\x83\x41\x83", "\x41\x83"},            // across double-byte boundaries
      {"ab", "abc"},
      {"", "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(countFast(c.hay, c.needle), countReference(c.hay, c.needle)) << c.needle;
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    // A small alphabet makes matches that overlap, and near matches, common.
    std::string hay(random() % 300, ' '), needle(2 + random() % (round % 10 == 0 ? 70 : 5), ' ');
    for (char& c : hay) c = static_cast<char>('a' + random() % 2);
    for (char& c : needle) c = static_cast<char>('a' + random() % 2);
    if (round % 3 == 0) hay.insert(random() % (hay.size() + 1), needle + needle.substr(0, needle.size() / 2) + needle);
    ASSERT_EQ(countFast(hay, needle), countReference(hay, needle)) << hay << " / " << needle;
  }
}

TEST(ByteSwap, ChangesThatByteOnly) {
  std::mt19937 random(9);
  for (size_t length : {0, 1, 15, 16, 17, 33, 1000}) {
    std::string text(length, ' ');
    for (char& c : text) c = "a\x83\n\xff"[random() % 4];
    for (auto [from, to] : {std::pair{'\x83', '\x81'}, std::pair{'a', '\xff'}, std::pair{'\n', 'a'}}) {
      std::string swapped = text;
      WPswapByte(swapped.data(), swapped.size(), from, to);
      std::string expected = text;
      std::replace(expected.begin(), expected.end(), from, to);
      EXPECT_EQ(swapped, expected) << length;
    }
  }
}

// Offsets and counts past 2^31 and 2^32, in 4.5 GB of zero pages that take no memory until written.
TEST(ByteSearch, OffsetsAndCountsPast32Bits) {
  const size_t size = (9ull << 29) + 5;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no room for a 4.5 GB sparse mapping: " << std::strerror(errno);
  char* hay = static_cast<char*>(map);
  EXPECT_EQ(WPcountByte(hay, size, '\0'), size);
  const std::string needle = "x\x83y";
  for (size_t at : {(1ull << 31) - 1, (1ull << 32) - 2, (1ull << 32) + 7}) {
    std::memcpy(hay + at, needle.data(), needle.size());
    EXPECT_EQ(WPmemmem(hay, size, needle.data(), needle.size()), hay + at) << at;
    EXPECT_EQ(WPmemmem(hay, size, "\x83", 1), hay + at + 1) << at;
    EXPECT_EQ(WPcountByte(hay, size, '\x83'), 1u) << at;
    std::memset(hay + at, 0, needle.size());
  }
  munmap(map, size);
}

}  // namespace
