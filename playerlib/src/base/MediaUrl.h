// Media URLs: a local path is written "file://" followed by the path with the
// drive colon as '|' and backslashes as slashes (C:\music\a.mp3 is
// file://C|/music/a.mp3). Results are EngineResult codes.
#pragma once

#include <cstdint>

// 0, 2 (argument missing) or 7 (buffer too small); length is set to the size the
// URL needs, terminating zero included, in either case. A path that starts with
// one backslash is given the current drive.
int UrlFromPath(const char* path, char* buffer, uint32_t* length);
// The same with the current drive given (1 for A; 0 when there is none, as in a
// process whose current folder is a network share: the path then stays
// drive-relative, "file:///music/a.mp3").
int UrlFromPathOnDrive(const char* path, int drive, char* buffer, uint32_t* length);

// 0, 2 (argument missing, or no "file://" prefix in any case) or 7 (buffer too
// small); length is set to the size the path needs. Reads the system's own form
// and the one other programs write into playlists, "file:///C:/music/a.mp3".
int PathFromUrl(const char* url, char* buffer, uint32_t* length);

// True when the text begins with "file://" in any case.
bool IsFileUrl(const char* text);

// Upper-cases the text in place (bytes above 127 included, as the C library's
// toupper sees them in the current locale).
void StringToUpper(char* text);

// The path form of a media URL as a new malloc'd text (a copy of the text when
// it is no "file://" URL); null when out of memory. The caller frees it.
char* MediaPathCopy(const char* url);
