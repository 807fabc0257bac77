// The player window's ten-band equalizer: band and preamp positions as the
// skin's "Eq0".."Eq9" and "Preamp" controls set them, spread over the 32
// sub-band gains the MPEG decoder applies and sent to the player. Kept in the
// setting "EData" between runs.
#pragma once

#include "equalizer/EqualizerData.h"

#include <cstdint>

struct EngineContext;
class EventTarget;
class Window;

class Equalizer {
public:
    enum { kBands = 10, kSubBands = 32 };

    explicit Equalizer(EngineContext* context);
    virtual ~Equalizer() = default;

    // Reads "EData" and sends its state: ten band events, the preamp, on/off.
    void Load();
    // Writes "EData" when anything changed since the load.
    void Save();
    // 0 for a band outside 0..9 (nothing changes), else the result of posting.
    int SetBand(int band, int position);
    void SetPreamp(int position);
    void Enable(bool on);
    bool IsEnabled() const { return state.enabled; }
    // "Eq0".."Eq9" to the band positions, "Preamp" to 50 + 5 x the preamp.
    void UpdateControls(Window* window);

    const float* Gains() const { return gains; }
    float PreampDb() const { return static_cast<float>(state.preampDb); }
    int Band(int band) const { return band >= 0 && band < kBands ? state.bands[band] : 0; }

    // The first and last sub-band of a band.
    static void SubBands(int band, int& first, int& last);

private:
    int PostGains();

    EngineContext* context;
    EventTarget* player;
    bool changed = false;
    EqualizerState state;
    float gains[kSubBands];
};
