// CAudrel: writing, the automatic effects and the volume.
#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "AudrelState.h"
#include "Id3v1.h"

namespace {

const size_t kStageSamples = 16384;

struct SinkContext {
    SoundFormatRecord* record;
    CAudrel::State* state;
};

bool RecordFilled(const SoundFormatRecord& r) { return r.rate > 0 && r.channels > 0; }

// Points the output record at our own copy of the path and its lower-cased
// type (null without an extension); false for no path.
bool NameOutput(SoundFormatRecord* record, CAudrel::State* s, const char* path)
{
    if (!path || !*path)
        return false;
    s->outPath = path;
    record->filename = &s->outPath[0];
    const char* extension = ExtensionOf(s->outPath);
    s->outType = Lower(extension ? extension : "");
    record->filetype = extension ? &s->outType[0] : nullptr;
    return true;
}

// What the caller left unset on the output side follows the input.
void FillUnsetFrom(SoundFormatRecord* out, const SoundFormatRecord& in, bool* encodingFromInput)
{
    *encodingFromInput = out->encoding == -1 && in.encoding != -1;
    if (out->rate == 0)
        out->rate = in.rate;
    if (out->size == -1)
        out->size = in.size;
    if (out->encoding == -1)
        out->encoding = in.encoding;
    if (out->channels == -1)
        out->channels = in.channels;
    if (!out->comment)
        out->comment = in.comment;
}

const char* EncodingName(int encoding)
{
    static const char* const kNames[] = {"", "unsigned", "signed", "u-law", "A-law", "ADPCM", "IMA ADPCM", "GSM"};
    return encoding >= 1 && encoding <= 7 ? kNames[encoding] : "linear";
}

}  // namespace

sox_signalinfo_t SignalOf(int rate, int channels)
{
    sox_signalinfo_t signal;
    memset(&signal, 0, sizeof signal);
    signal.rate = rate;
    signal.channels = static_cast<unsigned>(channels);
    signal.precision = 16;
    signal.length = SOX_UNSPEC;
    return signal;
}

// The last stage's samples go to the format handler; a short write is a write
// error (a full disk), remembered for the whole call.
static bool WriteToHandler(void* context, const sox_sample_t* samples, size_t count)
{
    SinkContext* sink = static_cast<SinkContext*>(context);
    sox_format_t* ft = static_cast<sox_format_t*>(sink->record->stream);
    if (!sink->state->writing)
        return true;
    if (!ft) {
        sink->state->writeFailed = true;
        return false;
    }
    size_t done = sox_write(ft, samples, count);
    sink->state->written += static_cast<long long>(done);
    if (done != count) {
        sink->record->errorCode = ft->sox_errno ? ft->sox_errno : 1;
        sink->state->writeFailed = true;
        return false;
    }
    return true;
}

int CAudrel::initOutformat()
{
    ResetRecord(&outformat, "output", stdout);
    m_state->chain.reset();
    return 0;
}

int CAudrel::WriteToFile(const char* path)
{
    State& s = *m_state;
    if (outformat.stream) {
        sox_close(static_cast<sox_format_t*>(outformat.stream));
        outformat.stream = nullptr;
    }
    initOutformat();
    s.volume = 1.0;
    s.volumeOn = false;
    s.writing = true;
    s.outputCreated = false;
    s.writeFailed = false;
    if (!NameOutput(&outformat, m_state, path))
        return -1;
    bool missing = false;
    s.outKind = outformat.filetype ? KindOf(outformat.filetype, &missing) : kKindNone;
    if (s.outKind == kKindMp3) {
        // The encoder makes Layer III alone: an .mp1, .mp2 or .mp4 file holding
        // it would lie about what it is.
        if (strcmp(outformat.filetype, "mp3") == 0)
            return 0;
        SetErrorText(&outformat, "\"%s\" files cannot be written: MP3 encoding makes .mp3 files only",
                     outformat.filetype);
        s.outKind = kKindNone;
        return -1;
    }
    if (s.outKind == kKindPlugin) {
        if (missing) {
            SetErrorText(&outformat, "\"%s\" files cannot be written: the plug-in is missing", outformat.filetype);
            return -1;
        }
        // A plug-in that only reads has no writer to hand the PCM to.
        if (!m_pi[kPiInitWriter] || !m_pi[kPiWriteData] || !m_pi[kPiEndWriting]) {
            SetErrorText(&outformat, "\"%s\" files cannot be written: the %s plug-in does not write them",
                         outformat.filetype, m_pluginName);
            s.outKind = kKindNone;
            return -1;
        }
        m_pluginHandle = 0;
        PiNewFileProc newFile = reinterpret_cast<PiNewFileProc>(m_pi[kPiNewFile]);
        return newFile ? newFile(&m_pluginHandle, outformat.filename, outformat.filetype) : -1;
    }
    if (s.outKind != kKindSox || strcmp(outformat.filetype, "auto") == 0) {
        SetErrorText(&outformat, "\"%s\" files cannot be written", outformat.filetype ? outformat.filetype : "");
        return -1;
    }
    FILE* file = fopen(outformat.filename, "wb");
    if (!file) {
        SetErrorText(&outformat, "%s cannot be created", outformat.filename);
        return -1;
    }
    fclose(file);
    s.outputCreated = true;
    outformat.seekable = IsRegularFile(outformat.filename, nullptr) ? 1 : 0;
    FillUnsetFrom(&outformat, informat, &s.encodingFromInput);
    return 0;
}

