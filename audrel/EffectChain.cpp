/*
 * Runs interleaved samples through a list of libsox effects and hands the result to a callback.
 * Add builds a stage, then Pass walks a block through the stages: Feed queues it per instance, Run
 * calls the handlers, and Collect joins their output into the block the next stage reads. Queues
 * and effect state live on between calls, so a stream's blocks must come in order, with Drain
 * after the last one. The stages share one scratch buffer and run one after another.
 */
#include "EffectChain.h"

#include <stdlib.h>

#include <algorithm>

namespace {

// Counted in samples, not frames: the output space offered to a handler per call, and the consumed
// length above which Run compacts a queue.
const size_t kRoom = 16384;

// The library keeps no public destructor for a lone effect.
void DeleteEffect(sox_effect_t* effect, bool started)
{
    if (!effect)
        return;
    // stop pairs with a start that succeeded, kill with the creation. Both may still use priv, so
    // it is freed after them.
    if (started && effect->handler.stop)
        effect->handler.stop(effect);
    if (effect->handler.kill)
        effect->handler.kill(effect);
    free(effect->priv);
    free(effect);
}

}  // namespace

EffectChain::~EffectChain() { Clear(); }

void EffectChain::Release(Stage& stage)
{
    for (sox_effect_t* effect : stage.instances)
        DeleteEffect(effect, true);
    stage.instances.clear();
}

void EffectChain::Clear()
{
    for (Stage& stage : m_stages)
        Release(stage);
    m_stages.clear();
}

unsigned EffectChain::StageFlags(size_t index) const
{
    // An index past the end reads as 0, the same as a stage without flags.
    return index < m_stages.size() ? m_stages[index].instances[0]->handler.flags : 0;
}

int EffectChain::Add(const char* name, int argc, char** argv, const sox_signalinfo_t& in,
                     const sox_signalinfo_t& out)
{
    return Add(sox_find_effect(name), argc, argv, in, out);
}

int EffectChain::Add(const sox_effect_handler_t* handler, int argc, char** argv, const sox_signalinfo_t& in,
                     const sox_signalinfo_t& out)
{
    if (!handler || in.channels == 0 || out.channels == 0)
        return -1;
    Stage stage;
    stage.inChannels = in.channels;
    stage.outChannels = out.channels;
    // Without SOX_EFF_MCHAN a handler sees one channel, so stereo input gets two instances. Such a
    // stage cannot change the channel count, hence the check below.
    bool perChannel = !(handler->flags & SOX_EFF_MCHAN) && in.channels > 1;
    if (perChannel && in.channels != out.channels)
        return -1;
    size_t count = perChannel ? in.channels : 1;
    for (size_t i = 0; i < count; ++i) {
        sox_effect_t* effect = sox_create_effect(handler);
        if (!effect)
            break;
        stage.instances.push_back(effect);
        if (sox_effect_options(effect, argc, argv) != SOX_SUCCESS)
            break;
        effect->in_signal = in;
        effect->out_signal = out;
        if (perChannel)
            effect->in_signal.channels = effect->out_signal.channels = 1;
        effect->flows = count;
        effect->flow = i;
        int started = effect->handler.start ? effect->handler.start(effect) : SOX_SUCCESS;
        if (started != SOX_SUCCESS && started != SOX_EFF_NULL) {
            // An instance whose start failed is deleted without stop and taken off the list, so
            // Release does not delete it again.
            DeleteEffect(effect, false);
            stage.instances.pop_back();
            break;
        }
    }
    if (stage.instances.size() != count) {
        Release(stage);
        return -1;
    }
    stage.input.resize(count);
    stage.inputStart.assign(count, 0);
    stage.output.resize(count);
    for (size_t i = 0; i < count; ++i) {
        stage.input[i].reserve(kRoom);
        stage.output[i].reserve(kRoom);
    }
    // Stage has no destructor of its own: from here the instances live until Clear deletes them.
    m_stages.push_back(std::move(stage));
    return 0;
}

void EffectChain::Feed(Stage& stage, const sox_sample_t* samples, size_t count)
{
    size_t n = stage.instances.size();
    if (n == 1) {
        stage.input[0].insert(stage.input[0].end(), samples, samples + count);
        return;
    }
    // With n = 2, samples 0 and 2 go to the first queue, 1 and 3 to the second. count must be a
    // multiple of n, as a partial frame is not queued.
    size_t frames = count / n;
    for (size_t c = 0; c < n; ++c) {
        std::vector<sox_sample_t>& queue = stage.input[c];
        for (size_t f = 0; f < frames; ++f)
            queue.push_back(samples[f * n + c]);
    }
}

