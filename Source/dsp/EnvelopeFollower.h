#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

// Tracks the level of the dry input: a one-pole smoother of the channel-averaged
// rectified signal that rises with the attack time and falls with the release time.
// Its source buffer holds the envelope (channel 0) and the inverted envelope (channel 1).
class EnvelopeFollower
{
    // The levels of followers stepped side by side, one sample at a time: the magnitudes
    // in each envelope channel are replaced by the level, the product of level and
    // coefficient rounded to float, the sum formed in double.
    //
    // Where twins may share (for levels nobody reads), followers that are twins (see
    // isTwinOf) compute the same levels: only the first of them is stepped, the others
    // take its level when the steps are stored, and their envelope channels keep the
    // magnitudes.
    //
    // Whether a step rises or falls is first guessed from the level two steps back: the
    // magnitude seldom falls between two consecutive levels, so the guess is nearly
    // always right, and it is known a step early, so that the processor finds out early
    // where its branch prediction was wrong, before the level's chain has waited on it.
    // A wrong guess is corrected: the levels are exactly those of the comparison with
    // the last level.
    template <size_t numFollowers, bool twinsMayShare = false>
    class Levels
    {
    public:
        explicit Levels (const std::array<EnvelopeFollower*, numFollowers>& followersToStep) noexcept
            : followers (followersToStep)
        {
            for (size_t k = 0; k < numFollowers; ++k)
            {
                const auto& follower = *followers[k];
                envelope[k] = followers[k]->sourceBuffer.getWritePointer (0);
                current[k] = follower.level;
                earlier[k] = follower.level;
                attack[k] = follower.attack.coefficient;
                attackComplement[k] = 1.0 - attack[k];
                release[k] = follower.release.coefficient;
                releaseComplement[k] = 1.0 - release[k];
                twins = twinsMayShare && twins && (k == 0 || follower.isTwinOf (*followers[0]));
            }
        }

        void step (int i) noexcept
        {
            for (size_t k = 0; k < numFollowers; ++k)
            {
                if (twinsMayShare && k > 0 && twins)
                    break;

                const auto magnitude = envelope[k][i];
                const auto guessedRising = magnitude > earlier[k];
                auto next = levelAfter (k, magnitude, guessedRising);
                keepAsComputed (next);

                if ((magnitude > current[k]) != guessedRising)
                    next = levelAfter (k, magnitude, ! guessedRising);

                earlier[k] = current[k];
                current[k] = next;
                envelope[k][i] = next;
            }
        }

        void store() noexcept
        {
            for (size_t k = 0; k < numFollowers; ++k)
                followers[k]->level = current[twins ? 0 : k];
        }

    private:
        // The product of level and coefficient rounded to float, the sum formed in double.
        float levelAfter (size_t k, float magnitude, bool rising) const noexcept
        {
            return rising ? (float) ((double) (current[k] * attack[k]) + attackComplement[k] * magnitude)
                          : (float) ((double) (current[k] * release[k]) + releaseComplement[k] * magnitude);
        }

        // Seen through, the guess and its correction give the comparison with the last
        // level, and the compiler would compute that instead; the guessed level is kept.
        static void keepAsComputed ([[maybe_unused]] float& level) noexcept
        {
           #if (defined (__x86_64__) || defined (__i386__)) && (defined (__GNUC__) || defined (__clang__))
            asm ("" : "+x" (level));
           #endif
        }

        std::array<EnvelopeFollower*, numFollowers> followers;
        std::array<float*, numFollowers> envelope {};
        std::array<float, numFollowers> current {}, earlier {}, attack {}, release {};
        std::array<double, numFollowers> attackComplement {}, releaseComplement {};
        bool twins = twinsMayShare;
    };

public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void setParameters (float sensitivityGain, float attackInSamples, float releaseInSamples) noexcept;

    // How many of a block's first samples anyone reads: a delay time reads all of them,
    // a feedback only the first. The level runs through the whole block regardless; the
    // inverted envelope is written no further than this.
    void setSamplesRead (int count) noexcept;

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

    // Nobody reads the levels of the trail's samples, so twins share them.
    class Trail
    {
    public:
        int length() const noexcept { return count; }
        void step (int i) noexcept { levels.step (start + i); }
        void finish() noexcept { levels.store(); }

    private:
        friend class EnvelopeFollower;

        Trail (EnvelopeFollower& first, EnvelopeFollower& second, int firstUnread, int numSamples) noexcept
            : levels ({ &first, &second }), start (firstUnread), count (numSamples - firstUnread)
        {
        }

        Levels<2, true> levels;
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

    // Whether this follower computes the same levels as the other from the same input:
    // the same sensitivity, smoothing coefficients and level.
    bool isTwinOf (const EnvelopeFollower& other) const noexcept;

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
    int samplesRead = std::numeric_limits<int>::max();
};
