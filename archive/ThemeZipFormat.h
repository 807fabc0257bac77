// Reading ZIP theme archives through a C stream (see ThemeZip.h for the
// archive and its records) with the one ZIP directory reader (ZipFormat.h).
// Portable: the Windows reader opens files, the fuzzer streams over bytes in
// memory.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ThemeZip.h"

int64_t ZipFileSize(FILE* file);
// Finds the end record from the back and checks it against the file (a
// directory before it that can hold its entries, one volume); false when there
// is none. Gives the bytes in front of the archive.
bool ReadZipEndRecord(FILE* file, int64_t size, ZipEndRecord* end, uint32_t* bytesBefore = nullptr);
// The end record and the directory into zip (records after a damaged one are
// lost and noted in zip->failed; entries that overlap each other or the
// directory leave no entry, each noted there): 1, or 0 when there is no
// directory.
int ReadZipDirectory(FILE* file, int64_t size, ThemeZip* zip);
// Checks the member's local header against its directory record, and that its
// data stays before the next member, and leaves the stream at its data: kTarOk
// or the failure.
int SeekZipEntryData(FILE* in, int64_t archiveSize, const ThemeZip& zip, const ThemeZipEntry& entry);
// Copies or inflates the member's data into out, checking size and CRC.
int UnpackZipData(FILE* in, FILE* out, const ZipHeaderFields& entry);
