// CAudrel: the object, its type dispatch, reading and the media query.
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <climits>
#include <mutex>

#include "AudrelState.h"
#include "ByteOrder.h"

namespace {

// The format handlers, by the type names a path may carry.
const char* const kSoxTypes[] = {
    "aiff", "aif", "al",   "au",  "snd", "auto", "avr", "cdr", "cvs", "cvsd", "dat", "vms", "dvms", "hcom", "maud",
    "raw",  "sb",  "sf",   "sl",  "smp", "sndt", "sph", "8svx", "sw", "txw",  "ub",  "sou", "fssd", "ul",   "uw",
    "voc",  "wav", "wve",
};

const unsigned kMaxChannels = 16;

const char kOptionLetters[] = "r:v:t:c:phsuUAaigbwlfdDxV";

// The size code of what the handler reads (`precision`: the bits a sample
// decodes to), and the code of its encoding.
int SizeCodeOf(const sox_encodinginfo_t& e, unsigned precision)
{
    switch (e.encoding) {
    case SOX_ENCODING_FLOAT:
    case SOX_ENCODING_FLOAT_TEXT:
        return e.bits_per_sample > 32 ? kSizeDouble : kSizeFloat;
    case SOX_ENCODING_SIGN2:
    case SOX_ENCODING_UNSIGNED:
        if (e.bits_per_sample <= 8)
            return kSizeByte;
        if (e.bits_per_sample <= 16)
            return kSizeWord;
        if (e.bits_per_sample <= 24)
            return kSize24;
        return kSizeLong;
    default:
        // Companded and compressed encodings are delivered at the precision
        // they decode to (u-law 14 bits, A-law 13, ADPCM and GSM 16), not at
        // their stored width: only a codec of 8-bit samples gives bytes.
        return precision > 0 && precision <= 8 ? kSizeByte : kSizeWord;
    }
}

int EncodingCodeOf(sox_encoding_t encoding)
{
    switch (encoding) {
    case SOX_ENCODING_UNSIGNED:
        return kEncUnsigned;
    case SOX_ENCODING_ULAW:
        return kEncULaw;
    case SOX_ENCODING_ALAW:
        return kEncALaw;
    case SOX_ENCODING_MS_ADPCM:
        return kEncAdpcm;
    case SOX_ENCODING_IMA_ADPCM:
        return kEncImaAdpcm;
    case SOX_ENCODING_GSM:
        return kEncGsm;
    default:
        return kEncSigned;
    }
}

// Bits and stored bytes of one sample by size code; floats are 32 and 64 bits.
int BitsOfSizeCode(int size)
{
    static const int kBits[] = {0, 8, 16, 24, 32, 32, 64, 80};
    return size >= 1 && size <= 7 ? kBits[size] : 0;
}

bool SignalOfRecord(const SoundFormatRecord& record, sox_signalinfo_t* signal)
{
    memset(signal, 0, sizeof *signal);
    signal->precision = 0;
    signal->length = SOX_UNSPEC;
    bool any = false;
    if (record.rate > 0) {
        signal->rate = record.rate;
        any = true;
    }
    if (record.channels > 0) {
        signal->channels = static_cast<unsigned>(record.channels);
        any = true;
    }
    return any;
}

// Handlers of the sound library that never return from a file shorter than
// their header: such files are refused before the handler sees them.
const struct {
    const char* type;
    long long minimum;
} kShortestInputs[] = {
    {"txw", 32},
};

// Where a WAV file's samples lie and how they are stored, from its header.
struct WaveLayout {
    sox_encoding_t encoding = SOX_ENCODING_UNKNOWN;
    unsigned bits = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    long long dataStart = 0;
    long long dataBytes = 0;
};

// The sound library's WAV reader walks the chunks after the samples one
// header at a time up to the end of the file, refilling its buffer at each
// step. A long tail that is no chain of chunks (zeros past a wrapped 32-bit
// data size, a file grown past its header, a sparse file) makes that walk
// take hours for a few gigabytes. True for such a file, with its layout; a
// short tail or one that starts a chunk is left to the library.
const long long kLongestTailWalk = 1 << 20;

bool IsChunkId(const unsigned char* id)
{
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7E)
            return false;
    return true;
}

