/*
 * Escapes a word byte by byte after cutting it, so the length limit counts the word's own bytes,
 * not the longer text shown.
 */
#include "session/printable_word.h"

std::string PrintableWord(std::string_view word) {
    static const char kHex[] = "0123456789abcdef";
    const bool cut = word.size() > kMaxShownWordLength;
    if (cut) word = word.substr(0, kMaxShownWordLength);
    std::string shown;
    shown.reserve(word.size() + 3);
    for (const char ch : word) {
        // Plain char may be signed; as unsigned, byte 0x1b gives the digits 1 and b, and bytes
        // from 0x80 up cannot index before kHex.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            shown += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            shown += ch;
        } else {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        }
    }
    if (cut) shown += "...";
    return shown;
}
