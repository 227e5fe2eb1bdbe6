#pragma once

#include "eqkit/BandParams.h"
#include "eqkit/EngineConfig.h"

#include <cstdint>
#include <memory>

namespace eqkit
{

// A per-band equaliser over interleaved sample frames: a fixed number of bands (each one EQ node:
// a cascade of up to ten sections or one drive filter) over up to a fixed number of channels.
// Settings glide, coefficients ramp per sample, and non-finite audio clears the filter state and
// silences its frame. Only the constructor allocates; every other call is real-time safe and
// never throws. Used by one thread at a time (a stage's engines on the audio thread, a display
// engine on the message thread); `revision` may be read from any thread.
class Engine
{
public:
    struct Impl;

    /** Band and channel counts below 1 count as 1. [owner's thread] */
    explicit Engine (const EngineConfig& config);
    ~Engine();

    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    /** A rate that is not finite or below 1 counts as 48000; a block size below 1 as 0; the
        channel count is kept within 1 .. the configured count. Clears every band's filter state;
        the bands restart from their stored settings without glides. [owner's thread] */
    void prepare (double sampleRate, std::int32_t blockSize, std::int32_t channels) noexcept;

    /** prepare with the stored block size and channel count. [owner's thread] */
    void setSampleRate (double sampleRate) noexcept;

    /** Every band restarts from its stored settings with cleared state, no hold and no glide.
        [owner's thread] */
    void reset() noexcept;

    /** Applies one band's settings field by field: a non-finite float, an integer out of range or
        a phase other than 0 keeps that field; gain, blend, links and weight clamp. A band index
        out of range is ignored. [owner's thread] */
    void setBandParams (std::int32_t band, const BandParams& params) noexcept;

    /** Lets the pushed settings take effect at once, without glides. [owner's thread] */
    void commitBands() noexcept;

    /** One interleaved frame in place; only the first min(channels, configured) samples are read
        and written. Nothing happens for a null frame or channels below 1. [owner's thread] */
    void processFrame (float* frame, std::int32_t channels) noexcept;

    /** No band has anything to do: finite frames would pass unchanged. [owner's thread] */
    bool isNeutral() const noexcept;

    /** Starts at 1 and grows whenever a band's response changed. [any thread] */
    std::int32_t revision() const noexcept;

    /** One ring angle describes every band that places its channels apart. [owner's thread] */
    bool ringAnglesAgree() const noexcept;

    /** The band's measured slope in dB per octave; 0 for an index out of range. [owner's thread] */
    float bandSlopeDb (std::int32_t band) const noexcept;

    /** Band responses in dB from the target coefficients, for display. Absent outputs are
        skipped; count below 1 writes nothing. [owner's thread] */
    void bandResponse (std::int32_t band, const float* frequencies, float* firstOut, float* secondOut,
                       std::int32_t count) const noexcept;
    void bandResponseDb (std::int32_t band, const float* frequencies, float* out, std::int32_t count) const noexcept;
    void stereoResponseDb (const float* frequencies, float* firstOut, float* secondOut,
                           std::int32_t count) const noexcept;
    void magnitudeResponseDb (const float* frequencies, float* out, std::int32_t count) const noexcept;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace eqkit