int CAudrel::CanWriteType(const char* type, int channels, int bits, int rate)
{
    if (!type || !*type || channels < 1 || bits < 1 || rate < 1)
        return 0;
    const std::string lower = Lower(type);
    // The encoder makes Layer III alone (WriteToFile refuses the others); it
    // mixes more than two channels down.
    if (IsMP3File(lower.c_str()) == 0)
        return lower == "mp3" ? 1 : 0;
    if (PluginWritesType(lower.c_str()))
        return 1;
    if (!IsSoxType(lower.c_str()) || lower == "auto")
        return 0;
    EnsureSox();
    const sox_format_handler_t* handler = sox_find_format(lower.c_str(), sox_false);
    if (!handler || !handler->write)
        return 0;
    // The library opens a handler that cannot take the channels or the rate
    // at ones it can, and the samples would then play as something else.
    const unsigned allowed = handler->flags & SOX_FILE_CHANS;
    const unsigned wanted = channels == 1 ? SOX_FILE_MONO : channels == 2 ? SOX_FILE_STEREO
                                                        : channels == 4 ? SOX_FILE_QUAD : 0;
    if (allowed && !(allowed & wanted))
        return 0;
    if (handler->write_rates) {
        bool listed = false;
        for (const sox_rate_t* r = handler->write_rates; *r; ++r)
            listed = listed || *r == rate;
        if (!listed)
            return 0;
    }
    // The width is the record's, in any encoding of the handler (an encoding
    // taken over from the input may become the handler's own, as
    // WriteAudioHeader allows).
    if (handler->write_formats) {
        bool held = false;
        for (const unsigned* f = handler->write_formats; *f; ++f)
            for (++f; *f; ++f)
                held = held || *f == static_cast<unsigned>(bits);
        if (!held)
            return 0;
    }
    return 1;
}

int CAudrel::SetOutFile(const char* path)
{
    State& s = *m_state;
    initOutformat();
    s.writing = true;
    if (!NameOutput(&outformat, m_state, path))
        return -1;
    s.outKind = IsSoxType(outformat.filetype) ? kKindSox : kKindNone;
    return s.outKind == kKindSox ? 0 : -1;
}

int CAudrel::AdjustVolume(float factor)
{
    m_state->volume = factor;
    m_state->volumeOn = true;
    return 0;
}

