// MP3 output through the LAME encoder library. The file holds the frames only:
// LAME's own VBR header and ID3 tags are off, because the engine appends its
// quality byte and then the ID3v1 tag itself.
#include <lame/lame.h>

#include <algorithm>
#include <new>
#include <vector>

#include "AudrelState.h"

namespace {

const int kMp3OutSize = 16384;
const int kFrameSamples = 1152;

lame_global_flags* Lame(void* handle) { return static_cast<lame_global_flags*>(handle); }

}  // namespace

void CAudrel::Mp3Release()
{
    State& s = *m_state;
    if (s.lame)
        lame_close(Lame(s.lame));
    s.lame = nullptr;
    s.lameReady = false;
    if (s.mp3File)
        fclose(s.mp3File);
    s.mp3File = nullptr;
    s.mp3Out.reset();
    s.mp3Conversion.reset();
}

int CAudrel::MP3InitInfo(int, char**)
{
    Mp3EncoderSettings& m = mp3Settings;
    m = Mp3EncoderSettings();
    // Nobody knows the length of a stream while it is being converted; a wrong
    // count would mislead the encoder's frame estimate.
    m.sampleCount = Mp3EncoderSettings::kSamplesUnknown;
    m.inChannels = 2;
    m.inRate = 44100;
    m.outRate = 0;
    m.quality = 5;
    m.mode = 1;
    m.original = 1;
    m.granules = 2;
    m.outChannels = 2;
    m.resampleRatio = 1.0f;
    m.bitrate = 128;
    return 0;
}

int CAudrel::MP3SetParams()
{
    State& s = *m_state;
    Mp3EncoderSettings& m = mp3Settings;
    if (s.mp3File)
        return -1;  // a stream is running: its encoder is not reconfigured under it
    if (m.inChannels < 1 || m.inChannels > 2 || m.inRate <= 0)
        return -1;
    if (s.lame)
        lame_close(Lame(s.lame));
    s.lameReady = false;
    s.lame = lame_init();
    if (!s.lame)
        return -1;
    lame_global_flags* gf = Lame(s.lame);
    lame_set_num_samples(gf, m.sampleCount);
    lame_set_num_channels(gf, m.inChannels);
    lame_set_in_samplerate(gf, m.inRate);
    if (m.outRate > 0)
        lame_set_out_samplerate(gf, m.outRate);
    lame_set_quality(gf, std::max(0, std::min(9, m.quality)));
    MPEG_mode mode = m.mode == 0 ? STEREO : m.mode == 2 ? DUAL_CHANNEL : m.mode == 3 ? MONO : JOINT_STEREO;
    if (m.outChannels == 1)
        mode = MONO;
    lame_set_mode(gf, mode);
    lame_set_copyright(gf, m.copyright ? 1 : 0);
    lame_set_original(gf, m.original ? 1 : 0);
    lame_set_error_protection(gf, m.errorProtection ? 1 : 0);
    lame_set_emphasis(gf, m.emphasis);
    if (m.bitrate > 0)
        lame_set_brate(gf, m.bitrate);
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        Mp3Release();
        return -1;
    }
    s.lameReady = true;
    m.outRate = lame_get_out_samplerate(gf);
    m.granules = m.outRate >= 32000 ? 2 : 1;
    m.outChannels = lame_get_mode(gf) == MONO ? 1 : 2;
    m.mode = lame_get_mode(gf);
    m.resampleRatio = m.outRate == m.inRate ? 1.0f : static_cast<float>(m.inRate) / m.outRate;
    return 0;
}

int CAudrel::MP3WriteTo(const char* path)
{
    State& s = *m_state;
    if (!path || !s.lameReady || s.mp3File)
        return -1;
    s.mp3Out.reset(new (std::nothrow) unsigned char[kMp3OutSize]);
    if (!s.mp3Out)
        return -1;
    s.mp3File = fopen(path, "wb");
    if (!s.mp3File) {
        s.mp3Out.reset();
        return -1;
    }
    return 0;
}