bool WaveTailStallsTheReader(const char* path, WaveLayout* layout)
{
    long long size = 0;
    if (!IsRegularFile(path, &size) || size < 44 + kLongestTailWalk)
        return false;
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    auto readAt = [file](long long offset, unsigned char* bytes, size_t count) {
        return _fseeki64(file, offset, SEEK_SET) == 0 && fread(bytes, 1, count, file) == count;
    };
    unsigned char head[16];
    bool stalls = false;
    bool haveFormat = false;
    unsigned tag = 0;
    if (readAt(0, head, 12) && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0) {
        long long at = 12;
        // A bounded walk to the samples: a header has a handful of chunks.
        for (int chunk = 0; chunk < 64 && at + 8 <= size && readAt(at, head, 8); ++chunk) {
            long long length = static_cast<long long>(GetLe32(head + 4));
            if (memcmp(head, "fmt ", 4) == 0 && length >= 16) {
                unsigned char format[16];
                if (!readAt(at + 8, format, sizeof format))
                    break;
                tag = GetLe16(format);
                layout->channels = GetLe16(format + 2);
                layout->rate = static_cast<unsigned>(GetLe32(format + 4));
                layout->bits = GetLe16(format + 14);
                haveFormat = true;
            } else if (memcmp(head, "data", 4) == 0) {
                layout->dataStart = at + 8;
                layout->dataBytes = length < size - layout->dataStart ? length : size - layout->dataStart;
                long long end = layout->dataStart + length + (length & 1);
                unsigned char next[8];
                stalls = haveFormat && size - end >= kLongestTailWalk && readAt(end, next, sizeof next) &&
                         !IsChunkId(next);
                break;
            }
            at += 8 + length + (length & 1);
        }
    }
    fclose(file);
    if (!stalls || layout->channels == 0 || layout->channels > kMaxChannels || layout->rate == 0)
        return false;
    // Plain samples only: a compressed format's blocks need its own reader.
    if (tag == 1 && (layout->bits == 8 || layout->bits == 16 || layout->bits == 24 || layout->bits == 32))
        layout->encoding = layout->bits == 8 ? SOX_ENCODING_UNSIGNED : SOX_ENCODING_SIGN2;
    else if (tag == 3 && (layout->bits == 32 || layout->bits == 64))
        layout->encoding = SOX_ENCODING_FLOAT;
    else
        return false;
    return true;
}

// The samples of such a file, read raw between the bounds its header gives:
// what the library's WAV reader would deliver, without its walk of the tail.
sox_format_t* OpenWaveSamples(const char* path, const WaveLayout& layout)
{
    sox_signalinfo_t signal;
    memset(&signal, 0, sizeof signal);
    signal.rate = layout.rate;
    signal.channels = layout.channels;
    signal.precision = layout.bits;
    sox_uint64_t samples = static_cast<sox_uint64_t>(layout.dataBytes / (layout.bits / 8)) / layout.channels *
                           layout.channels;
    signal.length = samples;
    sox_encodinginfo_t encoding;
    memset(&encoding, 0, sizeof encoding);
    encoding.encoding = layout.encoding;
    encoding.bits_per_sample = layout.bits;
    encoding.reverse_bytes = encoding.reverse_nibbles = encoding.reverse_bits = sox_option_default;
    sox_format_t* ft = sox_open_read(path, &signal, &encoding, "raw");
    if (!ft)
        return nullptr;
    ft->signal.length = samples;
    ft->data_start = static_cast<sox_uint64_t>(layout.dataStart);
    if (sox_seek(ft, 0, SOX_SEEK_SET) != SOX_SUCCESS) {
        sox_close(ft);
        return nullptr;
    }
    return ft;
}

// A stream of OpenWaveSamples: raw, starting past the file's first byte.
bool IsWaveSamples(const sox_format_t* ft)
{
    return ft->data_start > 0 && ft->filetype && strcmp(ft->filetype, "raw") == 0;
}

