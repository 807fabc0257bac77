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

// The ANSI form of a wide name or path, for what takes ANSI paths; false (and
// *ansi empty) when a character of it has none in the ANSI code page, or the
// code page would give back another name. The replacement the code page would
// put there ("?") is a wildcard to the shell: such a path reaches other
// files, or none.
bool AnsiFormOfWide(const std::wstring& wide, std::string* ansi);

// The ANSI path by which what takes ANSI paths alone (the player, its play
// list reader, the format readers) reaches the file: its own ANSI form, else
// its short (8.3) form when the volume keeps one the code page holds. False
// (*ansi empty) when there is neither: then the file cannot be handed on.
bool ReachableAnsiForm(const std::wstring& wide, std::string* ansi);

// The name the user knows a file by, from the ANSI path that reaches it: the
// path in UTF-16 with each short form in it made long again. A path that names
// no file (a URL, a file gone) comes back as it is, in UTF-16.
std::wstring ShownNameOf(const char* ansiPath);
