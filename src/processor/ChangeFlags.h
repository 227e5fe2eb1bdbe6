#pragma once

#include <atomic>
#include <cstdint>

namespace shaper
{

/** The requests that edits leave for the next synchronisation of the engine model. The bit values
    are read by the tests through ShaperAudioProcessor::getChangeFlags, so they never change. */
enum class ChangeFlag : std::uint8_t
{
    /** The message side's model synchronisation (the tick's, or the offline model work's). */
    modelSync = 1u << 0,
    /** The audio side's synchronisation of its own copies (the engine step's). */
    audioSync = 1u << 1,
};

/*  The processor's pending change requests, set on any thread (edits, listeners, the audio side's
    motion replay) and taken by the side that serves them. Each request is one bit of one atomic,
    so setting and taking never lock and never allocate. */
class ChangeFlags
{
public:
    /** [any thread] Sets every flag named. */
    template <typename... Flags>
    void set (ChangeFlag first, Flags... more) noexcept
    {
        bits.fetch_or ((std::uint8_t) (bitOf (first) | ... | bitOf (more)));
    }

    /** [any thread] Clears the flag and tells whether it was set. */
    bool take (ChangeFlag flag) noexcept { return (bits.fetch_and ((std::uint8_t) ~bitOf (flag)) & bitOf (flag)) != 0; }

    /** [any thread] All flags as their bits. */
    std::uint8_t load() const noexcept { return bits.load(); }
    /** [any thread] Clears every flag. */
    void clear() noexcept { bits.store (0); }

private:
    static constexpr std::uint8_t bitOf (ChangeFlag flag) noexcept { return (std::uint8_t) flag; }

    std::atomic<std::uint8_t> bits{ 0 };
};

} // namespace shaper
