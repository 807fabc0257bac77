// Text between the system's code pages (the ANSI and OEM ones, UTF-8) and
// UTF-16, which the wide file calls take: the one conversion for names that
// other programs wrote in a code page of their own.
#pragma once

#include <string>

// The bytes of the code page (CP_ACP, CP_OEMCP, CP_UTF8 ...) in UTF-16; false
// (and *wide empty) for bytes that are no text in it, such as broken UTF-8,
// which would otherwise come out holding replacement characters.
bool WideFromCodePage(const std::string& text, unsigned codePage, std::wstring* wide);

// The UTF-16 text in the code page. A character the code page has no form
// for stands as "?", and *lossless (when given) is false; no look-alike is
// put in its place.
std::string CodePageFromWide(const std::wstring& text, unsigned codePage, bool* lossless = nullptr);

// A name or path of the ANSI code page (the framework's texts, a null one
// included) in UTF-16 for the wide calls: WideFromCodePage, empty for bytes
// that are no text in it.
std::wstring WideFromAnsi(const char* text);
