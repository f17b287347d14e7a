// A fast memmem: the first occurrence of needle in haystack, or null.
#pragma once
#include <cstddef>

const char* WPmemmem(const char* haystack, size_t length, const char* needle, size_t needleLength);
