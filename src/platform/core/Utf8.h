#pragma once
// UTF-8, one code point at a time: the one place that knows its byte forms. Text is UTF-8 inside
// the process; these serve the edges that read or write it by code point (case mapping, code
// page conversion, escapes in descriptions and JSON).
#include <cstddef>
#include <string>

namespace plat {

// Decodes the sequence starting at s[i] into `cp` and answers its length in bytes; 0 when it is
// malformed there (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or
// cut short by the end of the text).
size_t DecodeUtf8(const std::string& s, size_t i, char32_t& cp);
// Appends the UTF-8 form of `cp` (1 to 4 bytes).
void AppendUtf8(std::string& out, char32_t cp);

// Characters typed as key messages arrive one UTF-8 byte at a time. Adds `byte` to `pending` and
// answers the whole character once it is complete: "" while more bytes are due and for a stray
// continuation byte (dropped); a single-byte character comes back at once and drops whatever was
// pending.
std::string CollectTypedByte(std::string& pending, char byte);

}  // namespace plat