int CAudrel::BuildChain(int count, char** options, int firstEffect)
{
    State& s = *m_state;
    // Samples still held by the previous chain (a merge's join) are written
    // before the new chain takes over; failing to write them is a write error.
    if (s.chain && FlushChain(true) != 0 && outformat.stream)
        return -1;
    s.chain.reset(new EffectChain);
    EffectChain& chain = *s.chain;
    if (!RecordFilled(informat) || !RecordFilled(outformat))
        return s.writing ? -1 : 0;
    bool needChannels = s.writing && informat.channels != outformat.channels;
    bool needRate = s.writing && informat.rate != outformat.rate;

    // User effects: each word naming an effect starts one; the words up to
    // the next effect name are its options.
    struct UserEffect {
        const char* name;
        int first;
        int count;
        unsigned flags;
    };
    std::vector<UserEffect> user;
    for (int i = firstEffect; i < count && options && options[i]; ++i) {
        const sox_effect_handler_t* handler = sox_find_effect(options[i]);
        if (handler)
            user.push_back({options[i], i + 1, 0, handler->flags});
        else if (!user.empty())
            ++user.back().count;
        else
            return -1;
    }
    bool userChannels = false, userRate = false;
    for (const UserEffect& e : user) {
        userChannels = userChannels || (e.flags & SOX_EFF_CHAN);
        userRate = userRate || (e.flags & SOX_EFF_RATE);
    }

    int channels = informat.channels;
    int rate = informat.rate;
    char quick[] = "-q";
    char* previewArgs[] = {quick};
    auto add = [&](const char* name, int argc, char** argv, int outRate, int outChannels) {
        if (chain.StageCount() >= 3)
            return -1;
        sox_signalinfo_t in = SignalOf(rate, channels);
        sox_signalinfo_t out = SignalOf(outRate, outChannels);
        if (chain.Add(name, argc, argv, in, out) != 0)
            return -1;
        rate = outRate;
        channels = outChannels;
        return 0;
    };
    auto addRate = [&]() {
        return add("rate", s.preview ? 1 : 0, s.preview ? previewArgs : nullptr, outformat.rate, channels);
    };
    // Reductions run before the other effects, increases after them.
    if (needChannels && !userChannels && informat.channels > outformat.channels) {
        if (add("channels", 0, nullptr, rate, outformat.channels) != 0)
            return -1;
        needChannels = false;
    }
    if (needRate && !userRate && informat.rate > outformat.rate) {
        if (addRate() != 0)
            return -1;
        needRate = false;
    }
    for (const UserEffect& e : user) {
        int outRate = (e.flags & SOX_EFF_RATE) ? outformat.rate : rate;
        int outChannels = (e.flags & SOX_EFF_CHAN) ? outformat.channels : channels;
        if (add(e.name, e.count, options + e.first, outRate, outChannels) != 0)
            return -1;
    }
    if (needRate && !userRate && addRate() != 0)
        return -1;
    if (needChannels && !userChannels && add("channels", 0, nullptr, rate, outformat.channels) != 0)
        return -1;
    return 0;
}

int CAudrel::FlushChain(bool drain)
{
    State& s = *m_state;
    if (!s.chain)
        return 0;
    SinkContext context = {&outformat, m_state};
    bool ok = drain ? s.chain->Drain(WriteToHandler, &context) : true;
    s.chain.reset();
    return ok ? 0 : -1;
}

int CAudrel::PrepareToWrite(int count, char** options)
{
    State& s = *m_state;
    if (s.outKind == kKindMp3)
        return Mp3Prepare();
    if (s.outKind == kKindPlugin)
        return m_module && m_pi[kPiNewFile] ? 0 : -1;
    if (s.outKind != kKindSox)
        return -1;
    int next = 1;
    if (ScanOptions(&outformat, count, options, &next) != 0)
        return -1;
    s.writing = true;
    EnsureSox();
    if (BuildChain(count, options, next) != 0) {
        s.chain.reset();
        return -1;
    }
    if (!s.stage0)
        s.stage0.reset(new (std::nothrow) sox_sample_t[kStageSamples]);
    if (!s.stage0)
        return -1;
    informat.errorCode = 0;
    outformat.errorCode = 0;
    return 0;
}

int CAudrel::WriteAudioMetaData(ID3Info* info, int kind)
{
    if (kind != 1)
        return 0;
    char type[32] = {};
    if (outformat.filetype)
        strncpy(type, outformat.filetype, sizeof type - 1);
    if (_stricmp(type, "mp3") == 0) {
        if (outformat.filename)
            MP3SetID3v1Info(outformat.filename, info);
        return 0;
    }
    PiMetaDataProc setMeta = reinterpret_cast<PiMetaDataProc>(m_pi[kPiSetMetaData]);
    if (m_state->outKind == kKindPlugin && m_module && setMeta)
        return setMeta(m_pluginHandle, info, 1);
    return 0;
}