sox_format_t* OpenSoxInput(const SoundFormatRecord& record, const char* path, const char* type)
{
    EnsureSox();
    long long size = 0;
    for (const auto& entry : kShortestInputs)
        if (type && strcmp(type, entry.type) == 0 && (!IsRegularFile(path, &size) || size < entry.minimum))
            return nullptr;
    WaveLayout layout;
    if ((!type || strcmp(type, "wav") == 0 || strcmp(type, "auto") == 0) && WaveTailStallsTheReader(path, &layout))
        return OpenWaveSamples(path, layout);
    sox_signalinfo_t signal;
    sox_encodinginfo_t encoding;
    bool haveSignal = SignalOfRecord(record, &signal);
    EncodingOfRecord(record, &encoding);
    bool haveEncoding = record.size > 0 || record.encoding > 0 || record.swap;
    const char* handlerType = type && strcmp(type, "auto") != 0 ? type : nullptr;
    sox_format_t* ft = sox_open_read(path, haveSignal ? &signal : nullptr, haveEncoding ? &encoding : nullptr,
                                     handlerType);
    // A header claiming no rate, no channels or an absurd number of them is
    // damaged; callers size their blocks by the channel count.
    if (ft && (ft->signal.channels == 0 || ft->signal.channels > kMaxChannels || !(ft->signal.rate > 0))) {
        sox_close(ft);
        ft = nullptr;
    }
    return ft;
}

// The library seeks compressed encodings to a block boundary, not to the
// sample; and its smp handler keeps counting from the old position.
bool HasFixedSampleSize(sox_encoding_t encoding)
{
    return encoding == SOX_ENCODING_SIGN2 || encoding == SOX_ENCODING_UNSIGNED || encoding == SOX_ENCODING_FLOAT ||
           encoding == SOX_ENCODING_ULAW || encoding == SOX_ENCODING_ALAW;
}

// True when a stream that ran dry had promised more samples. Lengths from
// 0x7FFFFFFF up are the mark of a header written before its length was known
// (a data size of 0xFFFFFFFF), not a promise.
bool EndsBeforeItsLength(const sox_format_t* ft, const char* type, long long delivered)
{
    // Only these types store their length; the others' is an estimate from
    // the file's size, for some encodings a wrong one (CVSD counts double).
    static const char* const kStoredLength[] = {"wav", "aiff", "aif", "au", "snd", "8svx", "sf", "sph", "smp"};
    bool stored = false;
    for (const char* name : kStoredLength)
        stored = stored || (type && strcmp(type, name) == 0);
    sox_uint64_t length = ft->signal.length;
    if (!stored)
        return false;
    if (length == 0 || length == SOX_UNSPEC || length == SOX_IGNORE_LENGTH || length >= 0x7FFFFFFFu)
        return false;
    return static_cast<sox_uint64_t>(delivered) < length;
}

// Opens the input again with the options the caller gave, not with what the
// header filled in since.
sox_format_t* ReopenInput(SoundFormatRecord* record, const SoundFormatRecord& options)
{
    if (record->stream)
        sox_close(static_cast<sox_format_t*>(record->stream));
    sox_format_t* ft = OpenSoxInput(options, record->filename, record->filetype);
    record->stream = ft;
    record->file = ft ? static_cast<FILE*>(ft->fp) : nullptr;
    return ft;
}

}  // namespace

void ResetRecord(SoundFormatRecord* record, const char* name, FILE* stream)
{
    memset(record, 0, sizeof *record);
    record->size = -1;
    record->encoding = -1;
    record->channels = -1;
    record->filename = const_cast<char*>(name);
    record->file = stream;
}

void SetErrorText(SoundFormatRecord* record, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(record->errorText, sizeof record->errorText, format, args);
    va_end(args);
    record->errorText[sizeof record->errorText - 1] = '\0';
}

// The type of a path: the text after the last "." of its file name.
const char* ExtensionOf(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return nullptr;
    return path.c_str() + dot + 1;
}

std::string Lower(const char* text)
{
    std::string result(text ? text : "");
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool IsRegularFile(const char* path, long long* size)
{
    struct _stati64 info;
    if (_stati64(path, &info) != 0)
        return false;
    if (size)
        *size = info.st_size;
    return (info.st_mode & _S_IFREG) != 0;
}

// KOVA_SOX_VERBOSE=1..6 shows the sound library's own messages on stderr.
static void LSX_API PrintSoxMessage(unsigned level, const char* file, const char* format, va_list args)
{
    fprintf(stderr, "sox %s: ", file);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
}

void EnsureSox()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sox_globals_t* globals = sox_get_globals();
        // The sound library reports through its own handler; a library of a GUI
        // program has no console to print to.
        const char* verbose = getenv("KOVA_SOX_VERBOSE");
        globals->verbosity = verbose ? static_cast<unsigned>(atoi(verbose)) : 0;
        globals->output_message_handler = verbose ? PrintSoxMessage : nullptr;
        // Output streams are fully buffered with 16384 bytes.
        globals->bufsiz = 16384;
        sox_init();
    });
}

