#include "DelayLine.h"

#include "BlockGain.h"
#include "ChainsTogether.h"
#include "FiniteSamples.h"
#include "ScratchLength.h"
#include "VectorLanes.h"
#include "WideVectors.h"

#include <limits>

namespace
{
    constexpr float saturatorLimit = 5.0f;
    constexpr size_t saturatorPoints = 1024;
    constexpr double ampRampSeconds = 0.06;

    // The damping formula breaks down at half the sample rate (the tangent grows without
    // bound, then turns negative), so corners from there on are held just below it.
    constexpr float highestDampingFraction = 0.4999f;

    // The memory repeats its first two samples after its end.
    constexpr int guardSamples = 2;

    // LookupTableTransform::processSample over -5..5: the sample is limited to the
    // range (as std::max, then std::min, compare), scaled to a table index, and read by
    // linear interpolation between the two neighbouring points.
    constexpr auto saturatorScaler = (float) (saturatorPoints - 1) / (saturatorLimit - -saturatorLimit);
    constexpr auto saturatorOffset = saturatorLimit * saturatorScaler;

    inline float limitForSaturator (float sample) noexcept
    {
        sample = sample < -saturatorLimit ? -saturatorLimit : sample;
        return saturatorLimit < sample ? saturatorLimit : sample;
    }

    FloatQuad finiteOrZero (FloatQuad samples) noexcept
    {
        const auto magnitude = (FloatQuad) ((IntQuad) samples & 0x7fffffff);
        return magnitude <= splat (std::numeric_limits<float>::max()) ? samples : splat (0.0f);
    }

    // Where values fall in the saturator's table, four at a time in the lanes of a vector,
    // each lane as the scalar steps.
    void locateInSaturator (const float* values, int count, int* points, float* fractions) noexcept
    {
        int j = 0;

        for (; j + 4 <= count; j += 4)
        {
            const auto limited = atMost (atLeast (loadQuad<FloatQuad> (values + j), splat (-saturatorLimit)), splat (saturatorLimit));
            storeLocated (splat (saturatorScaler) * limited + splat (saturatorOffset), points + j, fractions + j);
        }

        for (; j < count; ++j)
            storeLocated (saturatorScaler * limitForSaturator (values[j]) + saturatorOffset, points + j, fractions + j);
    }

    // The saturated values of a stretch of a run, in which the channels alternate, into
    // each channel's consecutive memory; points and fractions are scratch for as many
    // values as the stretch has.
    template <size_t numChannels>
    void saturateInto (const std::array<float*, numChannels>& destinations, const float* table, const float* values, int count,
                       int* points, float* fractions) noexcept
    {
        locateInSaturator (values, count * (int) numChannels, points, fractions);
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const auto j = (size_t) i * numChannels;

            if constexpr (numChannels == 1)
            {
                storeQuad (destinations[0] + i, interpolateAt (table, points + j, fractions + j));
            }
            else
            {
                const auto [first, second] = evenAndOdd (interpolateAt (table, points + j, fractions + j),
                                                         interpolateAt (table, points + j + 4, fractions + j + 4));
                storeQuad (destinations[0] + i, first);
                storeQuad (destinations[1] + i, second);
            }
        }

        for (; i < count; ++i)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                const auto j = (size_t) i * numChannels + c;
                destinations[c][i] = interpolateAt (table, points[j], fractions[j]);
            }
        }
    }
}

DelayLine::DelayLine()
{
    // The points of LookupTableTransform::initialise for tanh over -5..5.
    for (size_t i = 0; i < saturatorPoints; ++i)
    {
        const auto x = juce::jmap ((float) i, 0.0f, (float) (saturatorPoints - 1), -saturatorLimit, saturatorLimit);
        saturator[i] = std::tanh (juce::jlimit (-saturatorLimit, saturatorLimit, x));
    }

    saturator[saturatorPoints] = saturator[saturatorPoints - 1];
}

void DelayLine::setMaxDelaySeconds (float seconds) noexcept
{
    maxDelaySeconds = seconds;
}

void DelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    const auto numChannels = (int) spec.numChannels;
    const auto length = juce::jmax (2, (int) (sampleRate * maxDelaySeconds));
    memory.setSize (numChannels, length + guardSamples);
    memory.clear();

    const auto scratch = scratchLength ((int) spec.maximumBlockSize);
    delayPerSample.setSize (1, scratch);
    delayPerSample.clear();
    readPoints.assign (2 * (size_t) scratch, 0);
    readFractions.assign (2 * (size_t) scratch, 0.0f);
    pendingWrites.assign (2 * (size_t) scratch, 0.0f);
    heardEchoes.assign (2 * (size_t) scratch, 0.0f);

    if (dampingStates.size() < (size_t) numChannels)
        dampingStates.resize ((size_t) numChannels);

    if (writePositions.size() < (size_t) numChannels)
        writePositions.resize ((size_t) numChannels);

    std::fill (dampingStates.begin(), dampingStates.end(), 0.0f);
    std::fill (writePositions.begin(), writePositions.end(), 0);

    // The coefficients depend on the sample rate: the next setDampingHz redesigns them.
    dampingCornerHz = -1.0f;

    amp.setRampDurationSeconds (ampRampSeconds);
    amp.prepare (spec);
}

void DelayLine::setModulation (const float* timeSource, float timeDepth,
                               const float* feedbackSource, float feedbackDepth) noexcept
{
    timeModSource = timeSource;
    timeModDepth = timeDepth;
    feedbackModSource = feedbackSource;
    feedbackModDepth = feedbackDepth;
}

void DelayLine::setTimeMs (float ms) noexcept
{
    const auto samples = ms * 0.001f * sampleRate;
    const auto longest = (float) juce::jmax (1, memoryLength() - 1);
    delayTime = samples < 1.0f ? 1.0f : juce::jmin (samples, longest);
}

void DelayLine::setFeedback (float newFeedback) noexcept
{
    feedback = juce::jlimit (0.0f, 1.0f, newFeedback);
}

void DelayLine::setDampingHz (float hz) noexcept
{
    const auto corner = hz < sampleRate * 0.5f ? hz : sampleRate * highestDampingFraction;

    if (corner == dampingCornerHz)
        return;

    dampingCornerHz = corner;

    // The framework's first-order low-pass, normalised by a0 the way its coefficient
    // sets are, computed without creating a coefficient object on the audio thread.
    const auto raw = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (sampleRate, corner);
    const auto a0Inverse = 1.0f / raw[2];
    dampingCoefficients = { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[3] * a0Inverse };
}

void DelayLine::setAmpDecibels (float decibels) noexcept
{
    amp.setGainLinear (ampGain.gainFor (decibels));
}

void DelayLine::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto writeBack = processLeavingWriteBack (context.getOutputBlock());
    runAlone (writeBack);
}

// The sample loops are compiled again for wider vectors (see WideVectors.h).
DelayLine::WriteBack DelayLine::processLeavingWriteBack (const Block& block) noexcept
{
    return processLeavingWriteBack (block, block);
}

DelayLine::WriteBack DelayLine::processLeavingWriteBack (const Block& input, const Block& output) noexcept
{
    jassert (input.getNumChannels() >= output.getNumChannels() && input.getNumSamples() >= output.getNumSamples());

    WriteBack writeBack;
    runFastestCopy ([&] { writeBack = readBlock (input, output); });
    return writeBack;
}

DelayLine::WriteBack DelayLine::readBlock (const Block& input, const Block& output) noexcept
{
    if (! startBlock (output))
        return {};

    if (! isOneStereoRun (output))
    {
        runChannels (input, output);
        snapDampingStates (channelsOf (output));
        applyAmp (output);
        return {};
    }

    // The block goes on, amplified, to whatever follows the line before the write-back
    // is done; the run keeps the echoes for the damping filters.
    const auto run = beginRun<2> (input, output, 0, 0, (int) output.getNumSamples());
    applyAmp (output);
    return { *this, run };
}

DelayLine::WriteBackPair::WriteBackPair (WriteBack& first, WriteBack& second) noexcept
    : lines { &first, &second }, count (first.length())
{
    for (size_t k = 0; k < lines.size(); ++k)
    {
        const auto& damping = lines[k]->damping;
        heard[k] = damping.heard;
        pending[k] = damping.pending;

        for (size_t c = 0; c < 2; ++c)
        {
            const auto lane = 2 * k + c;
            states[lane] = damping.states[c];
            b0[lane] = damping.coefficients.b0;
            b1[lane] = damping.coefficients.b1;
            a1[lane] = damping.coefficients.a1;
            feedbackGains[lane] = damping.feedbackGain;
        }
    }
}