void EffectChain::Run(Stage& stage, bool drain)
{
    if (m_scratch.size() < kRoom)
        m_scratch.resize(kRoom);
    for (size_t i = 0; i < stage.instances.size(); ++i) {
        sox_effect_t* effect = stage.instances[i];
        std::vector<sox_sample_t>& queue = stage.input[i];
        size_t& start = stage.inputStart[i];
        // Flow until the effect neither takes nor gives anything more.
        for (;;) {
            // Input before start is already consumed. taken and room go in as limits and come back
            // as the amounts used and produced.
            size_t waiting = queue.size() - start;
            size_t taken = waiting;
            size_t room = kRoom;
            if (waiting == 0 && !drain)
                break;
            int rc;
            if (waiting > 0) {
                rc = effect->handler.flow(effect, queue.data() + start, m_scratch.data(), &taken, &room);
            } else {
                taken = 0;
                rc = effect->handler.drain ? effect->handler.drain(effect, m_scratch.data(), &room) : SOX_EOF;
                if (!effect->handler.drain)
                    room = 0;
            }
            // Keeps start within the queue; beyond it, the unsigned subtraction above would wrap.
            if (taken > waiting)
                taken = waiting;
            start += taken;
            // Stored before rc is looked at, so samples delivered together with an end or error
            // code are kept.
            stage.output[i].insert(stage.output[i].end(), m_scratch.data(), m_scratch.data() + room);
            if (rc != SOX_SUCCESS || (taken == 0 && room == 0))
                break;
            // Reached only while draining: a block that did not fill the scratch buffer is taken
            // as the last.
            if (waiting == 0 && room < kRoom)
                break;
        }
        if (start == queue.size()) {
            queue.clear();
            start = 0;
        } else if (start > kRoom) {
            // Erasing moves the rest to the front, so it waits for a long consumed part: with
            // 17000 of 20000 taken, 3000 move; with 10000 taken, only start advances.
            queue.erase(queue.begin(), queue.begin() + start);
            start = 0;
        }
    }
    Collect(stage);
}

void EffectChain::Collect(Stage& stage)
{
    size_t n = stage.instances.size();
    stage.frames.clear();
    if (n == 1) {
        stage.frames.swap(stage.output[0]);
        stage.output[0].clear();
        return;
    }
    // One resampler per channel may run ahead of another: only the frames that
    // every channel has completed leave; the rest waits for the next call.
    size_t frames = stage.output[0].size();
    // With 100 and 96 samples ready, 96 frames leave and 4 samples stay in the first channel's
    // queue.
    for (size_t c = 1; c < n; ++c)
        frames = std::min(frames, stage.output[c].size());
    stage.frames.resize(frames * n);
    for (size_t c = 0; c < n; ++c) {
        std::vector<sox_sample_t>& out = stage.output[c];
        for (size_t f = 0; f < frames; ++f)
            stage.frames[f * n + c] = out[f];
        out.erase(out.begin(), out.begin() + frames);
    }
}

bool EffectChain::Pass(size_t first, const sox_sample_t* samples, size_t count, bool drain, Sink sink,
                       void* context)
{
    bool ok = true;
    for (size_t s = first; s < m_stages.size(); ++s) {
        Stage& stage = m_stages[s];
        if (count > 0)
            Feed(stage, samples, count);
        Run(stage, drain);
        // Points into this stage's own buffer, which stays untouched while the next stage copies
        // from it. With no stage to run, the caller's samples reach the sink as they came.
        samples = stage.frames.data();
        count = stage.frames.size();
    }
    if (count > 0)
        ok = sink(context, samples, count);
    return ok;
}

bool EffectChain::Process(const sox_sample_t* samples, size_t count, Sink sink, void* context)
{
    return Pass(0, samples, count, false, sink, context);
}

bool EffectChain::Drain(Sink sink, void* context)
{
    bool ok = true;
    // Each stage gives out its tail, which then runs through the stages after
    // it; those are drained in turn.
    for (size_t s = 0; s < m_stages.size(); ++s) {
        Stage& stage = m_stages[s];
        Run(stage, true);
        std::vector<sox_sample_t> tail;
        tail.swap(stage.frames);
        // Pass comes before ok, so the remaining stages are still drained after a sink failure.
        // For the last stage s + 1 is past the end and the tail goes straight to the sink.
        ok = Pass(s + 1, tail.data(), tail.size(), false, sink, context) && ok;
    }
    return ok;
}