bool IsSoxType(const char* type)
{
    if (!type)
        return false;
    for (const char* name : kSoxTypes)
        if (_stricmp(name, type) == 0)
            return true;
    return false;
}

void EncodingOfRecord(const SoundFormatRecord& record, sox_encodinginfo_t* e)
{
    // The library's initialiser leaves opposite_endian as it finds it.
    memset(e, 0, sizeof *e);
    sox_init_encodinginfo(e);
    switch (record.size) {
    case kSizeByte:
        e->bits_per_sample = 8;
        break;
    case kSizeWord:
        e->bits_per_sample = 16;
        break;
    case kSize24:
        e->bits_per_sample = 24;
        break;
    case kSizeLong:
        e->bits_per_sample = 32;
        break;
    case kSizeFloat:
        e->encoding = SOX_ENCODING_FLOAT;
        e->bits_per_sample = 32;
        break;
    case kSizeDouble:
        e->encoding = SOX_ENCODING_FLOAT;
        e->bits_per_sample = 64;
        break;
    default:
        break;  // unset, or 80-bit floats, which the library has no handler for
    }
    if (e->encoding != SOX_ENCODING_FLOAT) {
        switch (record.encoding) {
        case kEncUnsigned:
            e->encoding = SOX_ENCODING_UNSIGNED;
            break;
        case kEncSigned:
            e->encoding = SOX_ENCODING_SIGN2;
            break;
        case kEncULaw:
            e->encoding = SOX_ENCODING_ULAW;
            e->bits_per_sample = 8;
            break;
        case kEncALaw:
            e->encoding = SOX_ENCODING_ALAW;
            e->bits_per_sample = 8;
            break;
        case kEncAdpcm:
            e->encoding = SOX_ENCODING_MS_ADPCM;
            e->bits_per_sample = 4;
            break;
        case kEncImaAdpcm:
            e->encoding = SOX_ENCODING_IMA_ADPCM;
            e->bits_per_sample = 4;
            break;
        case kEncGsm:
            e->encoding = SOX_ENCODING_GSM;
            e->bits_per_sample = 0;
            break;
        default:
            break;
        }
    }
    if (record.swap)
        e->reverse_bytes = sox_option_yes;
}

CAudrel::CAudrel() : m_module(nullptr), m_pluginHandle(0), m_state(new State)
{
    memset(&informat, 0, sizeof informat);
    memset(&outformat, 0, sizeof outformat);
    memset(m_pluginName, 0, sizeof m_pluginName);
    memset(m_pi, 0, sizeof m_pi);
    MP3InitInfo(0, nullptr);
}

CAudrel::~CAudrel()
{
    // Streams the caller left open are closed here rather than leaked.
    CloseInput();
    Mp3Release();
    if (outformat.stream)
        sox_close(static_cast<sox_format_t*>(outformat.stream));
    delete m_state;
}

int CAudrel::initInformat()
{
    ResetRecord(&informat, "input", stdin);
    m_state->readPosition = 0;
    return 0;
}

int CAudrel::IsMP3File(const char* type)
{
    if (!type || (type[0] != 'm' && type[0] != 'M') || (type[1] != 'p' && type[1] != 'P'))
        return -1;
    return type[2] >= '0' && type[2] <= '9' ? 0 : -1;
}

CAudrel::Kind CAudrel::KindOf(char* type, bool* pluginMissing)
{
    *pluginMissing = false;
    if (IsMP3File(type) == 0)
        return kKindMp3;
    int plugin = IsPluginFile(type);
    if (plugin == 0)
        *pluginMissing = true;
    if (plugin >= 0)
        return kKindPlugin;
    return IsSoxType(type) ? kKindSox : kKindNone;
}

