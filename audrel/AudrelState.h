// What a CAudrel object keeps behind its public records.
#pragma once

#include <windows.h>

#include <sox.h>

#include <memory>
#include <string>

#include "EffectChain.h"
#include "ExternalEncoder.h"
#include "audrel.h"

enum {
    kPiVersion,
    kPiNewFile,
    kPiSeek,
    kPiGetMediaInfo,
    kPiGetMetaData,
    kPiInitReader,
    kPiStartReader,
    kPiGetData,
    kPiEndReading,
    kPiInitWriter,
    kPiStartWriter,
    kPiWriteData,
    kPiEndWriting,
    kPiSetMetaData,
    kPiClose,
    kPiCount
};

struct CAudrel::State {
    State() { InitializeCriticalSection(&readLock); }
    ~State() { DeleteCriticalSection(&readLock); }

    // EndReading may come from another thread while a read runs: the read
    // holds this lock, so the stream is never closed under it.
    CRITICAL_SECTION readLock;

    // Our own copies: the caller's path and type texts are never written to.
    std::string inPath;
    std::string inType;
    std::string outPath;
    std::string outType;
    std::string inComment;
    SoundFormatRecord inOptions = {};  // informat as the options left it
    Kind inKind = kKindNone;
    Kind outKind = kKindNone;

    sox_sample_t readBuffer[4096];
    long long readPosition = 0;  // delivered samples since the start of the data

    double volume = 1.0;
    bool volumeOn = false;
    bool preview = false;
    bool writing = false;
    bool outputCreated = false;  // WriteToFile created the file
    bool encodingFromInput = false;  // outformat's encoding was taken over, not asked for
    bool writeFailed = false;
    long long written = 0;
    std::unique_ptr<EffectChain> chain;
    std::unique_ptr<sox_sample_t[]> stage0;

    // The MP3 encoder: its handle (lame_global_flags*), the file and buffers.
    void* lame = nullptr;
    bool lameReady = false;  // parameters applied
    FILE* mp3File = nullptr;
    std::unique_ptr<unsigned char[]> mp3Out;
    std::unique_ptr<short[]> mp3Words;  // 8-bit or volume-scaled input as words
    size_t mp3WordsSize = 0;
    // Converts a merge item's PCM to the encoder's input format; none when
    // the formats are the same.
    std::unique_ptr<EffectChain> mp3Conversion;
    int mp3ConversionChannels = 0;  // of the PCM the conversion takes

    // The outside encoder library of the DllMP3* operations; made on first use.
    std::unique_ptr<ExternalEncoder> external;
};

// The type names that select a format handler of the sound library.
bool IsSoxType(const char* type);
// Whether the plug-in of a type is there, handles the type and writes it;
// asked quietly (binding it tells the user what is missing).
bool PluginWritesType(const char* type);
// Initialises the sound library once per process.
void EnsureSox();
// 16-bit PCM of this rate and channel count, of unknown length, as the
// library's effects take it.
sox_signalinfo_t SignalOf(int rate, int channels);
// Fills a library encoding from a record's size and encoding codes.
void EncodingOfRecord(const SoundFormatRecord& record, sox_encodinginfo_t* encoding);
void ResetRecord(SoundFormatRecord* record, const char* name, FILE* stream);
// Why the record's last operation failed, for the caller to show.
void SetErrorText(SoundFormatRecord* record, const char* format, ...);
// The type of a path: the text after the last "." of its file name; null when none.
const char* ExtensionOf(const std::string& path);
std::string Lower(const char* text);
bool IsRegularFile(const char* path, long long* size);
