// Fast byte searches: memmem, and the count and swap of one byte value.
#pragma once
#include <cstddef>

const char* WPmemmem(const char* haystack, size_t length, const char* needle, size_t needleLength);

// How many times needle occurs in the haystack, counted left to right
// without overlap (a match starts at the first byte after the previous one),
// in one pass. 0 for an empty needle.
size_t WPcountMatches(const char* haystack, size_t length, const char* needle, size_t needleLength);

// How many of the bytes [p, p + length) equal c.
size_t WPcountByte(const char* p, size_t length, char c);

// Every byte `from` in [p, p + length) becomes `to`.
void WPswapByte(char* p, size_t length, char from, char to);
