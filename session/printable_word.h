#pragma once
// A word from a file, made safe to print in a one-line message: bytes other
// than printable ASCII are written as \xHH (so an escape sequence cannot reach
// the terminal and a NUL cannot cut the line short), a backslash as \\, and a
// long word is cut.

#include <string>
#include <string_view>

/// Longest part of a word shown, in bytes of the word.
constexpr std::size_t kMaxShownWordLength = 64;

/// `word` escaped and, past kMaxShownWordLength bytes, cut with "...".
std::string PrintableWord(std::string_view word);