namespace {

// The encoder itself: count interleaved words of its own input format.
int EncodeWords(CAudrel::State& s, int channels, short* words, int count)
{
    int frames = count / channels;
    // Whole frames of input go in pieces of one MP3 frame, so a block of any
    // length is encoded completely and the output buffer's worst case (1.25 x
    // samples + 7200) always fits. The encoder takes the interleaved words as
    // they are: it copies them into its own buffers in any case.
    for (int at = 0; at < frames; at += kFrameSamples) {
        int n = std::min(kFrameSamples, frames - at);
        short* in = words + static_cast<size_t>(at) * channels;
        int bytes = channels == 2
                        ? lame_encode_buffer_interleaved(Lame(s.lame), in, n, s.mp3Out.get(), kMp3OutSize)
                        : lame_encode_buffer(Lame(s.lame), in, in, n, s.mp3Out.get(), kMp3OutSize);
        if (bytes < 0)
            return -1;
        if (bytes > 0 && fwrite(s.mp3Out.get(), 1, static_cast<size_t>(bytes), s.mp3File) != static_cast<size_t>(bytes))
            return -1;
    }
    return 0;
}

const size_t kConversionPiece = 16384;

struct ConversionSink {
    CAudrel::State* state;
    int channels;  // the encoder's input
    std::vector<short> words;
    bool failed;
};

// What leaves the conversion effects goes to the encoder as words.
bool EncodeConverted(void* context, const sox_sample_t* samples, size_t count)
{
    ConversionSink* sink = static_cast<ConversionSink*>(context);
    sink->words.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Rounded to 16 bits, what the resampler overshot clipped.
        int64_t rounded = (static_cast<int64_t>(samples[i]) + 0x8000) >> 16;
        sink->words[i] = static_cast<short>(std::max<int64_t>(-32768, std::min<int64_t>(32767, rounded)));
    }
    if (count > 0 && EncodeWords(*sink->state, sink->channels, sink->words.data(), static_cast<int>(count)) != 0)
        sink->failed = true;
    return !sink->failed;
}

// Encodes what the conversion effects still hold, then drops them.
int DrainConversion(CAudrel::State& s, int channels)
{
    if (!s.mp3Conversion)
        return 0;
    ConversionSink sink = {&s, channels, std::vector<short>(), false};
    bool drained = s.mp3Conversion->Drain(EncodeConverted, &sink);
    s.mp3Conversion.reset();
    return drained && !sink.failed ? 0 : -1;
}

}  // namespace

int CAudrel::MP3SetInputFormat(int rate, int channels)
{
    State& s = *m_state;
    const Mp3EncoderSettings& m = mp3Settings;
    // The encoder holds two channels at most; a source of more (a 4.0 or 5.1
    // file) is mixed down on the way in, as sox does it ("-c 2").
    if (!s.mp3File || !s.lameReady || rate <= 0 || channels < 1)
        return -1;
    if (DrainConversion(s, m.inChannels) != 0)
        return -1;
    if (rate == m.inRate && channels == m.inChannels)
        return 0;
    EnsureSox();
    std::unique_ptr<EffectChain> chain(new (std::nothrow) EffectChain);
    if (!chain)
        return -1;
    // Fewer channels before the rate effect, more after it: it then works on
    // the fewer.
    int now = channels;
    if (channels > m.inChannels) {
        if (chain->Add("channels", 0, nullptr, SignalOf(rate, channels), SignalOf(rate, m.inChannels)) != 0)
            return -1;
        now = m.inChannels;
    }
    if (rate != m.inRate && chain->Add("rate", 0, nullptr, SignalOf(rate, now), SignalOf(m.inRate, now)) != 0)
        return -1;
    if (now < m.inChannels &&
        chain->Add("channels", 0, nullptr, SignalOf(m.inRate, now), SignalOf(m.inRate, m.inChannels)) != 0)
        return -1;
    s.mp3Conversion = std::move(chain);
    s.mp3ConversionChannels = channels;
    return 0;
}

