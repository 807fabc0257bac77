// Decoders: the MPEG audio decoder unit.
#include "MpegDecoderUnit.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "EngineContext.h"
#include "EngineResult.h"
#include "LogFile.h"
#include "MediaUrl.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "StreamBuffer.h"
#include "Thread.h"

namespace {

// The window GetHeadInfo asks for when it looks for the start of the stream.
enum { kInputOverflow = 8192 };

const int32_t kMpeg1Rates[3] = {44100, 48000, 32000};

int32_t BigEndian(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 would
    // overflow an int.
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

int LayerNumber(int32_t layerCode)
{
    return layerCode >= 1 && layerCode <= 3 ? 4 - layerCode : 0;
}

int SamplesOf(const MpegFrameHeader& header)
{
    switch (header.layerCode) {
    case 3:
        return 384;
    case 2:
        return 1152;  // also in MPEG-2 and 2.5
    default:
        return header.idBit ? 1152 : 576;
    }
}

// How much to peek: the whole wish, or what is left once the input has ended.
int32_t PeekLength(StreamBuffer* buffer, int32_t wish)
{
    // The wish shrinks once the input has ended; before that a short buffer means waiting for
    // more. With 700 bytes left, a wish of 8192 becomes 700.
    if (buffer && buffer->IsEndOfStream()) {
        int32_t left = static_cast<int32_t>(buffer->GetCount());
        if (left < wish)
            return left;
    }
    return wish;
}

}  // namespace

// Expects the frame header at the first byte. The caller's record is written at the very end, so a
// failed parse leaves it untouched.
bool ParseXingHeader(XingRecord* record, const uint8_t* frame, size_t count)
{
    if (!record || !frame || count < 4)
        return false;
    int32_t idBit = (frame[1] >> 3) & 1;
    int32_t rateIndex = (frame[2] >> 2) & 3;
    int32_t mode = frame[3] >> 6;
    if (rateIndex == 3)
        return false;
    // The tag follows the 4-byte header and the side information, which takes 32 bytes in MPEG-1
    // stereo, 17 in MPEG-1 mono and MPEG-2 stereo, and 9 in MPEG-2 mono.
    size_t at = idBit ? (mode != 3 ? 36 : 21) : (mode != 3 ? 21 : 13);
    if (count < at + 8 || std::memcmp(frame + at, "Xing", 4) != 0)
        return false;
    at += 4;
    XingRecord parsed;
    parsed.mpeg1 = idBit;
    parsed.sampleRate = idBit ? kMpeg1Rates[rateIndex] : kMpeg1Rates[rateIndex] / 2;
    parsed.flags = BigEndian(frame + at);
    at += 4;
    // The length of all flagged fields is checked at once, so the reads below need no checks of
    // their own. With all four present they take 112 bytes.
    size_t need = at + ((parsed.flags & XingRecord::kFrames) ? 4 : 0) + ((parsed.flags & XingRecord::kBytes) ? 4 : 0) +
                  ((parsed.flags & XingRecord::kToc) ? 100 : 0) + ((parsed.flags & XingRecord::kScale) ? 4 : 0);
    if (need > count)
        return false;
    // The fields have a fixed order and absent ones take no space, so the read position moves on
    // for flagged fields alone.
    if (parsed.flags & XingRecord::kFrames) {
        parsed.frames = BigEndian(frame + at);
        at += 4;
    }
    if (parsed.flags & XingRecord::kBytes) {
        parsed.bytes = BigEndian(frame + at);
        at += 4;
    }
    if (parsed.flags & XingRecord::kToc) {
        std::memcpy(parsed.toc, frame + at, 100);
        at += 100;
    }
    if (parsed.flags & XingRecord::kScale)
        parsed.vbrScale = BigEndian(frame + at);
    *record = parsed;
    return true;
}

// Entry a of the table is the place of a percent of the playing time, in 256ths of the file;
// between entries the place is interpolated. For 50.5 percent, entries of 120 and 124 and a file
// of 2560000 bytes, the point is 122 / 256 of the file, or 1220000.
int32_t SeekPoint(const uint8_t* toc, int32_t fileBytes, float percent)
{
    if (percent < 0.0f)
        percent = 0.0f;
    if (percent > 100.0f)
        percent = 100.0f;
    int a = static_cast<int>(percent);
    if (a > 99)
        a = 99;
    float fa = toc[a];
    // Past the last entry the end of the file counts as 256, so 100 percent gives the whole
    // length.
    float fb = a < 99 ? toc[a + 1] : 256.0f;
    double point = (fa + (fb - fa) * (percent - a)) * static_cast<double>(fileBytes) / 256.0;
    return static_cast<int32_t>(point);
}

LMC* NewXingInputFormat(EngineContext* context)
{
    return new (std::nothrow) XingInputFormat(context);
}

XingInputFormat::XingInputFormat(EngineContext* context) : LMC(context)
{
    core_ = MpegDecoderCreate();
    if (core_)
        DecoderInit(core_, true);
    scratch_ = new (std::nothrow) uint8_t[kMpegMaxPcmBytes];
}

XingInputFormat::~XingInputFormat()
{
    // The thread is released and joined before the core, the index file and the buffers it works
    // with are freed.
    if (thread_) {
        ReleaseWorker();
        thread_->Join();
        if (context_ && context_->log)
            context_->log->Log(kLogDecode, "LMC: Decoder thread exited.\n");
        delete thread_;
    }
    delete xing_;
    if (core_) {
        DecoderRelease(core_);
        MpegDecoderDestroy(core_);
    }
    if (file_)
        std::fclose(file_);
    if (indexFile_)
        std::fclose(indexFile_);
    delete[] peek_;
    delete[] scratch_;
}

// A repeated call changes the input but keeps the buffer and the thread. A thread that cannot
// start is dropped, so that the destructor does not wait for it.
int XingInputFormat::InitDecoder(StreamBuffer* input, EventStreamBuffer** output)
{
    pmiBuffer_ = input;
    if (!OwnBuffer()) {
        EventStreamBuffer* own = new (std::nothrow) EventStreamBuffer(kOwnBufferBytes, 0, context_);
        if (!own)
            return kResultOutOfMemory;
        SetOwnBuffer(own);
    }
    if (!thread_) {
        thread_ = Thread::CreateThread();
        if (!thread_ || !thread_->Create(DecodeThread, this)) {
            delete thread_;
            thread_ = nullptr;
            return 1003;
        }
    }
    if (output)
        *output = OutputBuffer();
    return kResultOk;
}

int XingInputFormat::SetEqualizerOn(bool on)
{
    if (core_)
        DecoderEqualizer(core_)->enabled = on ? 1 : 0;
    return kResultOk;
}

int XingInputFormat::SetEqualizerData(const float* gains, float preamp)
{
    if (!core_ || !gains)
        return kResultBadArgument;
    MpegEqualizer* equalizer = DecoderEqualizer(core_);
    // The caller's array must hold 32 gains.
    for (int i = 0; i < 32; ++i)
        equalizer->gains[i] = gains[i];
    equalizer->preamp = preamp;
    return kResultOk;
}

int XingInputFormat::SetDecodeInfo(const DecodeInfo* info)
{
    if (info)
        decodeInfo_ = *info;
    return kResultOk;
}

std::vector<std::string>* XingInputFormat::GetExtensions()
{
    return new (std::nothrow) std::vector<std::string>{"MP3", "MP2", "MP1"};
}

// Peeks at the next *n bytes and lowers *n when the input has ended with fewer left. A file is
// different: a short read returns end of stream with *n unchanged, and GetHeadInfo works out the
// real count itself.
int XingInputFormat::ReadUpTo(uint8_t** data, int32_t* n)
{
    for (;;) {
        if (!file_)
            *n = PeekLength(pmiBuffer_, *n);
        if (*n <= 0)
            return kResultEndOfStream;
        int result = Read(data, *n);
        // The input ended while we waited: peek what is left instead.
        if (result == kResultEndOfStream && !file_ && pmiBuffer_ && pmiBuffer_->GetCount() > 0 &&
            pmiBuffer_->GetCount() < static_cast<uint32_t>(*n))
            continue;
        return result;
    }
}

// Reads from file_ while GetTotalTime has one open, otherwise from the input buffer. File bytes
// are a copy that lasts until the next Read or Consume; buffer bytes are a span that Consume gives
// back. Callers therefore pair a successful read with a Consume.
int XingInputFormat::Read(uint8_t** data, int32_t n)
{
    if (file_) {
        delete[] peek_;
        peek_ = new (std::nothrow) uint8_t[n];
        if (!peek_)
            return kResultOutOfMemory;
        *data = peek_;
        return std::fread(peek_, 1, n, file_) == static_cast<size_t>(n) ? kResultOk : kResultEndOfStream;
    }
    if (!pmiBuffer_)
        return kResultNoInputBuffer;
    int result = kResultShuttingDown;
    while (!exiting_) {
        void* span = nullptr;
        result = pmiBuffer_->BeginRead(&span, static_cast<uint32_t>(n));
        if (result != kBufferNotEnoughData) {
            *data = static_cast<uint8_t*>(span);
            break;
        }
        // The reader is woken before this thread sleeps; otherwise both could wait, one for data
        // and the other for a call.
        if (input_)
            input_->Wake();
        if (Sleep())
            return kResultShuttingDown;
    }
    return exiting_ ? kResultShuttingDown : result;
}

void XingInputFormat::Consume(int32_t n)
{
    // Reading already moved the file on, so n has no effect here and callers place the file with
    // fseek. For the buffer, 0 ends the peek without using anything up.
    if (file_) {
        delete[] peek_;
        peek_ = nullptr;
        return;
    }
    if (pmiBuffer_)
        pmiBuffer_->EndRead(static_cast<uint32_t>(n));
}

// Moves the read position from a bad frame to the next sync pattern, over as many windows as it
// takes. The bytes at the new position may still turn out not to be a frame, so callers check
// again.
int XingInputFormat::AdvanceFrame()
{
    for (;;) {
        int32_t n = kPeekBytes;
        uint8_t* data = nullptr;
        int result = ReadUpTo(&data, &n);
        // Fewer than four bytes cannot hold a frame header.
        if (result == kResultOk && n < 4) {
            Consume(0);
            return kResultEndOfStream;
        }
        if (result == kResultEndOfStream || result == kResultShuttingDown)
            return result;
        if (result != kResultOk) {
            FailureB("Unable to decode file!");
            return result;
        }
        // The frame at the read position is bad: the next sync lies at least one byte on.
        int32_t found = -1;
        // A sync is eleven set bits, so two bytes are tested and the loop stops one short of the
        // window's end.
        for (int32_t i = 1; i + 1 < n; ++i) {
            if (data[i] == 0xFF && (data[i + 1] & 0xE0) == 0xE0) {
                found = i;
                break;
            }
        }
        // Without a sync all but the last byte is skipped, as that byte may be the 0xFF of a sync
        // split across two windows. With at least four bytes in the window, each pass still moves
        // on.
        int32_t skip = found > 0 ? found : n - 1;
        if (context_ && context_->log)
            context_->log->Log(kLogDecode, "Skipped %d bytes in advance frame.\n", skip);
        // The file stands at the end of the window, so it goes back by what is kept: with 1000
        // bytes read and a sync at 100, by 900.
        if (file_)
            std::fseek(file_, static_cast<long>(skip - n), SEEK_CUR);
        Consume(skip);
        if (found > 0)
            return kResultOk;
    }
}

// Looks for the first frame of the stream and keeps its header, bit rate, frame size and Xing
// record if there is one. After a rejected window AdvanceFrame moves to the next sync and the
// search repeats, up to kHeadAttempts times.
int XingInputFormat::GetHeadInfo()
{
    for (int attempt = 0; attempt < kHeadAttempts; ++attempt) {
        int32_t window = kInputOverflow;
        uint8_t* data = nullptr;
        long fileStart = file_ ? std::ftell(file_) : 0;
        int result = ReadUpTo(&data, &window);
        if (file_ && result == kResultEndOfStream) {
            // A short file: work on what was there.
            window = static_cast<int32_t>(std::ftell(file_) - fileStart);
            // The distance the file moved tells how much was read: a file of 3000 bytes gives a
            // window of 3000.
            result = window > 0 ? kResultOk : kResultEndOfStream;
        }
        if (result == kResultShuttingDown || result == kResultEndOfStream)
            return result;
        if (result != kResultOk) {
            FailureB("Unable to decode file!");
            return result;
        }
        MpegStreamStart start;
        bool ended = file_ || (pmiBuffer_ && pmiBuffer_->IsEndOfStream());
        bool accepted = MpegCheckStreamStart(data, static_cast<size_t>(window), ended, &start);
        if (accepted) {
            header_ = start.header;
            bitRate_ = start.bitRate;
            frameSize_ = start.frameSize;
            delete xing_;
            xing_ = new (std::nothrow) XingRecord;
            size_t first = start.firstFrame;
            // xing_ stays set when a record was really read, so the other methods can take null as
            // no record.
            if (xing_ && !ParseXingHeader(xing_, data + first, window - first)) {
                delete xing_;
                xing_ = nullptr;
            }
            // The decode starts on the first frame, so that a record frame there
            // is seen as the stream's first and skipped.
            if (file_)
                std::fseek(file_, fileStart, SEEK_SET);
            Consume(file_ ? 0 : static_cast<int32_t>(first));
            return kResultOk;
        }
        // -1 means the head has not been found; ComputeTimes and InitOutput run the search again
        // when they see it.
        frameSize_ = -1;
        // The window is put back unread, because AdvanceFrame peeks at the same bytes itself.
        if (file_)
            std::fseek(file_, fileStart, SEEK_SET);
        Consume(0);
        result = AdvanceFrame();
        if (result != kResultOk) {
            if (!file_)
                QueueEndOfStream();
            return result;
        }
    }
    return 1001;
}

// Works on file_ or on the input, whichever is in use, and reads the head first if that has not
// been done. The results are set to unknown before anything can fail. An unknown length is no
// error: it returns OK with -1 frames and -1 seconds.
int XingInputFormat::ComputeTimes(float* seconds, float* msPerFrame, int32_t* frames, int32_t* sampleRate,
                                  int32_t* layer)
{
    *seconds = -1.0f;
    *msPerFrame = -1.0f;
    *frames = 0;
    *sampleRate = 0;
    *layer = 0;
    if (!input_ && !file_)
        return kResultMissingUnit;
    if (frameSize_ == -1) {
        int result = GetHeadInfo();
        if (result != kResultOk)
            return result;
    }
    int32_t length = 0;
    if (file_) {
        long here = std::ftell(file_);
        std::fseek(file_, 0, SEEK_END);
        length = static_cast<int32_t>(std::ftell(file_));
        std::fseek(file_, here, SEEK_SET);
    } else if (input_->GetLength(&length) != kResultOk) {
        length = 0;
    }
    fileLength_ = length;
    *sampleRate = MpegSampleRate(header_);
    *layer = LayerNumber(header_.layerCode);
    if (*sampleRate <= 0)
        return 1001;
    *msPerFrame = SamplesOf(header_) * 1000.0f / *sampleRate;
    // The record's frame count is preferred, since the size of the first frame says little about a
    // variable-rate file. Otherwise 4180000 bytes at 418 a frame make 10000 frames, which at 1152
    // samples and 44100 Hz last 261.2 seconds.
    if (length > 0 && frameSize_ > 0) {
        if (xing_ && (xing_->flags & XingRecord::kFrames) && xing_->frames > 0)
            *frames = xing_->frames;
        else
            *frames = static_cast<int32_t>(static_cast<uint32_t>(length) / static_cast<uint32_t>(frameSize_));
        *seconds = *msPerFrame * *frames * 0.001f;
    } else {
        *frames = -1;
        *seconds = -1.0f;
    }
    return kResultOk;
}

int XingInputFormat::CanDecode()
{
    if (!pmiBuffer_) {
        if (context_ && context_->log)
            context_->log->Error("CanDecode() called, with no PMI set.\n");
        return kResultNoInputBuffer;
    }
    int result = GetHeadInfo();
    if (result != kResultOk && result != kResultShuttingDown && context_ && context_->log)
        context_->log->Log(kLogDecode, "GetHeadInfo() in CanDecode() could not find the sync marker.\n");
    return result;
}

int XingInputFormat::ExtractMediaInfo()
{
    float seconds, msPerFrame;
    int32_t sampleRate, layer;
    int result = ComputeTimes(&seconds, &msPerFrame, &totalFrames_, &sampleRate, &layer);
    if (result != kResultOk)
        return result;
    secondsPerFrame_ = msPerFrame * 0.001f;
    MediaInfoEvent* info = new (std::nothrow) MediaInfoEvent(seconds, input_ ? input_->GetUrl() : "");
    StreamInfoEvent* stream = new (std::nothrow) StreamInfoEvent;
    if (!info || !stream) {
        delete info;
        delete stream;
        return kResultOutOfMemory;
    }
    stream->totalFrames = totalFrames_;
    stream->secondsPerFrame = secondsPerFrame_;
    stream->frameSize = frameSize_;
    // With a record the rate may vary, so the first frame's rate is not given out as the stream's.
    stream->bitRate = xing_ ? 0 : bitRate_;
    stream->sampleRate = sampleRate;
    stream->layer = layer;
    stream->mpegVersion = header_.syncKind == 2 ? 3 : (header_.idBit ? 1 : 2);
    stream->channels = header_.mode == 3 ? 1 : 2;
    stream->original = header_.originalBit;
    stream->protection = header_.protectionBit;
    stream->emphasis = header_.emphasis;
    stream->mode = header_.mode;
    stream->modeExtension = header_.modeExtension;
    info->Attach(stream);
    if (decodeInfo_.reportErrors && eventTarget_)
        PostEvent(info);
    else
        delete info;
    return kResultOk;
}

// Hands the core the header and frame size that GetHeadInfo found. DecodeBlock repeats this after
// each DecoderInit, before it decodes again.
int XingInputFormat::SetUpCore()
{
    if (!core_ || !DecoderSetup(core_, &header_, frameSize_, 0, 0, 0, 24000)) {
        if (context_ && context_->log)
            context_->log->Log(kLogDecode, "Audio decode init failed.\n");
        return 1002;
    }
    return kResultOk;
}

int XingInputFormat::InitOutput()
{
    if (!eventTarget_ || !input_ || !output_ || !pmiBuffer_ || !OutputBuffer())
        return kResultMissingUnit;
    if (frameSize_ == -1) {
        int result = GetHeadInfo();
        if (result != kResultOk)
            return result;
    }
    int result = SetUpCore();
    if (result != kResultOk)
        return result;
    MpegDecodeInfo decoded = {};
    GetDecodeInfo(core_, &decoded);
    OutputFormat format;
    format.bits = decoded.bitsPerValue;
    format.channels = decoded.channels;
    format.sampleRate = decoded.sampleRate;
    // The core knows how many values a frame holds (MPEG-2 Layer II has 1152).
    blockBytes_ = decoded.valuesPerFrame * decoded.bitsPerValue / 8;
    format.blockSize = blockBytes_;
    format.samplesPerFrame = decoded.channels > 0 ? decoded.valuesPerFrame / decoded.channels : 0;
    samplesPerFrame_ = format.samplesPerFrame;
    // The ring size below is divided by the block, so zero has to stop here. The upper bound
    // matters to DecodeBlock, which copies a block out of a scratch buffer of kMpegMaxPcmBytes.
    // For 2304 values of 16 bits the block is 4608 bytes.
    if (blockBytes_ <= 0 || blockBytes_ > static_cast<int32_t>(kMpegMaxPcmBytes))
        return 1002;
    uint32_t ring = static_cast<uint32_t>(OutputBufferKb(context_ ? context_->settings : nullptr)) * 1024u;
    // Cut to whole blocks, the unit DecodeBlock asks room for.
    ring -= ring % static_cast<uint32_t>(blockBytes_);
    result = OutputBuffer()->Resize(ring, 0);
    if (result != kResultOk) {
        ReportError("%s", Text("Buffer Error!"));
        if (context_ && context_->log)
            context_->log->Error("Buffer Error!");
        return result;
    }
    QueueStreamEvent(new (std::nothrow) OutputInfoEvent(format));
    return kResultOk;
}

// Entry for a thread started by a seek after the end. The head is known and the output set up by
// then, so it goes straight to decoding.
void XingInputFormat::ResumeThread(void* self)
{
    auto* unit = static_cast<XingInputFormat*>(self);
    unit->RunDecodeFrames(unit->secondsPerFrame_);
}

// Takes one of three ways: it leaves the frame for a decoder that is still starting, restarts one
// that has finished, or moves the input of a running one. For the last it prefers the frame index
// and falls back to estimates.
int XingInputFormat::ChangePosition(int32_t frame)
{
    if (frame < 0)
        frame = 0;
    // Until RunDecoder has read the stream's start, the frame is parked in startSeek_, and a later
    // seek replaces an earlier one. If the exchange fails, the value changed in between and is
    // looked at again, so a seek is not lost when the decoder becomes ready at that moment.
    for (long state = startSeek_; state != kSeekReady; state = startSeek_)
        if (InterlockedCompareExchange(&startSeek_, frame, state) == state)
            return kResultOk;
    // What the core holds belongs to the old position, wherever the seek goes.
    resetCore_ = true;
    // A decoder that already reached the end (or stopped on a bad frame) has
    // no thread left to play the new position: start one from there.
    if (exiting_ && thread_ && !restarting_ && secondsPerFrame_ > 0.0f) {
        thread_->Join();
        delete thread_;
        thread_ = Thread::CreateThread();
        if (!thread_)
            return kResultNoThread;
        // Cleared before the thread is created, as the new one would otherwise see the old exit
        // and stop reading.
        exiting_ = false;
        atStreamStart_ = false;
        StartFrom(frame);
        // While this is set, the next call skips the restart and takes the ordinary path below,
        // which clears it.
        restarting_ = true;
        if (!thread_->Create(ResumeThread, this))
            exiting_ = true;
        return kResultOk;
    }
    restarting_ = false;
    frameCounter_ = frame;
    nextFrame_ = frame;
    primeFrames_ = 0;
    int64_t offset = -1;
    if (IndexReady()) {
        if (index_.Reach(frame, seekWalkLimit_)) {
            // Decoding begins some frames early, because a frame can depend on data from those
            // before it. For frame 1000 with priming from 998, two frames are decoded and thrown
            // away.
            int32_t first = index_.PrimingStart(frame);
            offset = index_.Offset(first);
            primeFrames_ = frame - first;
        } else if (index_.Ended()) {
            // Past the last frame: the item ends.
            offset = fileLength_;
        } else {
            // The player waits for the walk: far past what is indexed, the mean
            // length of the frames walked so far places the seek, a frame or so
            // from the target in a CBR file.
            int32_t last = index_.Frames() - 1;
            int64_t lastOffset = index_.Offset(last);
            // With 101 frames indexed over 41800 bytes the mean is 418. A seek to frame 1000 aims
            // at 998, which is 898 * 418 = 375364 bytes past the last indexed frame.
            double mean = last > 0 ? static_cast<double>(lastOffset - index_.Offset(0)) / last : 0.0;
            int32_t first = frame - 2;
            if (first <= last)
                offset = index_.Offset(first);
            else if (mean > 0.0)
                offset = lastOffset + static_cast<int64_t>((first - last) * mean);
            primeFrames_ = offset >= 0 ? frame - first : 0;
        }
        atStreamStart_ = false;
    }
    // With 1152 samples, 128000 bit/s and 44100 Hz, the bit rate puts frame 1000 at 1000 * 1152 /
    // 8 * 128000 / 44100 = 417959. The product on the way is over 18 billion, hence the 64-bit
    // cast.
    if (offset < 0) {
        // No index (no file to read it from, or no frames the walk could follow):
        // the table of contents or the mean frame length come near the frame.
        if (xing_ && xing_->CanSeek())
            offset = SeekPoint(xing_->toc, fileLength_, static_cast<float>(frame) * 100.0f / xing_->frames);
        else if (bitRate_ > 0 && MpegSampleRate(header_) > 0)
            // The mean frame length: frame sizes without padding would drift a frame every few hundred.
            offset = static_cast<int64_t>(frame) * SamplesOf(header_) / 8 * bitRate_ / MpegSampleRate(header_);
        else
            offset = static_cast<int64_t>(frame) * frameSize_;
        // A seek to offset 0 can land on the record frame again, and the flag makes DecodeBlock
        // skip it.
        atStreamStart_ = offset == 0;
    }
    if (input_) {
        int32_t position = 0;
        input_->Seek(&position, static_cast<int32_t>(offset), SEEK_SET);
    }
    return kResultOk;
}

// The decode frame starts from `frame`: the middle of the frame as a start
// time, so that its rounding down names the frame itself.
void XingInputFormat::StartFrom(int32_t frame)
{
    // Frame 100 becomes 100.5 frame lengths, so a small float error in either direction still
    // rounds down to 100.
    startTime_ = static_cast<float>(frame) * secondsPerFrame_ + secondsPerFrame_ * 0.5f;
}

bool XingInputFormat::IndexReady()
{
    // Tried once: after a failed open, later seeks go straight to the estimates.
    if (!indexTried_) {
        indexTried_ = true;
        // The input's name in its path form; a stream's URL opens nothing.
        if (*InputName())
            indexFile_ = std::fopen(InputName(), "rb");
        if (indexFile_) {
            int64_t start = 0, end = 0;
            FindAudioSpan(indexFile_, &start, &end);
            index_.Reset(MpegReadFileAt, indexFile_, start, end);
        }
    }
    // An open file is not enough. Without a first frame to build on, ChangePosition has to
    // estimate.
    return indexFile_ && (index_.Frames() > 0 || index_.Offset(0) >= 0);
}

int32_t XingInputFormat::GetTotalTime(const char* url)
{
    char path[MAX_PATH];
    uint32_t length = sizeof path;
    if (!url || PathFromUrl(url, path, &length) != 0)
        return -1;
    // Setting file_ turns Read, Consume and ComputeTimes to this file instead of the input buffer.
    // It has to be null again before the method returns, or decoding would go on from the file.
    file_ = std::fopen(path, "rb");
    if (!file_)
        return -1;
    float seconds, msPerFrame;
    int32_t frames, rate, layer;
    int32_t savedFrameSize = frameSize_;
    // Forces ComputeTimes to read the head of this file; the stream's own frame size is put back
    // below.
    frameSize_ = -1;
    int result = ComputeTimes(&seconds, &msPerFrame, &frames, &rate, &layer);
    std::fclose(file_);
    file_ = nullptr;
    delete[] peek_;
    peek_ = nullptr;
    frameSize_ = savedFrameSize;
    // -1 when the length cannot be told: 0 would pass for a file under a second.
    return result == kResultOk && seconds >= 0.0f ? static_cast<int32_t>(seconds) : -1;
}

// Posts a status and an error event, where FailureB gives its text to ReportError. With error
// reporting off, both queue the same quit event into the stream.
void XingInputFormat::FailureA()
{
    if (decodeInfo_.reportErrors) {
        ReportStatus("Decode Error!");
        PostEvent(new (std::nothrow) PlayerEvent(kEventError));
    } else {
        QueueStreamEvent(new (std::nothrow) PlayerEvent(kStreamDecoderQuit));
    }
}

void XingInputFormat::FailureB(const char* text)
{
    if (decodeInfo_.reportErrors)
        ReportError("%s", Text(text));
    else
        QueueStreamEvent(new (std::nothrow) PlayerEvent(kStreamDecoderQuit));
}

void XingInputFormat::DecodeThread(void* self)
{
    static_cast<XingInputFormat*>(self)->RunDecoder();
}

// Waits for the first wake-up, then reads the head, announces the media info and sets up the
// output, in that order, since each step uses what the one before it found. A shutdown on the way
// returns quietly; other failures are reported.
void XingInputFormat::RunDecoder()
{
    if (Sleep())
        return;
    if (input_)
        input_->Wake();
    int result = CanDecode();
    if (result == kResultOk)
        result = ExtractMediaInfo();
    if (result == kResultShuttingDown)
        return;
    if (result != kResultOk) {
        if (context_ && context_->log)
            context_->log->Error("Decode Error!");
        FailureA();
        MarkExiting();
        return;
    }
    result = InitOutput();
    if (result == kResultShuttingDown)
        return;
    if (result != kResultOk) {
        if (context_ && context_->log)
            context_->log->Error("Unable to decode file!");
        FailureB("Unable to decode file!");
        MarkExiting();
        return;
    }
    if (thread_)
        thread_->SetPriority(WorkerPriorityIndex(context_ ? context_->settings : nullptr));
    // Set before startSeek_ is opened below, because from then on ChangePosition writes this flag
    // itself.
    atStreamStart_ = true;
    // The stream's start is read: a seek made before now starts the decode.
    long pending = InterlockedExchange(&startSeek_, kSeekReady);
    // Frame 0 is a real seek; a negative value means none was waiting.
    if (pending >= 0)
        StartFrom(pending);
    RunDecodeFrames(secondsPerFrame_);
}

// Delivers one frame of PCM per successful call and loops over record frames, priming frames, bad
// frames and waits for room. Once input has been peeked it is given back with Consume before the
// loop goes round or sleeps, and a reserved output span is closed with EndWrite, with 0 if nothing
// was written.
int XingInputFormat::DecodeBlock()
{
    for (;;) {
        if (WaitWhilePaused())
            return kResultShuttingDown;
        int32_t n = kPeekBytes;
        uint8_t* data = nullptr;
        int result = ReadUpTo(&data, &n);
        if (result == kResultShuttingDown || result == kResultEndOfStream)
            return result;
        if (result != kResultOk) {
            ReportError("%s", Text("Unable to decode file!"));
            if (context_ && context_->log)
                context_->log->Error("Unable to decode file!");
            MarkExiting();
            return result;
        }
        if (atStreamStart_) {
            atStreamStart_ = false;
            MpegFrameHeader header = {};
            size_t skipped = 0;
            int length = FindFrameHeader(data, static_cast<size_t>(n), &header, nullptr, &skipped);
            if (length > 0 && skipped == 0 && IsStreamInfoFrame(data, static_cast<size_t>(n), header)) {
                // FindFrameHeader's length does not include padding, so it is added: 417 with one
                // padding byte skips 418.
                int32_t frame = length + (header.paddingBit ? MpegPaddingBytes(header) : 0);
                Consume(frame < n ? frame : n);
                continue;
            }
        }
        // ChangePosition just sets the flag, and the reset happens here, between two frames, so
        // the core is not cleared in the middle of a decode.
        if (resetCore_) {
            resetCore_ = false;
            DecoderInit(core_, false);
            SetUpCore();
        }
        // Frames decoded only to fill the core's memory after a seek go to scratch.
        bool priming = primeFrames_ > 0;
        void* span = nullptr;
        if (!priming) {
            result = OutputBuffer()->BeginWrite(&span, static_cast<uint32_t>(blockBytes_));
            if (result == kBufferShuttingDown) {
                Consume(0);
                return kResultShuttingDown;
            }
            if (result == kBufferNoRoom) {
                // The input is given back before sleeping and peeked again afterwards, as a seek
                // may have changed what comes next.
                Consume(0);
                if (Sleep())
                    return kResultShuttingDown;
                continue;
            }
            if (result != kBufferOk) {
                Consume(0);
                FailureB("Unable to write buffer!");
                if (context_ && context_->log)
                    context_->log->Error("Unable to write buffer! %d", result);
                MarkExiting();
                return result;
            }
        }
        // The core writes up to its largest frame: smaller blocks go through scratch.
        bool inPlace = !priming && blockBytes_ == static_cast<int32_t>(kMpegMaxPcmBytes);
        uint8_t* pcm = inPlace ? static_cast<uint8_t*>(span) : scratch_;
        MpegDecodeResult decoded = {0, 0};
        if (pcm)
            decoded = DecodeFrame(core_, data, static_cast<size_t>(n), pcm);
        // Nothing consumed means a bad frame. Both spans are closed empty first, since
        // AdvanceFrame does its own peeking.
        if (decoded.consumed <= 0) {
            Consume(0);
            if (!priming)
                OutputBuffer()->EndWrite(0);
            result = AdvanceFrame();
            if (result == kResultShuttingDown || result == kResultEndOfStream)
                return result;
            if (result != kResultOk) {
                if (context_ && context_->log)
                    context_->log->Error("Error in getting file information! %d", result);
                FailureA();
                MarkExiting();
                return result;
            }
            // What the core remembers belongs to the data before the gap, so it starts afresh at
            // the new sync.
            DecoderInit(core_, false);
            SetUpCore();
            continue;
        }
        Consume(decoded.consumed < n ? decoded.consumed : n);
        // A frame frees less than the reader's block: woken for each one, the
        // reader would find no room and sleep again. It refills once half its
        // buffer is free (and at once when the decoder runs dry, in Read).
        if (input_ && (!pmiBuffer_ || pmiBuffer_->GetBufferPercentage() <= 50))
            input_->Wake();
        if (priming) {
            // A priming frame counts down here but writes no output and leaves frameCounter_
            // alone, so the target frame keeps its number.
            --primeFrames_;
            continue;
        }
        // Never more than the span that was reserved, even if the core made more.
        int32_t produced = decoded.produced < blockBytes_ ? decoded.produced : blockBytes_;
        if (!inPlace && produced > 0)
            std::memcpy(span, scratch_, static_cast<size_t>(produced));
        result = OutputBuffer()->EndWrite(static_cast<uint32_t>(produced));
        if (result != kBufferOk) {
            if (result == kBufferShuttingDown)
                return kResultShuttingDown;
            FailureB("Unable to write buffer!");
            MarkExiting();
            return result;
        }
        ++frameCounter_;
        return kResultOk;
    }
}
