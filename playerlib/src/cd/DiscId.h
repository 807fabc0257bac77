// The two identifiers of an audio CD: the freedb (CDDB1) number and the CD-Index
// text, both computed from the table of contents the MCI device reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CdInfo.h"

uint32_t ComputeCddbId(const CdInfo* info);
uint32_t DigitSum(uint32_t n);

// Writes the 28-character identifier; returns its length including the NUL, or 0
// when the buffer cannot hold it.
int ComputeCdIndexId(const CdInfo* info, char* out, size_t size);
// Base64 with '.' and '_' as digits 62 and 63 and '-' as the pad, a line feed
// after every 15 groups. Returns the length written including the NUL, or 0 when
// the buffer is too small.
int CdIndexBase64(char* out, size_t size, const unsigned char* in, size_t count);
int FormatText(char* buffer, size_t size, const char* format, ...);

struct Sha1Context {
    uint32_t state[5];
    uint64_t bitCount;
    unsigned char block[64];
    size_t blockUsed;
};
void Sha1Init(Sha1Context* ctx);
void Sha1Update(Sha1Context* ctx, const void* data, size_t length);
void Sha1Transform(uint32_t state[5], const unsigned char block[64]);
void Sha1Final(Sha1Context* ctx, unsigned char digest[20]);