int CAudrel::MP3EncodeBuffer(short* words, int count)
{
    State& s = *m_state;
    if (!s.mp3File || !s.lameReady || count < 0 || (count > 0 && !words))
        return -1;
    if (!s.mp3Conversion)
        return EncodeWords(s, mp3Settings.inChannels, words, count);
    ConversionSink sink = {&s, mp3Settings.inChannels, std::vector<short>(), false};
    std::vector<sox_sample_t> samples;
    size_t frame = static_cast<size_t>(s.mp3ConversionChannels);
    size_t piece = kConversionPiece / frame * frame;
    for (size_t at = 0; at < static_cast<size_t>(count) && !sink.failed; at += piece) {
        size_t n = std::min(piece, static_cast<size_t>(count) - at);
        samples.resize(n);
        for (size_t i = 0; i < n; ++i)
            samples[i] = static_cast<sox_sample_t>(words[at + i]) * (1 << 16);
        s.mp3Conversion->Process(samples.data(), n, EncodeConverted, &sink);
    }
    return sink.failed ? -1 : 0;
}

int CAudrel::MP3EncodeFinish()
{
    State& s = *m_state;
    if (!s.mp3File)
        return -1;
    bool ok = DrainConversion(s, mp3Settings.inChannels) == 0;
    ok = ok && s.lameReady && s.mp3Out;
    int bytes = ok ? lame_encode_flush(Lame(s.lame), s.mp3Out.get(), kMp3OutSize) : -1;
    ok = bytes >= 0;
    if (ok && bytes > 0)
        ok = fwrite(s.mp3Out.get(), 1, static_cast<size_t>(bytes), s.mp3File) == static_cast<size_t>(bytes);
    if (fclose(s.mp3File) != 0)
        ok = false;
    s.mp3File = nullptr;
    Mp3Release();
    return ok ? 0 : -1;
}

int CAudrel::Mp3Prepare()
{
    State& s = *m_state;
    MP3InitInfo(0, nullptr);
    Mp3EncoderSettings& m = mp3Settings;
    // More channels than the encoder takes are mixed down to stereo once the
    // stream runs.
    m.inChannels = informat.channels > 2 ? 2 : informat.channels;
    m.inRate = informat.rate;
    m.outRate = outformat.rate > 0 ? outformat.rate : informat.rate;
    m.quality = 5;
    int outChannels = outformat.channels > 0 ? outformat.channels : informat.channels;
    m.mode = outChannels == 1 ? 3 : 1;
    m.outChannels = outChannels == 1 ? 1 : 2;
    m.errorProtection = 1;
    m.copyright = 0;
    m.original = 1;
    m.emphasis = 0;
    s.writing = true;
    if (MP3SetParams() != 0 || MP3WriteTo(outformat.filename) != 0)
        return -1;
    return informat.channels > 2 ? MP3SetInputFormat(informat.rate, informat.channels) : 0;
}

int CAudrel::Mp3Write(short* words, int count)
{
    State& s = *m_state;
    if (!words || count <= 0)
        return 0;
    bool bytes = informat.size == kSizeByte;
    if (!bytes && !s.volumeOn)
        return MP3EncodeBuffer(words, count) == 0 ? count : -1;
    // 8-bit input comes as unsigned bytes, two per word of the count; the
    // encoder takes signed 16-bit only.
    size_t total = bytes ? static_cast<size_t>(count) * 2 : static_cast<size_t>(count);
    if (s.mp3WordsSize < total) {
        s.mp3Words.reset(new (std::nothrow) short[total]);
        s.mp3WordsSize = s.mp3Words ? total : 0;
        if (!s.mp3Words)
            return -1;
    }
    const unsigned char* byteData = reinterpret_cast<const unsigned char*>(words);
    short* out = s.mp3Words.get();
    for (size_t i = 0; i < total; ++i) {
        double v = bytes ? (static_cast<int>(byteData[i]) - 128) * 256.0 : words[i];
        if (s.volumeOn)
            v = std::max(-32768.0, std::min(32767.0, v * s.volume));
        out[i] = static_cast<short>(v);
    }
    return MP3EncodeBuffer(out, static_cast<int>(total)) == 0 ? count : -1;
}

int CAudrel::Mp3End()
{
    m_state->mp3Words.reset();
    m_state->mp3WordsSize = 0;
    return MP3EncodeFinish();
}