int CAudrel::ScanOptions(SoundFormatRecord* record, int count, char** options, int* next)
{
    // Single-letter options as a command line has them; options[0] is the
    // program name, as usual.
    int index = 1;
    for (; index < count && options && options[index]; ++index) {
        const char* word = options[index];
        if (word[0] != '-' || word[1] == '\0')
            break;
        if (strcmp(word, "--") == 0) {
            ++index;
            break;
        }
        for (const char* p = word + 1; *p; ++p) {
            const char* letter = strchr(kOptionLetters, *p);
            if (!letter || *p == ':') {
                fprintf(stderr, "%s: illegal option -- %c\n", options[0] ? options[0] : "", *p);
                return -1;
            }
            const char* argument = nullptr;
            if (letter[1] == ':') {
                if (p[1]) {
                    argument = p + 1;
                } else if (index + 1 < count && options[index + 1]) {
                    argument = options[++index];
                } else {
                    fprintf(stderr, "%s: option requires an argument -- %c\n", options[0] ? options[0] : "", *p);
                    return -1;
                }
            }
            switch (*p) {
            case 'r': {
                long rate = strtol(argument, nullptr, 10);
                if (rate > 0 && rate < INT_MAX)
                    record->rate = static_cast<int>(rate);
                break;
            }
            case 'v':
                m_state->volumeOn = true;
                break;
            case 't': {
                std::string& type = record == &informat ? m_state->inType : m_state->outType;
                type = argument[0] == '.' ? argument + 1 : argument;
                record->filetype = &type[0];
                break;
            }
            case 'p':
                m_state->preview = true;
                break;
            case 's': record->encoding = kEncSigned; break;
            case 'u': record->encoding = kEncUnsigned; break;
            case 'U': record->encoding = kEncULaw; break;
            case 'A': record->encoding = kEncALaw; break;
            case 'a': record->encoding = kEncAdpcm; break;
            case 'i': record->encoding = kEncImaAdpcm; break;
            case 'g': record->encoding = kEncGsm; break;
            case 'b': record->size = kSizeByte; break;
            case 'w': record->size = kSizeWord; break;
            case 'l': record->size = kSizeLong; break;
            case 'f': record->size = kSizeFloat; break;
            case 'd': record->size = kSizeDouble; break;
            case 'D': record->size = kSizeExtended; break;
            case 'x': record->swap = 1; break;
            default:
                break;  // c, h, V
            }
            if (argument)
                break;
        }
    }
    if (next)
        *next = index;
    return 0;
}

int CAudrel::GetFromFile(const char* path, int count, char** options)
{
    CloseInput();
    initInformat();
    if (!path || !*path)
        return -1;
    State& s = *m_state;
    s.inPath = path;
    s.inType.clear();
    s.writing = false;
    informat.filename = &s.inPath[0];
    if (ScanOptions(&informat, count, options, nullptr) != 0)
        return -1;
    s.inOptions = informat;
    if (!informat.filetype) {
        const char* extension = ExtensionOf(s.inPath);
        s.inType = extension ? extension : "auto";
    }
    s.inType = Lower(s.inType.c_str());
    informat.filetype = &s.inType[0];

    bool missing = false;
    s.inKind = KindOf(informat.filetype, &missing);
    if (s.inKind == kKindPlugin) {
        if (missing)
            return -1;
        m_pluginHandle = 0;
        PiNewFileProc newFile = reinterpret_cast<PiNewFileProc>(m_pi[kPiNewFile]);
        return newFile ? newFile(&m_pluginHandle, informat.filename, informat.filetype) : -1;
    }
    FILE* probe = fopen(informat.filename, "rb");
    if (!probe)
        return -1;
    fclose(probe);
    informat.seekable = IsRegularFile(informat.filename, nullptr) ? 1 : 0;
    informat.comment = informat.filename;
    return 0;
}

