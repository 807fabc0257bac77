// The effect chain between the PCM a writer hands in and the format handler:
// the automatic channel and rate effects and any user effects of the sound
// library, run stage by stage on fixed buffers.
#pragma once

#include <sox.h>

#include <vector>

class EffectChain {
public:
    // Receives what leaves the last stage; returns false on a write error.
    typedef bool (*Sink)(void* context, const sox_sample_t* samples, size_t count);

    EffectChain() = default;
    ~EffectChain();
    EffectChain(const EffectChain&) = delete;
    EffectChain& operator=(const EffectChain&) = delete;

    // Creates and starts an effect from in to out; 0 or -1.
    int Add(const char* name, int argc, char** argv, const sox_signalinfo_t& in, const sox_signalinfo_t& out);
    int Add(const sox_effect_handler_t* handler, int argc, char** argv, const sox_signalinfo_t& in,
            const sox_signalinfo_t& out);
    size_t StageCount() const { return m_stages.size(); }
    unsigned StageFlags(size_t index) const;

    // Runs interleaved samples through every stage into the sink. false when
    // the sink failed.
    bool Process(const sox_sample_t* samples, size_t count, Sink sink, void* context);
    // Gives out what the effects still hold (the resampler's tail).
    bool Drain(Sink sink, void* context);
    void Clear();

private:
    // One effect of the chain. An effect that cannot work on several channels
    // at once runs as one instance per channel, each with its own queues;
    // only complete frames leave the stage.
    struct Stage {
        std::vector<sox_effect_t*> instances;
        unsigned inChannels = 1;
        unsigned outChannels = 1;
        std::vector<std::vector<sox_sample_t>> input;  // per instance
        std::vector<size_t> inputStart;
        std::vector<std::vector<sox_sample_t>> output;  // per instance
        std::vector<sox_sample_t> frames;               // interleaved result
    };

    void Feed(Stage& stage, const sox_sample_t* samples, size_t count);
    void Run(Stage& stage, bool drain);
    void Collect(Stage& stage);
    bool Pass(size_t first, const sox_sample_t* samples, size_t count, bool drain, Sink sink, void* context);
    static void Release(Stage& stage);

    std::vector<Stage> m_stages;
    std::vector<sox_sample_t> m_scratch;
};
