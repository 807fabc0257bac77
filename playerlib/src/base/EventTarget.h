// Base: the event target, what the units of a pipeline and a playlist report to.
// A player is one; a unit under test reports to a plain EventInbox instead, so
// that its test needs no whole player.
#pragma once

class CWaveDisplay;
class PlayerEvent;

class EventTarget {
public:
    virtual ~EventTarget() {}

    // Takes the event (null included) from any thread; 0, or an engine result
    // when it was refused (the event is deleted then).
    virtual int AcceptEvent(PlayerEvent* event) = 0;

    // The visualiser an output feeds, held until ReleaseWaveDisplay: its owner
    // may destroy it as soon as it has set none, so no output may still be
    // feeding it then. Every hold is released, even one that found none.
    virtual CWaveDisplay* HoldWaveDisplay() { return nullptr; }
    virtual void ReleaseWaveDisplay() {}
};

// The target's visualiser for one scope (none when there is no target or no
// visualiser). Held only while a block is handed over: nothing that waits for
// another thread may run under it.
class WaveDisplayHold {
public:
    explicit WaveDisplayHold(EventTarget* target)
        : target_(target), display_(target ? target->HoldWaveDisplay() : nullptr)
    {
    }
    ~WaveDisplayHold()
    {
        if (target_)
            target_->ReleaseWaveDisplay();
    }
    WaveDisplayHold(const WaveDisplayHold&) = delete;
    WaveDisplayHold& operator=(const WaveDisplayHold&) = delete;

    CWaveDisplay* get() const { return display_; }

private:
    EventTarget* target_;
    CWaveDisplay* display_;
};