int CAudrel::ReadAudioHeader()
{
    State& s = *m_state;
    if (s.inKind == kKindPlugin) {
        PiHandleProc initReader = reinterpret_cast<PiHandleProc>(m_pi[kPiInitReader]);
        PiGetMediaInfoProc mediaInfo = reinterpret_cast<PiGetMediaInfoProc>(m_pi[kPiGetMediaInfo]);
        PiHandleProc startReader = reinterpret_cast<PiHandleProc>(m_pi[kPiStartReader]);
        if (!m_module || !initReader || !mediaInfo || !startReader)
            return -1;
        PluginWaveFormat format;
        memset(&format, 0, sizeof format);
        int seconds = 0;
        if (initReader(m_pluginHandle, 0) == -1 || mediaInfo(m_pluginHandle, &format, &seconds) == -1)
            return -1;
        if (format.channels == 0 || format.samplesPerSec == 0 || format.bitsPerSample == 0 || seconds < 0)
            return -1;
        informat.rate = static_cast<int>(format.samplesPerSec);
        informat.encoding = kEncSigned;
        informat.channels = format.channels;
        informat.size = format.bitsPerSample / 8;
        int unit = seconds > 30 ? 1024 : 1;
        long long bytes = static_cast<long long>(seconds) * format.avgBytesPerSec / 1024 / unit;
        outformat.rate = seconds;
        outformat.encoding = unit;
        outformat.size = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
        return startReader(m_pluginHandle, 0);
    }
    if (s.inKind != kKindSox || s.inPath.empty())
        return -1;
    EnterCriticalSection(&s.readLock);
    if (informat.stream)
        sox_close(static_cast<sox_format_t*>(informat.stream));
    sox_format_t* ft = OpenSoxInput(s.inOptions, informat.filename, informat.filetype);
    informat.stream = ft;
    s.readPosition = 0;
    if (ft) {
        informat.rate = static_cast<int>(ft->signal.rate + 0.5);
        informat.channels = static_cast<int>(ft->signal.channels);
        informat.size = SizeCodeOf(ft->encoding, ft->signal.precision);
        informat.encoding = EncodingCodeOf(ft->encoding.encoding);
        informat.file = static_cast<FILE*>(ft->fp);
        informat.errorCode = 0;
        if (ft->oob.comments && ft->oob.comments[0]) {
            s.inComment = ft->oob.comments[0];
            informat.comment = &s.inComment[0];
        }
    }
    LeaveCriticalSection(&s.readLock);
    return ft ? 0 : -1;
}

int CAudrel::ReadAudioData(unsigned char* buffer, int count)
{
    State& s = *m_state;
    if (!buffer || count <= 0)
        return 0;
    if (s.inKind == kKindPlugin) {
        PiGetDataProc getData = reinterpret_cast<PiGetDataProc>(m_pi[kPiGetData]);
        if (!m_module)
            return 0;
        if (!getData)
            return -1;  // the plug-in lacks it: never call through null
        EnterCriticalSection(&s.readLock);
        int result = getData(m_pluginHandle, buffer, count);
        LeaveCriticalSection(&s.readLock);
        if (result < 0) {
            informat.errorCode = result;
            SetErrorText(&informat, "%s: the %s plug-in failed to read", informat.filename, m_pluginName);
            return -1;
        }
        return result > count ? count : result;
    }
    EnterCriticalSection(&s.readLock);
    sox_format_t* ft = static_cast<sox_format_t*>(informat.stream);
    int delivered = 0;
    if (ft) {
        bool bytes = informat.size == kSizeByte;
        int width = bytes ? 1 : 2;
        size_t wanted = static_cast<size_t>(count / width);
        memset(buffer, 0, count);
        unsigned char* out = buffer;
        // A call may ask for more than the read buffer holds: it is read in
        // pieces of the buffer's size.
        while (wanted > 0) {
            size_t piece = wanted < 4096 ? wanted : 4096;
            size_t got = sox_read(ft, s.readBuffer, piece);
            if (got == 0 || got > piece)
                break;
            for (size_t i = 0; i < got; ++i) {
                sox_sample_t sample = s.readBuffer[i];
                if (bytes) {
                    *out++ = static_cast<unsigned char>((sample >> 24) + 128);
                } else {
                    int word = sample >> 16;
                    *out++ = static_cast<unsigned char>(word & 0xFF);
                    *out++ = static_cast<unsigned char>((word >> 8) & 0xFF);
                }
            }
            s.readPosition += static_cast<long long>(got);
            wanted -= got;
            if (got < piece)
                break;
        }
        delivered = static_cast<int>(out - buffer);
        informat.errorCode = ft->sox_errno;
        // A read that stops short of what the header promised, or on an I/O
        // error, is a damaged or cut file, never its end: the caller must not
        // take a truncated conversion as complete. The handlers' own error
        // number is no guide: some set it at every end, from a stale errno.
        FILE* fp = static_cast<FILE*>(ft->fp);
        bool failed = wanted > 0 && ((fp && ferror(fp)) || EndsBeforeItsLength(ft, ft->filetype, s.readPosition));
        if (failed && informat.errorCode == 0)
            informat.errorCode = SOX_EOF;
        if (failed) {
            SetErrorText(&informat, "%s: the file ends or fails to read after %lld samples%s", informat.filename,
                         s.readPosition, ft->sox_errstr[0] ? (std::string(": ") + ft->sox_errstr).c_str() : "");
            delivered = -1;
        }
    }
    LeaveCriticalSection(&s.readLock);
    return delivered;
}

