// Messages of the disc text formats (a refused xmcd line, a catalog number left
// out of a TOC). The parsers are plain C++; where the text ends up is the edge's
// business: a message box in the program, a recorder in tests.
#pragma once

typedef void (*DiscMessageSink)(const char* text);

void ShowDiscMessage(const char* text);

// Replaces where messages go (null restores the platform's own); returns the previous sink.
DiscMessageSink SetDiscMessageSink(DiscMessageSink sink);

// The platform's own sink, defined once per build: DiscMessageWin32.cpp or DiscMessageHost.cpp.
void PlatformDiscMessage(const char* text);