bool DelayLine::WriteBackPair::canPair (const WriteBack& first, const WriteBack& second) noexcept
{
    return first.line != nullptr && second.line != nullptr && first.length() == second.length();
}

void DelayLine::WriteBackPair::finish() noexcept
{
    for (size_t k = 0; k < lines.size(); ++k)
    {
        for (size_t c = 0; c < 2; ++c)
            lines[k]->damping.states[c] = states[2 * k + c];

        lines[k]->finish();
    }
}

void DelayLine::finishWriteBack (const Run<2>& run, const Damping<2>& damping) noexcept
{
    damping.store (*this, run.firstChannel);
    runFastestCopy ([&] { endRun (run); });
    snapDampingStates (2);
}

// The per-block part before the samples: the delay of every sample and the feedback.
// False when the block has no channel the line can run.
bool DelayLine::startBlock (const Block& block) noexcept
{
    if (channelsOf (block) == 0)
        return false;

    updateDelays ((int) block.getNumSamples());
    feedbackGain = blockFeedback();
    echoGain = amp.isSmoothing() ? 1.0f : amp.getGainLinear();
    return true;
}

size_t DelayLine::channelsOf (const Block& block) const noexcept
{
    return juce::jmin (block.getNumChannels(), (size_t) memory.getNumChannels());
}

// Whether the block is two channels at one write position, all in a single run.
bool DelayLine::isOneStereoRun (const Block& block) const noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    return channelsOf (block) == 2 && writePositions[0] == writePositions[1]
           && runLengthFrom (0, numSamples) == numSamples;
}

void DelayLine::runChannels (const Block& input, const Block& output) noexcept
{
    const auto numChannels = channelsOf (output);
    const auto numSamples = (int) output.getNumSamples();
    size_t channel = 0;

    while (channel < numChannels)
    {
        // Channels that share a write position run together: their read positions are
        // computed once and their damping filters overlap in time.
        const auto paired = channel + 1 < numChannels && writePositions[channel] == writePositions[channel + 1];

        for (int start = 0; start < numSamples;)
        {
            const auto length = runLengthFrom (start, numSamples);

            if (paired)
                processRun<2> (input, output, channel, start, length);
            else
                processRun<1> (input, output, channel, start, length);

            start += length;
        }

        channel += paired ? 2 : 1;
    }
}

void DelayLine::snapDampingStates (size_t numChannels) noexcept
{
    for (size_t c = 0; c < numChannels; ++c)
        snapStateToZero (dampingStates[c]);
}

// A steady amp was applied as the echoes were read.
void DelayLine::applyAmp (const Block& block) noexcept
{
    if (amp.isSmoothing())
        applyGain (amp, block.getSubsetChannelBlock (0, channelsOf (block)));
}

int DelayLine::memoryLength() const noexcept
{
    return memory.getNumSamples() - guardSamples;
}

// Without time modulation every sample has the same delay, kept as a single value.
void DelayLine::updateDelays (int numSamples) noexcept
{
    const auto longest = (float) (memoryLength() - 1);
    steadyDelay = juce::jlimit (1.0f, longest, delayTime);

    if (timeModSource == nullptr)
        return;

    auto* delays = delayPerSample.getWritePointer (0);
    const auto* source = timeModSource;
    const auto depth = timeModDepth;
    const auto time = delayTime;

    // A source value of 1 at full depth moves the delay by half the memory.
    const auto reach = (float) (memoryLength() - 2) * 0.5f;

    for (int i = 0; i < numSamples; ++i)
        delays[i] = juce::jlimit (1.0f, longest, time + reach * (finiteOrZero (source[i]) * depth));
}

