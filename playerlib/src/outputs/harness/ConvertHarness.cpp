// One conversion through a converter player, outside the program: the player
// gets the converter's units, conversion mode 0 and one job item, as the
// application gives it a batch. The output format follows OUT's extension, the
// settings are a fresh format record's (MP3: 128 kbit/s). Prints the seconds
// the conversion took.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "EncodingOutput.h"
#include "EngineContext.h"
#include "MediaUrl.h"
#include "MessageBoxSeam.h"
#include "MessageWait.h"
#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "UnitRegistration.h"
#include "MpegDecoderUnit.h"
#include "audrel.h"
#include "PlayListItem.h"

namespace {

bool g_itemEnded = false;
bool g_batchDone = false;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kNotifyItemEnded)
        g_itemEnded = true;
    if (message == kNotifyBatchDone) {
        g_batchDone = true;
        PostQuitMessage(0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// What the units would show the user goes to the console instead.
int PrintBox(HWND, const char* text, const char*, UINT, const wchar_t*)
{
    fprintf(stderr, "%s\n", text ? text : "");
    return IDOK;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kova_convert_harness IN OUT\n");
        return 2;
    }
    KovaSetMessageBoxHandler(PrintBox);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KovaConvertHarness";
    RegisterClassA(&windowClass);
    HWND owner = CreateWindowA("KovaConvertHarness", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    char url[1024];
    uint32_t length = sizeof url;
    if (!owner || UrlFromPath(argv[1], url, &length) != 0) {
        fprintf(stderr, "cannot set up for %s\n", argv[1]);
        return 1;
    }

    std::unique_ptr<EngineContext> context(CreateEngineContext());
    // The converter's own units, and the MPEG decoder and the file input it
    // takes MPEG audio through.
    RegisterConverterUnits();
    SetUnitFactory("XingInputFormat", [](EngineContext* c) -> void* { return NewXingInputFormat(c); });
    SetUnitFactory("FileInputDevice", [](EngineContext* c) -> void* { return NewFileInputDevice(c); });
    std::unique_ptr<Player> converter(new Player(context.get()));
    converter->SetName("converter");
    RegisterUnits(converter.get(), context.get(), false);
    converter->SetConversionMode(0);
    if (!converter->StartEventThread()) {
        fprintf(stderr, "cannot start the converter\n");
        return 1;
    }
    MediaFileInfo job;
    job.mergeLink = -1;
    job.volume = 1.0f;
    PlayListItem* item = new PlayListItem(url);
    item->SetOutputName(argv[2]);
    item->job = &job;

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    NotifyTarget* target = new NotifyTarget;
    target->owner = owner;
    converter->SetNotifyTarget(target);
    converter->GetPlayList()->AddItem(item, false);
    converter->AcceptEvent(new PlayerEvent(kEventPlay));
    KovaWait batch;
    batch.until = [] { return g_batchDone != 0; };
    batch.takesQuit = true;
    KovaWaitMessages(batch);
    QueryPerformanceCounter(&end);
    converter->Quit();
    converter.reset();
    DestroyWindow(owner);
    if (!g_itemEnded) {
        fprintf(stderr, "conversion failed\n");
        return 1;
    }
    printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return 0;
}
