#pragma once

#include "VectorLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

// Tracks the level of the dry input: a one-pole smoother of the channel-averaged
// rectified signal that rises with the attack time and falls with the release time.
// Its source buffer holds the envelope (channel 0) and the inverted envelope (channel 1).
class EnvelopeFollower
{
    // The levels of up to two followers stepped side by side, one sample at a time, in
    // the lanes of one vector: the magnitudes in each envelope channel are replaced by
    // the level, the product of level and coefficient rounded to float, the sum formed in
    // double.
    //
    // Whether a step rises or falls changes from sample to sample as unpredictably as
    // the input, so no branch is taken on it. The direction is first guessed from the
    // level two steps back: the magnitude seldom falls between two consecutive levels, so
    // the guess is nearly always right, and it is known a step early, so that choosing
    // the coefficients stays off the chain of dependent steps. A wrong guess is
    // corrected: the levels are exactly those of the comparison with the last level.
    template <size_t numFollowers>
    class Levels
    {
        static_assert (numFollowers <= 2, "the sums take the lanes of a pair of doubles");

        using LongPair = long long __attribute__ ((vector_size (2 * sizeof (long long))));

    public:
        explicit Levels (const std::array<EnvelopeFollower*, numFollowers>& followersToStep) noexcept
            : followers (followersToStep)
        {
            for (size_t k = 0; k < numFollowers; ++k)
            {
                const auto& follower = *followers[k];
                envelope[k] = followers[k]->sourceBuffer.getWritePointer (0);
                current[k] = follower.level;
                attack[k] = follower.attack.coefficient;
                attackComplement[k] = 1.0 - (double) attack[k];
                release[k] = follower.release.coefficient;
                releaseComplement[k] = 1.0 - (double) release[k];
            }

            earlier = current;
        }

        // Steps the levels and writes them over the magnitudes.
        void step (int i) noexcept
        {
            advance (i);

            for (size_t k = 0; k < numFollowers; ++k)
                envelope[k][i] = current[k];
        }

        // Steps the levels only, where nobody reads them.
        void advance (int i) noexcept
        {
            FloatQuad magnitude {};

            for (size_t k = 0; k < numFollowers; ++k)
                magnitude[k] = envelope[k][i];

            const auto guessedRising = magnitude > earlier;
            auto next = levelAfter (magnitude, guessedRising);
            keepAsComputed (next);

            const auto rising = magnitude > current;

            if (setLanes (rising != guessedRising) != 0)
                next = levelAfter (magnitude, rising);

            earlier = current;
            current = next;
        }

        void store() noexcept
        {
            for (size_t k = 0; k < numFollowers; ++k)
                followers[k]->level = current[k];
        }

    private:
        // The levels after the given magnitudes, rising in the lanes where rising is set.
        FloatQuad levelAfter (FloatQuad magnitude, IntQuad rising) const noexcept
        {
            // Selected bit by bit: a select of doubles on a lane mask can become a branch on
            // every lane where the processor has no blend instruction.
            const auto coefficient = rising ? attack : release;
            const auto risingLanes = (LongPair) __builtin_shufflevector (rising, rising, 0, 0, 1, 1);
            const auto complement = (DoublePair) (((LongPair) attackComplement & risingLanes)
                                                  | ((LongPair) releaseComplement & ~risingLanes));
            return roundedToFloat (lowPairInDouble (current * coefficient) + complement * lowPairInDouble (magnitude));
        }

        // Seen through, the guess and its correction give the comparison with the last
        // level, and the compiler would compute that instead; the guessed level is kept.
        static void keepAsComputed ([[maybe_unused]] FloatQuad& levels) noexcept
        {
           #if (defined (__x86_64__) || defined (__i386__)) && (defined (__GNUC__) || defined (__clang__))
            asm ("" : "+x" (levels));
           #endif
        }

        std::array<EnvelopeFollower*, numFollowers> followers;
        std::array<float*, numFollowers> envelope {};
        FloatQuad current {}, earlier {}, attack {}, release {};
        DoublePair attackComplement {}, releaseComplement {};
    };

public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void setParameters (float sensitivityGain, float attackInSamples, float releaseInSamples) noexcept;