// A run is a stretch of samples none of which reads a memory position that an earlier
// sample of the same run writes: the j-th sample after the first needs a delay of at
// least j + 2 samples. Within a run each step can then sweep all samples before the
// next step begins, with the same result as going sample by sample.
int DelayLine::runLengthFrom (int start, int numSamples) const noexcept
{
    // Without time modulation every sample has the same delay d, and the j-th qualifies
    // exactly while j <= d - 2.
    if (timeModSource == nullptr)
        return juce::jlimit (1, numSamples - start, (int) steadyDelay - 1);

    const auto* delays = delayPerSample.getReadPointer (0) + start;

    const auto steps = splat (2.0f) + FloatQuad { 0.0f, 1.0f, 2.0f, 3.0f };
    auto length = 1;

    // Four samples at a time while all four qualify, then sample by sample.
    while (start + length + 4 <= numSamples)
    {
        const auto qualifies = loadQuad<FloatQuad> (delays + length) >= splat ((float) length) + steps;

        if (setLanes (qualifies) != 0xf)
            break;

        length += 4;
    }

    while (start + length < numSamples && delays[length] >= (float) (length + 2))
        ++length;

    return length;
}

float DelayLine::blockFeedback() const noexcept
{
    if (feedbackModSource == nullptr)
        return feedback;

    const auto modulation = feedbackModDepth * finiteOrZero (feedbackModSource[0]) * 0.5f;
    return juce::jlimit (0.0f, 1.0f, feedback + modulation);
}

// The echo, read with linear interpolation between two memory points, is heard as it
// is; what goes back into the memory is the damped echo times the feedback plus the
// input, saturated. Within a run no sample reads what another writes, so each step runs
// through the whole run before the next: the reads and the saturation four samples at a
// time, the damping filters (the one step that depends on the sample before) for all
// channels side by side. The echo is always finite; the input is made finite, so NaN and
// infinities never reach the saturator's table index.
template <size_t numChannels>
void DelayLine::processRun (const Block& input, const Block& output, size_t firstChannel, int runStart, int runLength) noexcept
{
    const auto run = beginRun<numChannels> (input, output, firstChannel, runStart, runLength);
    Damping<numChannels> damping (*this, run);

    for (int i = 0; i < runLength; ++i)
        damping.step (i);

    damping.store (*this, firstChannel);
    endRun (run);
}

// Reads the echoes of a run into the output, keeping its input in the pending writes.
template <size_t numChannels>
DelayLine::Run<numChannels> DelayLine::beginRun (const Block& input, const Block& output, size_t firstChannel,
                                                 int runStart, int runLength) noexcept
{
    Run<numChannels> run;
    run.firstChannel = firstChannel;
    run.length = runLength;
    run.heard = heardEchoes.data();
    run.pending = pendingWrites.data();
    locateReads (writePositions[firstChannel], runStart, runLength);

    std::array<const float*, numChannels> inputs {};
    std::array<float*, numChannels> outputs {};

    for (size_t c = 0; c < numChannels; ++c)
    {
        inputs[c] = input.getChannelPointer (firstChannel + c) + runStart;
        outputs[c] = output.getChannelPointer (firstChannel + c) + runStart;
    }

    readEchoes (run, inputs, outputs);
    return run;
}

// Saturates the pending writes of a run into the memory and moves the write position on.
template <size_t numChannels>
void DelayLine::endRun (const Run<numChannels>& run) noexcept
{
    const auto writePosition = writePositions[run.firstChannel];
    storeSaturated (run, writePosition);

    const auto length = memoryLength();
    const auto nextWritePosition = writePosition + run.length >= length ? writePosition + run.length - length
                                                                        : writePosition + run.length;

    for (size_t c = 0; c < numChannels; ++c)
        writePositions[run.firstChannel + c] = nextWritePosition;
}

