// The exported interface of the audio conversion library `audrel`.
#pragma once

#if defined(_WIN32) && defined(AUDREL_BUILD)
#define AUDREL_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(AUDREL_STATIC)
#define AUDREL_API __declspec(dllimport)
#else
#define AUDREL_API
#endif

#include <stddef.h>
#include <stdio.h>

// The table of translated texts. The key of every text is its English wording:
// GetText returns the current language's text, or the key when there is none.
class AUDREL_API CLang {
public:
    enum {
        kCodeSize = 32,
        kPathSize = 260,
        kMaxLanguages = 32,
        kListLineLimit = 259,
        kTextLineLimit = 519,
        kMaxKeyLength = 259,
    };

    CLang();
    ~CLang();

    int Init(const char* folder);
    int SetLang(const char* code);
    int SetLangIndex(int index);
    const char* GetLang();
    int GetLangIndex();
    int GetLangNumber();
    const char* GetLangName(int index);
    const char* GetDatDir();
    const char* GetText(const char* key);

private:
    struct Texts;

    int Load();
    int LoadLang(const char* path);
    int Clear();
    static int add_string(char** table, int index, const char* string);
    static const char* get_string(char** table, int index);
    static int free_strings(char** table);

    char m_lang[kCodeSize];
    char m_defaultLang[kCodeSize];
    char m_datDir[kPathSize];
    char m_listPath[kPathSize];
    // The loaded language file. Look-ups on other threads may still hold texts
    // of a table that a language switch replaces, so replaced tables are kept
    // until the object is destroyed; the current one is published as one pointer.
    Texts* volatile m_texts;
    Texts* m_retired;
    char* m_codes[kMaxLanguages + 1];
    char* m_names[kMaxLanguages + 1];
    int m_langCount;
    int m_langIndex;
};

// The CLang object constructed last, or null before any.
AUDREL_API CLang* GetLangPointer();

// ---------------------------------------------------------------------------
// Records shared with the application. Their layout is part of the interface:
// the application creates and owns them, the library fills and reads them.

// A track's tag. Texts are heap copies owned by the record; null when absent.
class AUDREL_API ID3Info {
public:
    ID3Info();
    ~ID3Info();
    ID3Info(const ID3Info&) = delete;
    ID3Info& operator=(const ID3Info&) = delete;

    // Each replaces one text: null changes nothing (0); "" leaves none (0);
    // otherwise the result is the copy's length + 1.
    int SetArtist(const char* text);
    int SetAlbum(const char* text);
    int SetTitle(const char* text);
    int SetGenre(const char* text);
    int SetComment(const char* text);
    int SetComposer(const char* text);
    int SetOrigArtist(const char* text);
    int SetCopyright(const char* text);
    int SetUrl(const char* text);
    int SetEncoder(const char* text);

    char* artist;
    char* album;
    char* title;
    char* genre;  // its first byte is the ID3v1 genre number
    char* comment;
    unsigned char* data;
    int dataLength;
    char* composer;
    char* origArtist;
    char* copyright;
    char* url;
    char* encoder;
    int year;   // 0 = none
    int track;  // 0 = none
    int tagFlag;  // 1: the media query reads the file's ID3v1 tag into the record
    int reserved[3];
    int crc;
    int original;
    int emphasis;
    int copyrightBit;
};

// One media file, or the target format of a conversion.
class AUDREL_API MediaFileInfo {
public:
    enum { kTypeSize = 12, kCommentSize = 264, kOptionWords = 5 };

    MediaFileInfo();
    ~MediaFileInfo();
    MediaFileInfo(const MediaFileInfo&) = delete;
    MediaFileInfo& operator=(const MediaFileInfo&) = delete;

    // Same rule as the ID3Info setters.
    int SetPath(const char* text);
    // Copies at most 11 characters into the type ("" for null); the stored
    // length + 1.
    int SetFormatName(const char* text);
    // Copies at most 260 characters, the rest of the field zeroed ("" for
    // null); the stored length + 1.
    int SetComment(const char* text);
    // The pipeline's format before a run: 2 channels, 16 bits, 48000 Hz; the
    // types "hcom" and "sb" take 1 channel, 8 bits and 22050 Hz on both sides,
    // "wve" 1 channel, 8 bits and 8000 Hz.
    void ResetOutputFormat();