    // How many of a block's first samples anyone reads of the envelope and of the
    // inverted envelope: a delay time reads all of them, a feedback only the first. The
    // level runs through the whole block regardless; the inverted envelope is written no
    // further than it is read.
    void setSamplesRead (int plainCount, int invertedCount) noexcept;

    void process (const juce::AudioBuffer<float>& dry, int numSamples) noexcept;

    // A pair's block in parts, for callers that step the chains of several sources in
    // one loop: beginPair, then the steps of its lead and the lead's finish, then
    // trailOfPair, whose steps and finish complete the block, before the followers process
    // another. The lead steps both levels up to the last sample that either has read and
    // inverts them when it finishes; the trail takes the levels through the rest of the
    // block, which they must run through though nobody reads it. Each is a chain of
    // dependent steps, and stepping both followers side by side, and other such chains in
    // the same loop, lets the chains overlap in time.
    class Lead
    {
    public:
        int length() const noexcept { return count; }
        void step (int i) noexcept { levels.step (i); }

        void finish() noexcept
        {
            levels.store();
            first->writeInvertedLevels (numSamples);
            second->writeInvertedLevels (numSamples);
        }

    private:
        friend class EnvelopeFollower;

        Lead (EnvelopeFollower& firstFollower, EnvelopeFollower& secondFollower, int samplesRead, int blockLength) noexcept
            : levels ({ &firstFollower, &secondFollower }), first (&firstFollower), second (&secondFollower),
              count (samplesRead), numSamples (blockLength)
        {
        }

        Levels<2> levels;
        EnvelopeFollower* first;
        EnvelopeFollower* second;
        int count, numSamples;
    };

    // Nobody reads the levels of the trail's samples: only the last one is kept.
    class Trail
    {
    public:
        int length() const noexcept { return count; }
        void step (int i) noexcept { levels.advance (start + i); }
        void finish() noexcept { levels.store(); }

    private:
        friend class EnvelopeFollower;

        Trail (EnvelopeFollower& first, EnvelopeFollower& second, int firstUnread, int numSamples) noexcept
            : levels ({ &first, &second }), start (firstUnread), count (numSamples - firstUnread)
        {
        }

        Levels<2> levels;
        int start;
        int count;
    };

    [[nodiscard]] static Lead beginPair (EnvelopeFollower& first, EnvelopeFollower& second,
                                         const juce::AudioBuffer<float>& dry, int numSamples) noexcept;
    [[nodiscard]] static Trail trailOfPair (EnvelopeFollower& first, EnvelopeFollower& second, int numSamples) noexcept;

    // Both followers of the same input over a block, up to the trail.
    [[nodiscard]] static Trail processPair (EnvelopeFollower& first, EnvelopeFollower& second,
                                            const juce::AudioBuffer<float>& dry, int numSamples) noexcept;

    float getSampleRate() const noexcept;
    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept;

private:
    static void measureMeanMagnitude (const juce::AudioBuffer<float>& dry, float* magnitude, int numSamples) noexcept;
    static void applyStereoMagnitude (const juce::AudioBuffer<float>& dry, EnvelopeFollower& first,
                                      EnvelopeFollower& second, int numSamples) noexcept;
    void applySensitivity (const float* meanMagnitude, int numSamples) noexcept;
    int samplesReadOf (int numSamples) const noexcept;
    static int samplesReadByPair (const EnvelopeFollower& first, const EnvelopeFollower& second, int numSamples) noexcept;
    void writeInvertedLevels (int numSamples) noexcept;

    juce::AudioBuffer<float> sourceBuffer;
    // A smoothing time in samples and its coefficient, worked out (an exponential) only
    // when the time changes.
    struct Smoothing
    {
        void setSamples (float newSamples) noexcept;

        float samples = 1.0f;
        float coefficient = (float) std::exp (-1.0);
    };

    Smoothing attack, release;
    float sensitivity = 1.0f;
    float sampleRate = 44100.0f;
    float level = 0.0f;
    int samplesRead = std::numeric_limits<int>::max(); // of either channel
    int invertedSamplesRead = std::numeric_limits<int>::max();
};
