/*
 * Turns control positions of 0 to 100 into sub-band gains and a whole-decibel preamp, and posts
 * them to the player as events. The setters update the state and post at once; Load drives those
 * same setters with the stored values, and Save writes only while the changed mark is set. The
 * player is taken once, at construction, so the context must hold it by then.
 */
#include "equalizer/Equalizer.h"

#include "window/Window.h"

#include "EngineContext.h"
#include "EventTarget.h"
#include "PlayerEvent.h"
#include "SettingsStore.h"
#include "RegistrySettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The event owns its gains: the window thread may set a band again while the
// player's thread is still copying the last ones.
class EqualizerCopyEvent : public EqualizerChangeEvent {
public:
    EqualizerCopyEvent(const float* source, bool enabled, bool gainsPresent, float preamp)
        : EqualizerChangeEvent(copy, enabled, gainsPresent, preamp)
    {
        std::memcpy(copy, source, sizeof copy);
    }

private:
    float copy[Equalizer::kSubBands];
};

// Band b runs from entry b to one below entry b + 1: band 7 is sub-bands 8 to 11. The last entry,
// 32, closes band 9.
const int kFirstSubBand[Equalizer::kBands + 1] = {0, 1, 2, 3, 4, 5, 6, 8, 12, 20, 32};

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

void Equalizer::SubBands(int band, int& first, int& last)
{
    first = kFirstSubBand[band];
    last = kFirstSubBand[band + 1] - 1;
}

Equalizer::Equalizer(EngineContext* engineContext)
    : context(engineContext), player(engineContext ? engineContext->currentPlayer : nullptr)
{
    for (float& g : gains)
        g = 1.0f;
}

int Equalizer::PostGains()
{
    if (!player)
        return 0;
    return player->AcceptEvent(new (std::nothrow) EqualizerCopyEvent(gains, state.enabled, true, PreampDb()));
}

int Equalizer::SetBand(int band, int position)
{
    if (band < 0 || band >= kBands)
        return 0;
    position = Clamp(position, 0, 100);
    state.bands[band] = position;
    // Integer division drops the fraction toward zero, giving whole decibels from -10 to 10:
    // position 74 gives 48 / 10 = 4 dB, a factor of about 1.58.
    int level = (2 * position - 100) / 10;
    float gain = static_cast<float>(std::pow(10.0, level * 0.05));
    int first, last;
    SubBands(band, first, last);
    for (int i = first; i <= last; ++i)
        gains[i] = gain;
    changed = true;
    return PostGains();
}

void Equalizer::SetPreamp(int position)
{
    // Five positions make one decibel: 35 gives -3.
    state.preampDb = (Clamp(position, 0, 100) - 50) / 5;
    changed = true;
    PostGains();
}

void Equalizer::Enable(bool on)
{
    if (state.enabled != on)
        changed = true;
    state.enabled = on;
    // Posted even when the flag stays the same, and marked as carrying no gains.
    if (player)
        player->AcceptEvent(new (std::nothrow) EqualizerCopyEvent(gains, on, false, PreampDb()));
}

void Equalizer::Load()
{
    // Starting from the current state keeps its values for whatever the setting does not supply.
    EqualizerState read = state;
    if (context && context->settings) {
        char text[256] = "";
        uint32_t size = sizeof text;
        if (context->settings->GetString(SettingName::kEData, text, &size) == 0)
            ParseEqualizerData(std::string(text), read);
    }
    for (int b = 0; b < kBands; ++b)
        SetBand(b, read.bands[b]);
    // The inverse of SetPreamp's conversion: -3 dB goes in as 35.
    SetPreamp(5 * read.preampDb + 50);
    Enable(read.enabled);
    // The setters above set the mark, and a state just loaded needs no writing.
    changed = false;
}

void Equalizer::Save()
{
    if (!changed || !context || !context->settings)
        return;
    context->settings->SetString(SettingName::kEData, FormatEqualizerData(state).c_str());
    changed = false;
}

void Equalizer::UpdateControls(Window* window)
{
    if (!window)
        return;
    for (int b = 0; b < kBands; ++b) {
        char name[8];
        std::snprintf(name, sizeof name, "Eq%d", b);
        int32_t value = state.bands[b];
        window->ControlIntValue(name, true, value);
    }
    int32_t preamp = 50 + 5 * state.preampDb;
    window->ControlIntValue("Preamp", true, preamp);
}