    char* path;
    char type[kTypeSize];  // extension without the dot, at most 11 characters
    char comment[kCommentSize];
    int channels;
    int bits;
    int rate;
    int outChannels;
    int outRate;
    int outBits;
    // 32 bits by layout: a file of 2 GB or more reads as 0x7FFFFFFF here.
    int fileSize;
    int duration;  // whole seconds
    int changeMode;
    int mergeLink;
    int quality;  // MP3 quality 1..9, -1 when unknown
    float volume;
    int options[kOptionWords];
    ID3Info* id3v1;
    ID3Info* id3v2;
};

// ---------------------------------------------------------------------------
// The media plug-in contract: kovapi<name>.dll exports these C functions.

#pragma pack(push, 1)
// The audio format exchanged with plug-ins, laid out as WAVEFORMATEX.
struct PluginWaveFormat {
    unsigned short formatTag;
    unsigned short channels;
    unsigned int samplesPerSec;
    unsigned int avgBytesPerSec;
    unsigned short blockAlign;
    unsigned short bitsPerSample;
    unsigned short extraSize;
};
#pragma pack(pop)

extern "C" {
typedef int(__cdecl* PiVersionProc)(char* name, char* list, int* a, int* b, int* c);
typedef int(__cdecl* PiNewFileProc)(int* handle, const char* path, const char* type);
typedef int(__cdecl* PiSeekProc)(int handle, int offset);
typedef int(__cdecl* PiGetMediaInfoProc)(int handle, PluginWaveFormat* format, int* seconds);
typedef int(__cdecl* PiMetaDataProc)(int handle, ID3Info* info, int kind);
typedef int(__cdecl* PiHandleProc)(int handle, int flag);
typedef int(__cdecl* PiGetDataProc)(int handle, unsigned char* buffer, int bytes);
typedef int(__cdecl* PiInitWriterProc)(int handle, PluginWaveFormat* in, PluginWaveFormat* out, int flag);
typedef int(__cdecl* PiWriteDataProc)(int handle, short* words, int count);
}

// ---------------------------------------------------------------------------
// The conversion class.

// Codes of SoundFormatRecord::size (bytes per sample, or a float kind).
enum {
    kSizeByte = 1,
    kSizeWord = 2,
    kSize24 = 3,
    kSizeLong = 4,
    kSizeFloat = 5,
    kSizeDouble = 6,
    kSizeExtended = 7,
};
// Codes of SoundFormatRecord::encoding.
enum {
    kEncUnsigned = 1,
    kEncSigned = 2,
    kEncULaw = 3,
    kEncALaw = 4,
    kEncAdpcm = 5,
    kEncImaAdpcm = 6,
    kEncGsm = 7,
};

// One side of a conversion. The texts are not owned by the record.
struct SoundFormatRecord {
    int rate;      // samples per second per channel, 0 unset
    int size;      // kSize*, -1 unset
    int encoding;  // kEnc*, -1 unset
    int channels;  // -1 unset
    char swap;
    char seekable;
    char* filename;
    char* filetype;
    char* comment;
    FILE* file;
    int errorCode;
    // The sound library's stream; callers never touch it.
    void* stream;
    char errorText[256];
};

// The MP3 encoder's settings as callers set and read them. MP3InitInfo resets
// them to the defaults; MP3SetParams applies them and fills the derived fields.
struct Mp3EncoderSettings {
    enum : unsigned { kSamplesUnknown = 0xFFFFFFFFu };
    unsigned sampleCount;  // input samples per channel, or kSamplesUnknown
    int inChannels;
    int inRate;
    int outRate;  // 0: the encoder chooses; MP3SetParams writes back its choice
    int quality;  // 0 best .. 9 worst
    int mode;     // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int modeFixed;
    int copyright;
    int original;
    int errorProtection;
    int emphasis;
    int granules;  // set by MP3SetParams: per frame, 2 at 32 kHz and above
    int outChannels;
    float resampleRatio;  // set by MP3SetParams: inRate / outRate
    int bitrate;          // kbit/s
};

class AUDREL_API CAudrel {
public:
    CAudrel();
    ~CAudrel();
    CAudrel(const CAudrel&) = delete;
    CAudrel& operator=(const CAudrel&) = delete;