// Writes a run of echoes read from the memory, times the echo gain, to the output (which
// may be the input); the run keeps the echoes and the input, made finite.
template <size_t numChannels>
void DelayLine::readEchoes (const Run<numChannels>& run, const std::array<const float*, numChannels>& inputs,
                            const std::array<float*, numChannels>& outputs) const noexcept
{
    const auto* points = readPoints.data();
    const auto* fractions = readFractions.data();
    std::array<const float*, numChannels> memories {};

    for (size_t c = 0; c < numChannels; ++c)
        memories[c] = memory.getReadPointer ((int) (run.firstChannel + c));

    const auto gain = splat (echoGain);
    int i = 0;

    for (; i + 4 <= run.length; i += 4)
    {
        const auto at = loadQuad<IntQuad> (points + i);
        const auto fraction = loadQuad<FloatQuad> (fractions + i);
        std::array<FloatQuad, numChannels> heard, finiteInputs;

        for (size_t c = 0; c < numChannels; ++c)
        {
            const auto [below, above] = gatherNeighbours (memories[c], at);
            heard[c] = fraction * above + (splat (1.0f) - fraction) * below;
            finiteInputs[c] = finiteOrZero (loadQuad<FloatQuad> (inputs[c] + i));
            storeQuad (outputs[c] + i, heard[c] * gain);
        }

        if constexpr (numChannels == 1)
        {
            storeQuad (run.heard + i, heard[0]);
            storeQuad (run.pending + i, finiteInputs[0]);
        }
        else
        {
            storeInterleaved (run.heard + 2 * i, heard[0], heard[1]);
            storeInterleaved (run.pending + 2 * i, finiteInputs[0], finiteInputs[1]);
        }
    }

    for (; i < run.length; ++i)
    {
        const auto point = points[i];
        const auto fraction = fractions[i];

        // The exact difference rounded once, as when it is formed in double precision
        // and rounded to float.
        const auto remainder = 1.0f - fraction;

        for (size_t c = 0; c < numChannels; ++c)
        {
            const auto heard = fraction * memories[c][point + 1] + remainder * memories[c][point];
            const auto frame = (size_t) i * numChannels + c;
            run.heard[frame] = heard;
            run.pending[frame] = ::finiteOrZero (inputs[c][i]);
            outputs[c][i] = heard * echoGain;
        }
    }
}

// Fills the read point and fraction of every sample of a run from its delay.
void DelayLine::locateReads (int writePosition, int runStart, int runLength) noexcept
{
    if (timeModSource == nullptr)
        locateReadsWith (writePosition, runLength, [delay = steadyDelay] (int) { return delay; });
    else
        locateReadsWith (writePosition, runLength, [delays = delayPerSample.getReadPointer (0) + runStart] (int i) { return delays[i]; });
}

template <typename DelayAt>
void DelayLine::locateReadsWith (int writePosition, int runLength, DelayAt delayAt) noexcept
{
    const auto length = memoryLength();
    const auto lengthAsFloat = (float) length;
    auto* points = readPoints.data();
    auto* fractions = readFractions.data();

    for (int i = 0; i < runLength; ++i)
    {
        // The delay lies within 1 .. length - 1, so a read position wraps at most once,
        // from below 0. Rounding can carry a position just below 0 up to exactly the
        // length: the guard samples then read the start of the memory, as the wrap to 0
        // would. (Wraps written as sums, so the loop vectorises.)
        const auto position = writePosition + i - (writePosition + i >= length ? length : 0);
        auto readPosition = (float) position - delayAt (i);
        readPosition = readPosition + (readPosition < 0.0f ? lengthAsFloat : 0.0f);

        const auto point = (int) readPosition;
        points[i] = point;
        fractions[i] = readPosition - (float) point;
    }
}

// Writes a run's pending values saturated into the memory from the write position on,
// and renews the guard samples.
template <size_t numChannels>
void DelayLine::storeSaturated (const Run<numChannels>& run, int writePosition) noexcept
{
    const auto length = memoryLength();
    const auto beforeWrap = juce::jmin (run.length, length - writePosition);
    const auto* table = saturator.data();
    std::array<float*, numChannels> channelMemories {}, atWritePosition {};

    for (size_t c = 0; c < numChannels; ++c)
    {
        channelMemories[c] = memory.getWritePointer ((int) (run.firstChannel + c));
        atWritePosition[c] = channelMemories[c] + writePosition;
    }

    // The reads of the run are done: their scratch serves the saturator.
    auto* points = readPoints.data();
    auto* fractions = readFractions.data();
    saturateInto (atWritePosition, table, run.pending, beforeWrap, points, fractions);
    saturateInto (channelMemories, table, run.pending + (size_t) beforeWrap * numChannels, run.length - beforeWrap,
                  points, fractions);

    for (auto* channelMemory : channelMemories)
    {
        channelMemory[length] = channelMemory[0];
        channelMemory[length + 1] = channelMemory[1];
    }
}
