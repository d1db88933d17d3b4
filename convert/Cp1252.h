// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows-1252 text is the engine's text: Windows-1252 bytes with CR LF line breaks. This file is
// the one table between those bytes and Unicode; the five bytes that Windows-1252 leaves unassigned
// (129, 141, 143, 144, 157) stand for the C1 controls of the same number, so every byte survives a
// round trip.

#include <string>
#include <string_view>

namespace scribolt {

// The Unicode code point of a Windows-1252 byte.
char32_t Cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when it has none.
int UnicodeToCp1252(char32_t codePoint);

// Appends the Windows-1252 text for one code point: its byte, or "&#N;" when it has none.
void AppendCodePoint(std::string& out, char32_t codePoint);

// Windows-1252 bytes as UTF-16 text, one UTF-16 unit per byte.
std::u16string Windows1252TextToUtf16(std::string_view bytes);

}  // namespace scribolt