    // Reading.
    int initInformat();
    int GetFromFile(const char* path, int count, char** options);
    int ReadAudioHeader();
    // PCM: unsigned 8-bit for files of one-byte samples, else signed 16-bit
    // little-endian. Returns the bytes delivered, 0 at the end.
    int ReadAudioData(unsigned char* buffer, int count);
    // The offset and the result count bytes of that PCM; -1 on failure.
    int MoveReadPointer(int offset);
    // May come from another thread while a read runs: it waits for the read.
    int EndReading();
    int ReadAudioMetaData(ID3Info* info, int kind);
    int cleanup();

    // Writing.
    int initOutformat();
    int WriteToFile(const char* path);
    int SetOutFile(const char* path);
    int AdjustVolume(float factor);
    int PrepareToWrite(int count, char** options);
    int WriteAudioMetaData(ID3Info* info, int kind);
    int WriteAudioHeader();
    // count 16-bit words (for 8-bit input: 2 x count unsigned bytes); the
    // samples written, -1 when any write of the call failed.
    int WriteAudioData(short* words, int count);
    int EndWriting();
    int process();

    int GetMediaFileInfo(const char* path, MediaFileInfo* info);

    // MP3 encoding driven directly: MP3InitInfo, set mp3Settings, MP3SetParams,
    // MP3WriteTo, MP3EncodeBuffer per block, MP3EncodeFinish. Each answers 0 or -1.
    int MP3InitInfo(int count, char** options);
    int MP3SetParams();
    int MP3WriteTo(const char* path);
    // count interleaved 16-bit values of mp3Settings.inChannels channels (or of
    // the format MP3SetInputFormat named); any count.
    int MP3EncodeBuffer(short* words, int count);
    // The PCM of the following MP3EncodeBuffer calls comes at this rate and
    // channel count (the next item of a merge): where it differs from the
    // running encoder's input, the sound library's channel and rate effects
    // convert it first. What the effects still held of the previous format is
    // encoded before. 0, or -1 without a running stream.
    int MP3SetInputFormat(int rate, int channels);
    int MP3EncodeFinish();
    Mp3EncoderSettings mp3Settings;

    // The outside MP3 encoder library (BLADEENC.DLL), loaded by name: DllMP3Init,
    // then DllMP3GetReadSize and DllMP3EncodeChunk per chunk, DllMP3Close. Nothing
    // in the program calls them; they serve other users of this library.
    // Init: 0, or -1 when the library is missing or incomplete, the encoder
    // refuses the stream or the file cannot be created (then nothing is open).
    int DllMP3Init(const char* path, int rate, int channels);
    // Bytes of PCM one chunk takes; 0 without a running stream.
    int DllMP3GetReadSize();
    // Any number of bytes of 16-bit PCM (handed on in chunks the encoder
    // takes); the MP3 bytes written, or -1.
    int DllMP3EncodeChunk(unsigned char* buffer, int bytes);
    // Flushes and closes the stream and both files; -1 when the output is not
    // complete (no running stream, a flush or write failure).
    int DllMP3Close();
    // Raw 16-bit PCM for DllMP3Process; 0, or -1 when it cannot be opened.
    int DllMP3SetFromFile(const char* path);
    int DllMP3Process();

    static int IsMP3File(const char* type);
    // 1 when a file of the type can be written from PCM of these channels,
    // bits and rate (as the output record asks for them), 0 when its writer
    // refuses it or would quietly make it another format; asks nothing of
    // the user.
    static int CanWriteType(const char* type, int channels, int bits, int rate);
    // Lower-cases the type text in place.
    int IsPluginFile(char* type);
    void* GetPluginProc(void* library, const char* name);

    SoundFormatRecord informat;
    SoundFormatRecord outformat;

    struct State;  // the library's own; opaque to callers

private:
    enum Kind { kKindSox, kKindMp3, kKindPlugin, kKindNone };
    Kind KindOf(char* type, bool* pluginMissing);
    int BindPlugin(const char* type);
    int ScanOptions(SoundFormatRecord* record, int count, char** options, int* next);
    int CloseInput();
    int BuildChain(int count, char** options, int firstEffect);
    int FlushChain(bool drain);

    // MP3 output goes through the encoder library; these are its hooks in the
    // write operations.
    int Mp3Prepare();
    int Mp3Write(short* words, int count);
    int Mp3End();
    void Mp3Release();

    void* m_module;        // the library loaded last
    char m_pluginName[32]; // the plug-in whose functions are bound
    int m_pluginHandle;
    void* m_pi[15];
    State* m_state;
};