int CAudrel::MoveReadPointer(int offset)
{
    State& s = *m_state;
    if (s.inKind == kKindPlugin) {
        PiSeekProc seek = reinterpret_cast<PiSeekProc>(m_pi[kPiSeek]);
        if (!m_module)
            return 0;
        return seek ? seek(m_pluginHandle, offset) : -1;
    }
    EnterCriticalSection(&s.readLock);
    sox_format_t* ft = static_cast<sox_format_t*>(informat.stream);
    int result = -1;
    if (ft && offset >= 0) {
        // The offset counts bytes of the PCM we deliver, never bytes of the
        // file: for 32-bit, float and compressed files the two differ.
        int width = informat.size == kSizeByte ? 1 : 2;
        unsigned channels = ft->signal.channels ? ft->signal.channels : 1;
        sox_uint64_t target = static_cast<sox_uint64_t>(offset / width) / channels * channels;
        // A fresh stream: the library's own seek does not recover a stream
        // that has hit its end. Formats without a sample-exact seek are read
        // up to the target.
        ft = ReopenInput(&informat, s.inOptions);
        sox_uint64_t length = ft ? ft->signal.length : SOX_UNSPEC;
        if (length != SOX_UNSPEC && length != SOX_IGNORE_LENGTH && target > length)
            target = length / channels * channels;
        bool canSeek = ft && ft->seekable && ft->handler.seek && HasFixedSampleSize(ft->encoding.encoding) &&
                       strcmp(informat.filetype, "smp") != 0;
        bool sought = ft && target > 0 && canSeek && sox_seek(ft, target, SOX_SEEK_SET) == SOX_SUCCESS;
        // The library stops a raw stream at its length counted from where
        // reading starts: a WAV's samples read raw end where the header says.
        if (sought && IsWaveSamples(ft))
            ft->signal.length = length > target ? length - target : 0;
        if (ft && target > 0 && !sought) {
            if (canSeek)
                ft = ReopenInput(&informat, s.inOptions);  // the failed seek may have moved it
            sox_uint64_t skipped = 0;
            while (ft && skipped < target) {
                size_t piece = target - skipped < 4096 ? static_cast<size_t>(target - skipped) : 4096;
                size_t got = sox_read(ft, s.readBuffer, piece);
                if (got == 0)
                    break;
                skipped += got;
            }
            target = skipped;
        }
        bool moved = ft != nullptr;
        if (moved) {
            s.readPosition = static_cast<long long>(target);
            result = static_cast<int>(target * width);
        }
    }
    LeaveCriticalSection(&s.readLock);
    return result;
}

int CAudrel::CloseInput()
{
    State& s = *m_state;
    EnterCriticalSection(&s.readLock);
    if (s.inKind == kKindPlugin) {
        PiHandleProc endReading = reinterpret_cast<PiHandleProc>(m_pi[kPiEndReading]);
        if (m_module && endReading)
            endReading(m_pluginHandle, 0);
        m_pluginHandle = 0;
    }
    if (informat.stream)
        sox_close(static_cast<sox_format_t*>(informat.stream));
    informat.stream = nullptr;
    informat.file = nullptr;
    s.inKind = kKindNone;
    LeaveCriticalSection(&s.readLock);
    return 0;
}

int CAudrel::EndReading() { return CloseInput(); }

