// Fast byte searches: memmem, and the count and swap of one byte value.
#pragma once
#include <cstddef>

const char* WPmemmem(const char* haystack, size_t length, const char* needle, size_t needleLength);

// How many of the bytes [p, p + length) equal c.
size_t WPcountByte(const char* p, size_t length, char c);

// Every byte `from` in [p, p + length) becomes `to`.
void WPswapByte(char* p, size_t length, char from, char to);
