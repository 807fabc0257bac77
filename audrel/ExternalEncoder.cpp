// CAudrel's outside MP3 encoder. The library is optional: nothing in the
// program calls these operations, and without it they answer -1.
//
// Every failure is reported, every buffer and handle has exactly one owner,
// and the encoder is never handed more than it said it takes per call, so a
// caller's large buffer cannot overrun the output buffer sized for one chunk.
#include "ExternalEncoder.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <new>

#include "AudrelState.h"

namespace {

const char kLibraryName[] = "BLADEENC.DLL";
const int kBitrate = 128;
// Sizes a sane encoder asks for are far below these; anything larger is refused
// rather than allocated.
const uint32_t kMaxChunkSamples = 1u << 20;
const uint32_t kMaxOutputSize = 16u << 20;

template <typename Proc>
Proc Lookup(HMODULE library, const char* name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

ExternalEncoder::~ExternalEncoder()
{
    CloseStream();
    CloseFiles();
    if (library_)
        FreeLibrary(library_);
}

bool ExternalEncoder::Load()
{
    if (library_)
        return true;
    HMODULE library = LoadLibraryA(kLibraryName);
    if (!library)
        return false;
    initStream_ = Lookup<EncoderInitStreamProc>(library, "beInitStream");
    encodeChunk_ = Lookup<EncoderEncodeChunkProc>(library, "beEncodeChunk");
    deinitStream_ = Lookup<EncoderDeinitStreamProc>(library, "beDeinitStream");
    closeStream_ = Lookup<EncoderCloseStreamProc>(library, "beCloseStream");
    // Never called, but a library without it is not the one we speak to.
    bool version = GetProcAddress(library, "beVersion") != nullptr;
    if (!initStream_ || !encodeChunk_ || !deinitStream_ || !closeStream_ || !version) {
        FreeLibrary(library);
        initStream_ = nullptr;
        encodeChunk_ = nullptr;
        deinitStream_ = nullptr;
        closeStream_ = nullptr;
        return false;
    }
    library_ = library;
    return true;
}

int ExternalEncoder::Init(const char* path, int rate, int channels)
{
    // A stream the caller never closed is ended, not leaked.
    if (streaming_ || outFile_ >= 0 || rawFile_ >= 0)
        Close();
    if (!path || !*path || rate <= 0 || (channels != 1 && channels != 2))
        return -1;
    if (!Load())
        return -1;

    ExternalEncoderConfig config;
    memset(&config, 0, sizeof config);
    config.kind = ExternalEncoderConfig::kMp3;
    config.sampleRate = static_cast<uint32_t>(rate);
    config.mode = channels == 2 ? ExternalEncoderConfig::kStereo : ExternalEncoderConfig::kMono;
    config.bitrate = kBitrate;
    uint32_t samples = 0, size = 0, stream = 0;
    if (initStream_(&config, &samples, &size, &stream) != 0)
        return -1;
    stream_ = stream;
    streaming_ = true;
    if (samples == 0 || samples > kMaxChunkSamples || size == 0 || size > kMaxOutputSize) {
        CloseStream();
        return -1;
    }
    output_.reset(new (std::nothrow) unsigned char[size]);
    if (!output_) {
        CloseStream();
        return -1;
    }
    chunkSamples_ = samples;
    outputSize_ = size;
    // The file is created only once the encoder has accepted the stream: a
    // refused start leaves an existing file of that name as it was.
    outFile_ = _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (outFile_ < 0) {
        CloseStream();
        output_.reset();
        return -1;
    }
    return 0;
}

int ExternalEncoder::ReadSize() const
{
    return streaming_ ? static_cast<int>(chunkSamples_ * 2) : 0;
}

bool ExternalEncoder::WriteOut(uint32_t produced)
{
    const unsigned char* at = output_.get();
    while (produced > 0) {
        int n = _write(outFile_, at, produced);
        if (n <= 0)
            return false;
        at += n;
        produced -= static_cast<uint32_t>(n);
    }
    return true;
}

int ExternalEncoder::Encode(short* pcm, uint32_t samples)
{
    int total = 0;
    while (samples > 0) {
        uint32_t n = samples < chunkSamples_ ? samples : chunkSamples_;
        uint32_t produced = 0;
        if (encodeChunk_(stream_, n, pcm, output_.get(), &produced) != 0 || produced > outputSize_) {
            CloseStream();
            return -1;
        }
        if (!WriteOut(produced))
            return -1;
        total += static_cast<int>(produced);
        pcm += n;
        samples -= n;
    }
    return total;
}

int ExternalEncoder::EncodeChunk(unsigned char* buffer, int bytes)
{
    if (!streaming_ || outFile_ < 0 || !buffer || bytes < 0)
        return -1;
    return Encode(reinterpret_cast<short*>(buffer), static_cast<uint32_t>(bytes) / 2);
}

int ExternalEncoder::Close()
{
    // Without a running stream there is nothing to flush: the output is not
    // complete (never started, or its encoder failed), and that is the answer.
    bool ok = streaming_;
    if (streaming_) {
        uint32_t produced = 0;
        if (deinitStream_(stream_, output_.get(), &produced) != 0 || produced > outputSize_)
            ok = false;
        else if (produced > 0 && !WriteOut(produced))
            ok = false;
    }
    CloseStream();
    if (outFile_ >= 0 && _close(outFile_) != 0)
        ok = false;
    outFile_ = -1;
    CloseFiles();
    output_.reset();
    chunkSamples_ = 0;
    outputSize_ = 0;
    return ok ? 0 : -1;
}

int ExternalEncoder::SetFromFile(const char* path)
{
    if (rawFile_ >= 0)
        _close(rawFile_);
    rawFile_ = path && *path ? _open(path, _O_RDONLY | _O_BINARY) : -1;
    return rawFile_ >= 0 ? 0 : -1;
}

int ExternalEncoder::Process()
{
    if (!streaming_ || outFile_ < 0 || rawFile_ < 0)
        return -1;
    int size = ReadSize();
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[size]);
    if (!chunk)
        return -1;
    for (;;) {
        int n = _read(rawFile_, chunk.get(), static_cast<unsigned>(size));
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        if (Encode(reinterpret_cast<short*>(chunk.get()), static_cast<uint32_t>(n) / 2) < 0)
            return -1;
    }
}

void ExternalEncoder::CloseStream()
{
    if (streaming_ && closeStream_)
        closeStream_(stream_);
    streaming_ = false;
    stream_ = 0;
}

void ExternalEncoder::CloseFiles()
{
    if (outFile_ >= 0)
        _close(outFile_);
    if (rawFile_ >= 0)
        _close(rawFile_);
    outFile_ = -1;
    rawFile_ = -1;
}

// ---------------------------------------------------------------------------

namespace {

ExternalEncoder* External(CAudrel::State& s)
{
    if (!s.external)
        s.external.reset(new (std::nothrow) ExternalEncoder);
    return s.external.get();
}

}  // namespace

int CAudrel::DllMP3Init(const char* path, int rate, int channels)
{
    ExternalEncoder* encoder = External(*m_state);
    return encoder ? encoder->Init(path, rate, channels) : -1;
}

int CAudrel::DllMP3GetReadSize()
{
    return m_state->external ? m_state->external->ReadSize() : 0;
}

int CAudrel::DllMP3EncodeChunk(unsigned char* buffer, int bytes)
{
    return m_state->external ? m_state->external->EncodeChunk(buffer, bytes) : -1;
}

int CAudrel::DllMP3Close()
{
    return m_state->external ? m_state->external->Close() : -1;
}

int CAudrel::DllMP3SetFromFile(const char* path)
{
    ExternalEncoder* encoder = External(*m_state);
    return encoder ? encoder->SetFromFile(path) : -1;
}

int CAudrel::DllMP3Process()
{
    return m_state->external ? m_state->external->Process() : -1;
}
