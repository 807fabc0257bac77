// One conversion through the converter's units, outside the program: the
// output format follows OUT's extension, the settings are a fresh format
// record's (MP3: 128 kbit/s). Prints the seconds the conversion took.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "AudiosFileOuputDevice.h"
#include "AudiosInputFormat.h"
#include "EngineContext.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "audrel.h"

// Returns 2 for a wrong argument count, 1 when no track end event arrived, and 0 after a finished
// conversion.
int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kova_convert_harness IN OUT\n");
        return 2;
    }
    Player player;
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    context->currentPlayer = &player;
    MediaFileInfo job;
    job.mergeLink = -1;
    job.volume = 1.0f;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    auto* output = new AudiosFileOuputDevice(context.get());
    auto* decoder = new AudiosInputFormat(context.get());
    output->SetJob(&job);
    decoder->SetOutputName(argv[2]);
    output->SetLMC(decoder);
    decoder->SetPMO(output);
    int result = output->SetTo(argv[1]);
    bool done = false;
    if (result == 0) {
        output->Resume();
        PlayerEvent* event = nullptr;
        // The limit of 600000 ms, ten minutes, applies to each wait for an event, not to the whole
        // conversion. A timeout leaves the loop with done still false.
        while (player.TakeEvent(&event, 600000)) {
            // Copied out because the event is deleted before the code is tested below.
            int code = event->code;
            // An error text is only printed; the loop goes on until a track end, kEventError or a
            // timeout.
            if (code == kEventErrorText)
                fprintf(stderr, "%s\n", static_cast<TextEvent*>(event)->text.c_str());
            delete event;
            if (code == kEventTrackEnd)
                done = true;
            if (code == kEventTrackEnd || code == kEventError)
                break;
        }
    }
    delete output;
    QueryPerformanceCounter(&end);
    if (!done) {
        fprintf(stderr, "conversion failed\n");
        return 1;
    }
    // Ticks divided by ticks per second: 25,000,000 ticks at 10,000,000 per second print 2.500.
    printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return 0;
}
