// Seeking in a long MP3 through the main road's units while it plays through
// waveOut: how long the output's ChangePosition takes for the first seek near
// the end (the frame index is walked that far), for seeks the index already
// covers, and how far the file's Xing table alone would have landed from each
// target. Prints its figures; judges nothing.
//   seek_bench FILE.mp3
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "EngineContext.h"
#include "WaveOutOutput.h"
#include "MediaUrl.h"
#include "InputUnit.h"
#include "MpegDecoderUnit.h"
#include "mpeg/FrameIndex.h"

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (to.QuadPart - from.QuadPart) * 1000.0 / frequency.QuadPart;
}

// The frame whose bytes hold `offset`, by a binary search of the index.
int32_t FrameAt(MpegFrameIndex* index, int64_t offset)
{
    int32_t low = 0, high = index->Frames() - 1;
    while (low < high) {
        int32_t middle = (low + high + 1) / 2;
        if (index->Offset(middle) <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seek_bench FILE.mp3\n");
        return 2;
    }
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    PMO* output = NewMCIOuputDevice(context.get());
    PMI* input = NewFileInputDevice(context.get());
    auto* decoder = static_cast<XingInputFormat*>(NewXingInputFormat(context.get()));
    decoder->SetPMI(input);
    decoder->SetPMO(output);
    output->SetPMI(input);
    output->SetLMC(decoder);
    std::unique_ptr<PMO> chain(output);
    char url[1024];
    uint32_t length = sizeof url;
    if (UrlFromPath(argv[1], url, &length) != 0 || output->SetTo(url) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    output->Resume();
    Sleep(500);

    // The whole file's frames, for the Xing table's landing points.
    FILE* file = std::fopen(argv[1], "rb");
    if (!file)
        return 1;
    int64_t start = 0, end = 0;
    FindAudioSpan(file, &start, &end);
    MpegFrameIndex index;
    index.Reset(MpegReadFileAt, file, start, end);
    index.Offset(INT32_MAX - 1);
    int32_t frames = index.Frames();
    const XingRecord* xing = decoder->Xing();
    std::printf("file: %d frames, %.1f MB, Xing table: %s\n", frames, end / 1e6,
                xing && xing->CanSeek() ? "yes" : "no");
    if (frames < 100)
        return 1;

    const double where[] = {0.95, 0.10, 0.50, 0.90, 0.30};
    std::vector<double> later;
    for (size_t i = 0; i < sizeof where / sizeof where[0]; ++i) {
        int32_t target = static_cast<int32_t>(frames * where[i]);
        LARGE_INTEGER before, after;
        QueryPerformanceCounter(&before);
        output->ChangePosition(target);
        QueryPerformanceCounter(&after);
        double ms = Milliseconds(before, after);
        int off = 0;
        if (xing && xing->CanSeek()) {
            int64_t point = SeekPoint(xing->toc, static_cast<int32_t>(end),
                                      static_cast<float>(target) * 100.0f / xing->frames);
            // Inside a frame, the decoder goes on at the next one.
            int32_t landed = FrameAt(&index, point);
            off = landed + (index.Offset(landed) < point ? 1 : 0) - target;
        }
        std::printf("seek to frame %6d (%2.0f %%): %7.2f ms%s; the Xing table alone lands %+d frames off\n", target,
                    where[i] * 100, ms, i == 0 ? " (walks the index)" : "", off);
        Sleep(200);
    }
    std::fclose(file);
    return 0;
}
