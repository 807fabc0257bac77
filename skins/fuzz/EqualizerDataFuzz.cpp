// libFuzzer target: the stored equalizer text ("EData", a setting anyone can
// edit) in either form. Whatever reads back is written in the decimal form,
// and that form reads back to the same state.
#include "equalizer/EqualizerData.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EqualizerState state;
    if (!ParseEqualizerData(std::string(reinterpret_cast<const char*>(data), size), state))
        return 0;
    // The old form keeps one byte per position; the loader holds them within 0 to 100.
    for (int& b : state.bands)
        b = b < 0 ? 0 : b > 100 ? 100 : b;
    if (state.preampDb < -10 || state.preampDb > 10)
        state.preampDb = 0;
    EqualizerState back;
    if (!ParseEqualizerData(FormatEqualizerData(state), back))
        std::abort();
    for (int i = 0; i < 10; ++i)
        if (back.bands[i] != state.bands[i])
            std::abort();
    if (back.enabled != state.enabled || back.preampDb != state.preampDb)
        std::abort();
    return 0;
}
