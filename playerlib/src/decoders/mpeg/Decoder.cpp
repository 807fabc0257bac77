// Decoder life cycle, stream set-up and the per-frame entry.
#include <cstring>
#include <new>

#include "MpegState.h"

MpegEqualizer::MpegEqualizer() {
    // Unity gain in every band, so a new equalizer leaves the sound unchanged until gains are set.
    for (auto& g : gains) g.store(1.0f, std::memory_order_relaxed);
}

MpegDecoder* MpegDecoderCreate() {
    MpegDecoder* d = new (std::nothrow) MpegDecoder;
    if (d) {
        // DecoderInit reads these two fields before it clears the struct, so they need values
        // first.
        d->equalizer = nullptr;
        d->ownsEqualizer = false;
        DecoderInit(d, false);
    }
    return d;
}

void MpegDecoderDestroy(MpegDecoder* d) {
    if (!d) return;
    DecoderRelease(d);
    delete d;
}

// Returns the decoder to its defaults but carries the equalizer across the memset, which would
// otherwise lose the pointer and its ownership. With withEqualizer set, an owned equalizer is
// deleted and replaced, while a borrowed one is only let go.
int DecoderInit(MpegDecoder* d, bool withEqualizer) {
    MpegEqualizer* keep = d->equalizer;
    bool owns = d->ownsEqualizer;
    std::memset(static_cast<void*>(d), 0, sizeof(*d));
    if (withEqualizer) {
        if (owns) delete keep;
        keep = new (std::nothrow) MpegEqualizer;
        owns = keep != nullptr;
    }
    d->equalizer = keep;
    d->ownsEqualizer = owns;
    d->routine = MpegRoutine::Layer2;
    d->outputKind = MpegOutputKind::Mono;
    d->channels = 1;
    d->outChannels = 1;
    return 1;
}

// Frees the equalizer only if the decoder owns it, then clears both fields so a second call does
// nothing. The decoder itself stays allocated.
void DecoderRelease(MpegDecoder* d) {
    if (d && d->ownsEqualizer) delete d->equalizer;
    if (d) {
        d->equalizer = nullptr;
        d->ownsEqualizer = false;
    }
}

MpegEqualizer* DecoderEqualizer(MpegDecoder* d) { return d->equalizer; }

int MpegSubbandLimit(int frequencyLimit, int rate, int reduction) {
    if (frequencyLimit < 1000) frequencyLimit = 1000;
    // Each of the 32 sub-bands is rate / 64 Hz wide, and the quotient is rounded to nearest: 16000
    // Hz at 44100 gives 1046050 / 44100 = 23. The reduction must be 0 to 2, as it indexes the
    // table below.
    int limit = int((long long)frequencyLimit * 64 + rate / 2) / rate;
    // Full rate keeps all 32 sub-bands: the top one carries audible sound in
    // 32 kHz streams and a peer decoder's output has it.
    const int reductionLimit[3] = {32, 15, 8};
    return limit < reductionLimit[reduction] ? limit : reductionLimit[reduction];
}

int DecoderSetup(MpegDecoder* d, const MpegFrameHeader* header, int frameSize, int reduction,
                 int transform, int conversion, int frequencyLimit) {
    (void)transform;
    const MpegFrameHeader& h = *header;
    if (h.sampleRateIndex < 0 || h.sampleRateIndex > 2 || h.layerCode < 1 || h.layerCode > 3)
        return 0;
    if (reduction < 0) reduction = 0;
    if (reduction > 2) reduction = 2;
    d->reduction = reduction;
    d->eightBit = (conversion & 8) != 0;
    d->frameSize = frameSize;
    d->freeFormat = h.bitRateIndex == 0;
    d->channels = h.mode == 3 ? 1 : 2;
    if (d->channels == 1) {
        d->outputKind = MpegOutputKind::Mono;
    } else {
        // The low two bits of conversion choose the stereo output; a mono stream ignores them.
        const MpegOutputKind kinds[4] = {MpegOutputKind::Both, MpegOutputKind::Mix,
                                         MpegOutputKind::Left, MpegOutputKind::Right};
        d->outputKind = kinds[conversion & 3];
    }
    d->outChannels = d->outputKind == MpegOutputKind::Both ? 2 : 1;
    d->subbandLimit = MpegSubbandLimit(frequencyLimit, MpegSampleRate(h), reduction);

    // Layer codes run backwards: 1 is Layer III and 3 is Layer I.
    int ok = h.layerCode == 1 ? Layer3Setup(d, h, frameSize) : Layer12Setup(d, h, frameSize);
    if (!ok) return 0;

    // Layer III with idBit clear has half the samples: 1152 >> 1 = 576 at reduction 1, halved to
    // 288, so 576 values or 1152 bytes for 16-bit stereo.
    int perChannel = (h.layerCode == 3 ? 384 : 1152) >> reduction;
    if (h.layerCode == 1 && !h.idBit) perChannel /= 2;
    d->info.channels = d->outChannels;
    d->info.valuesPerFrame = perChannel * d->outChannels;
    d->info.sampleRate = MpegSampleRate(h) >> reduction;
    d->info.bitsPerValue = d->eightBit ? 8 : 16;
    d->info.frameSize = frameSize;
    d->info.type = 0;
    d->pcmBytes = d->info.valuesPerFrame * (d->eightBit ? 1 : 2);
    SynthesisReset(d);
    return 1;
}

MpegDecodeResult DecodeFrame(MpegDecoder* d, const uint8_t* frame, size_t count, uint8_t* pcm) {
    // Fewer than four bytes cannot hold a frame header, so the result is zeros and pcm is
    // untouched.
    if (!frame || count < 4) return {0, 0};
    switch (d->routine) {
        case MpegRoutine::Layer1: return Layer1Frame(d, frame, count, pcm);
        case MpegRoutine::Layer2: return Layer2Frame(d, frame, count, pcm);
        default: return Layer3Frame(d, frame, count, pcm);
    }
}

// Between DecoderInit and DecoderSetup these figures are all zero.
void GetDecodeInfo(const MpegDecoder* d, MpegDecodeInfo* info) { *info = d->info; }
