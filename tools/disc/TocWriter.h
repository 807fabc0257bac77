// TOC files for the outside CD/DVD engine, in the cdrdao TOC syntax. Each
// function opens the file, writes one block and closes it again; callers write
// the blocks in disc order. All return 0, or -1 when the file could not be
// opened or written (or the track mode is unknown; nothing is written then).
#pragma once

#include <string>

enum TocDiscType { TocCdRom = 0, TocCdDa = 1, TocCdRom2 = 2, TocCdRomXa = 3 };
enum TocTrackMode { TocMode1 = 0, TocAudio = 1, TocMode2 = 2, TocMode1Raw = 3, TocMode2Raw = 4 };

int WriteTocHeader(const char* file, int discType, const char* catalog);
int WriteTocDiscCdText(const char* file, int language, const char* title, const char* performer, const char* discId);
int WriteTocAudioTrack(const char* file);
// The last three texts (songwriter, composer, arranger) are taken and not written.
int WriteTocTrackCdText(const char* file, int language, const char* title, const char* performer, const char* isrc,
                        const char* songwriter, const char* composer, const char* arranger);
int WriteTocAudioFile(const char* file, const char* audioPath);
int WriteTocDataTrack(const char* file, int trackMode, const char* dataPath);

// A text as a TOC string body: quotes and backslashes escaped, control
// characters as three-digit octal escapes, so a text can neither end its string
// nor start a new statement.
std::string TocEscapeText(const char* text);
