// Reading ZIP theme archives through a C stream (see ThemeZip.h for the
// archive and its records). Portable: the Windows reader opens files, the
// fuzzer streams over bytes in memory.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ThemeZip.h"

int64_t ZipFileSize(FILE* file);
// Finds the end record from the back; false when there is none.
bool ReadZipEndRecord(FILE* file, int64_t size, ZipEndRecord* end);
// One central directory record at the stream's position, with its name.
bool ReadZipCentralEntry(FILE* file, ZipCentralEntry* entry);
// The end record and the directory into zip (records after a damaged one are
// lost and noted in zip->failed): 1, or 0 when there is no directory.
int ReadZipDirectory(FILE* file, int64_t size, ThemeZip* zip);
// Checks the member's local header and leaves the stream at its data: kTarOk
// or the failure.
int SeekZipEntryData(FILE* in, int64_t archiveSize, const ZipCentralEntry& entry);
// Copies or inflates the member's data into out, checking size and CRC.
int UnpackZipData(FILE* in, FILE* out, const ZipCentralEntry& entry);