int CAudrel::WriteAudioHeader()
{
    State& s = *m_state;
    if (s.outKind == kKindMp3)
        return 0;
    if (s.outKind == kKindPlugin) {
        PiInitWriterProc initWriter = reinterpret_cast<PiInitWriterProc>(m_pi[kPiInitWriter]);
        if (!m_module || !initWriter)
            return -1;
        auto formatOf = [](const SoundFormatRecord& r) {
            PluginWaveFormat f;
            memset(&f, 0, sizeof f);
            int size = r.size > 0 && r.size <= 4 ? r.size : 2;
            f.formatTag = 1;
            f.channels = static_cast<unsigned short>(r.channels);
            f.samplesPerSec = static_cast<unsigned>(r.rate);
            f.avgBytesPerSec = static_cast<unsigned>(r.rate * size * r.channels);
            f.blockAlign = static_cast<unsigned short>(size * r.channels);
            f.bitsPerSample = static_cast<unsigned short>(size * 8);
            return f;
        };
        PluginWaveFormat in = formatOf(informat), out = formatOf(outformat);
        return initWriter(m_pluginHandle, &in, &out, 0);
    }
    if (s.outKind != kKindSox || !s.outputCreated || outformat.stream || !RecordFilled(outformat))
        return -1;
    EnsureSox();
    sox_signalinfo_t signal = SignalOf(outformat.rate, outformat.channels);
    sox_oob_t oob;
    memset(&oob, 0, sizeof oob);
    const char* comment = outformat.comment;
    if (!comment && (strcmp(outformat.filetype, "au") == 0 || strcmp(outformat.filetype, "snd") == 0 ||
                     strcmp(outformat.filetype, "8svx") == 0))
        comment = "KOVA";
    if (comment && *comment)
        sox_append_comment(&oob.comments, comment);
    sox_encodinginfo_t wanted;
    EncodingOfRecord(outformat, &wanted);
    // The file is what the caller asked for or nothing: the library hands a
    // handler that cannot store the asked width or encoding one it can, and
    // that is refused here. Only an encoding taken over from the input (not
    // asked for) may become the handler's own at the asked width (unsigned
    // bytes in a WAV file).
    bool anyEncoding = s.encodingFromInput || wanted.encoding == SOX_ENCODING_UNKNOWN;
    auto open = [&](sox_encodinginfo_t e) -> sox_format_t* {
        if (outformat.size == kSizeExtended)
            return nullptr;  // the library stores no 80-bit floats
        sox_format_t* opened = sox_open_write(outformat.filename, &signal, &e, outformat.filetype, &oob, nullptr);
        if (opened && ((wanted.bits_per_sample != 0 && opened->encoding.bits_per_sample != wanted.bits_per_sample) ||
                       (!anyEncoding && opened->encoding.encoding != wanted.encoding))) {
            sox_close(opened);
            opened = nullptr;
        }
        return opened;
    };
    sox_format_t* ft = open(wanted);
    if (!ft && s.encodingFromInput && wanted.encoding != SOX_ENCODING_UNKNOWN && wanted.bits_per_sample != 0) {
        sox_encodinginfo_t sameWidth = wanted;
        sameWidth.encoding = SOX_ENCODING_UNKNOWN;
        ft = open(sameWidth);
    }
    sox_delete_comments(&oob.comments);
    if (!ft) {
        SetErrorText(&outformat, "\"%s\" files cannot hold %u-bit %s samples", outformat.filetype,
                     outformat.size == kSizeExtended ? 80u : wanted.bits_per_sample, EncodingName(outformat.encoding));
        return -1;
    }
    outformat.stream = ft;
    outformat.file = static_cast<FILE*>(ft->fp);
    return 0;
}

