// Where the audio bytes of a media file lie: after the ID3v2 tags at its start,
// before an ID3v1 block at its end. Portable: the file is read through a
// function, so the walk also runs over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads up to count bytes at offset into buffer; returns how many it read.
typedef size_t (*AudioSpanRead)(void* source, int64_t offset, uint8_t* buffer, size_t count);

// start and end of the audio bytes of a file of size bytes: 0 <= start <= end <= size.
void FindAudioSpanIn(AudioSpanRead read, void* source, int64_t size, int64_t* start, int64_t* end);