int CAudrel::ReadAudioMetaData(ID3Info* info, int kind)
{
    PiMetaDataProc getMeta = reinterpret_cast<PiMetaDataProc>(m_pi[kPiGetMetaData]);
    if (m_state->inKind != kKindPlugin || !m_module || !getMeta)
        return 0;
    return getMeta(m_pluginHandle, info, kind);
}

int CAudrel::cleanup()
{
    CloseInput();
    if (outformat.stream)
        sox_close(static_cast<sox_format_t*>(outformat.stream));
    outformat.stream = nullptr;
    outformat.file = nullptr;
    return 0;
}

int CAudrel::GetMediaFileInfo(const char* path, MediaFileInfo* info)
{
    if (!path || !*path || !info)
        return -1;
    initInformat();
    std::string file(path);
    const char* extension = ExtensionOf(file);
    std::string type = Lower(extension ? extension : "auto");
    memset(info->type, 0, sizeof info->type);
    strncpy(info->type, type.c_str(), sizeof info->type - 1);
    informat.filename = &file[0];
    informat.filetype = &type[0];

    long long bytes = 0;
    bool missing = false;
    Kind kind = KindOf(&type[0], &missing);
    if (kind == kKindPlugin) {
        if (missing)
            return -1;
        PiNewFileProc newFile = reinterpret_cast<PiNewFileProc>(m_pi[kPiNewFile]);
        PiHandleProc initReader = reinterpret_cast<PiHandleProc>(m_pi[kPiInitReader]);
        PiGetMediaInfoProc mediaInfo = reinterpret_cast<PiGetMediaInfoProc>(m_pi[kPiGetMediaInfo]);
        PiMetaDataProc getMeta = reinterpret_cast<PiMetaDataProc>(m_pi[kPiGetMetaData]);
        PiHandleProc endReading = reinterpret_cast<PiHandleProc>(m_pi[kPiEndReading]);
        m_pluginHandle = 0;
        if (!newFile || newFile(&m_pluginHandle, informat.filename, informat.filetype) == -1)
            return -1;
        int result = initReader ? initReader(m_pluginHandle, 0) : -1;
        if (result != -1) {
            PluginWaveFormat format;
            memset(&format, 0, sizeof format);
            int seconds = 0;
            result = mediaInfo ? mediaInfo(m_pluginHandle, &format, &seconds) : -1;
            if (result != -1) {
                info->channels = format.channels;
                info->rate = static_cast<int>(format.samplesPerSec);
                info->bits = format.bitsPerSample;
                info->duration = seconds;
                IsRegularFile(path, &bytes);
                info->fileSize = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
                result = getMeta ? getMeta(m_pluginHandle, info->id3v1, 1) : -1;
            }
        }
        if (endReading)
            endReading(m_pluginHandle, 0);
        m_pluginHandle = 0;
        return result;
    }
    if (kind != kKindSox)
        return -1;
    bool regular = IsRegularFile(path, &bytes);
    sox_format_t* ft = regular ? OpenSoxInput(informat, path, informat.filetype) : nullptr;
    if (!ft)
        return -1;
    int size = SizeCodeOf(ft->encoding, ft->signal.precision);
    int channels = static_cast<int>(ft->signal.channels);
    int rate = static_cast<int>(ft->signal.rate + 0.5);
    info->bits = BitsOfSizeCode(size);
    info->channels = channels;
    info->rate = rate;
    // The record's field is 32 bits: a larger file reads as the largest
    // positive size rather than a negative one.
    info->fileSize = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
    int result = -1;
    info->duration = 0;
    if (size && channels && rate) {
        sox_uint64_t length = ft->signal.length;
        long long frames;
        if (length != 0 && length != SOX_UNSPEC && length != SOX_IGNORE_LENGTH)
            frames = static_cast<long long>(length / channels);
        else
            frames = bytes / (BitsOfSizeCode(size) / 8) / channels;
        long long seconds = frames / rate;
        info->duration = seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
        const char* annotation = ft->oob.comments && ft->oob.comments[0] ? ft->oob.comments[0] : "";
        memset(info->comment, 0, sizeof info->comment);
        strncpy(info->comment, annotation, sizeof info->comment - 1);
        result = 0;
    }
    sox_close(ft);
    return result;
}