int CAudrel::WriteAudioData(short* words, int count)
{
    State& s = *m_state;
    if (s.outKind == kKindMp3)
        return Mp3Write(words, count);
    if (s.outKind == kKindPlugin) {
        PiWriteDataProc writeData = reinterpret_cast<PiWriteDataProc>(m_pi[kPiWriteData]);
        if (!m_module)
            return 0;
        if (!words || count <= 0)
            return 0;
        int result = writeData ? writeData(m_pluginHandle, words, count) : -1;
        // A writer that takes nothing of what it is given loses it: a plug-in
        // whose write function does nothing must not end as a finished file.
        if (result <= 0) {
            SetErrorText(&outformat, "\"%s\" files cannot be written: the %s plug-in wrote nothing",
                         outformat.filetype ? outformat.filetype : "", m_pluginName);
            return -1;
        }
        return result;
    }
    if (!words || count <= 0)
        return 0;
    if (s.outKind != kKindSox || !s.chain || !s.stage0 || !outformat.stream)
        return -1;
    bool bytes = informat.size == kSizeByte;
    size_t total = bytes ? static_cast<size_t>(count) * 2 : static_cast<size_t>(count);
    const unsigned char* byteData = reinterpret_cast<const unsigned char*>(words);
    size_t frame = informat.channels > 0 ? static_cast<size_t>(informat.channels) : 1;
    size_t piece = kStageSamples / frame * frame;
    SinkContext context = {&outformat, m_state};
    s.writeFailed = false;
    s.written = 0;
    // Stage 0 holds at most 16384 samples: a larger call runs in pieces.
    for (size_t at = 0; at < total; at += piece) {
        size_t n = std::min(piece, total - at);
        sox_sample_t* stage = s.stage0.get();
        for (size_t i = 0; i < n; ++i)
            stage[i] = bytes ? static_cast<sox_sample_t>((static_cast<int>(byteData[at + i]) - 128) * (1 << 24))
                             : static_cast<sox_sample_t>(words[at + i]) * (1 << 16);
        if (s.volumeOn) {
            for (size_t i = 0; i < n; ++i) {
                double v = stage[i] * s.volume;
                v = std::max(-2147483647.0, std::min(2147483647.0, v));
                stage[i] = static_cast<sox_sample_t>(v + 0.5);
            }
        }
        s.chain->Process(stage, n, WriteToHandler, &context);
    }
    if (s.writeFailed)
        return -1;
    return static_cast<int>(s.written);
}

int CAudrel::EndWriting()
{
    State& s = *m_state;
    if (s.outKind == kKindMp3)
        return Mp3End();
    if (s.outKind == kKindPlugin) {
        PiHandleProc endWriting = reinterpret_cast<PiHandleProc>(m_pi[kPiEndWriting]);
        int result = !m_module ? 0 : endWriting ? endWriting(m_pluginHandle, 0) : -1;
        m_pluginHandle = 0;
        return result;
    }
    s.writeFailed = false;
    int result = FlushChain(true);
    s.stage0.reset();
    sox_format_t* ft = static_cast<sox_format_t*>(outformat.stream);
    if (ft) {
        // The library does not report a failed flush when it closes: check it
        // first, so a full disk is never reported as a finished file.
        FILE* fp = static_cast<FILE*>(ft->fp);
        if (fp && (fflush(fp) != 0 || ferror(fp)))
            result = -1;
        if (sox_close(ft) != SOX_SUCCESS)
            result = -1;
        outformat.stream = nullptr;
        outformat.file = nullptr;
    } else if (s.outputCreated) {
        result = -1;  // no header was ever written
    }
    s.outputCreated = false;
    s.outKind = kKindNone;
    return result;
}

int CAudrel::process()
{
    sox_format_t* in = static_cast<sox_format_t*>(informat.stream);
    if (!in || m_state->outKind != kKindSox)
        return -1;
    if (m_state->writing) {
        FillUnsetFrom(&outformat, informat, &m_state->encodingFromInput);
        if (outformat.channels != informat.channels || outformat.rate != informat.rate)
            return -1;  // no effects here
        m_state->outputCreated = true;
        if (WriteAudioHeader() != 0)
            return -1;
    }
    informat.errorCode = outformat.errorCode = 0;
    SinkContext context = {&outformat, m_state};
    sox_sample_t block[512];
    int result = 0;
    for (;;) {
        size_t got = sox_read(in, block, 512);
        if (got == 0)
            break;
        if (!WriteToHandler(&context, block, got)) {
            result = -1;
            break;
        }
    }
    CloseInput();
    if (EndWriting() != 0)
        result = -1;
    return result;
}
