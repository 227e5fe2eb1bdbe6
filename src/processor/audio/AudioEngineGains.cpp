// The audio engine's gain and send ramps: the input and output gains around the wet path and the
// routing sends of the stage grid, each a 20 ms linear ramp toward its parameter. Prepare and the
// oversampling switch set them for a rate; every block reads their targets; the kernel variants
// that do not read the send gains move them on in step.

#include "processor/audio/AudioEngine.h"

#include "engine/Decibels.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

namespace
{
    constexpr float silentDb = -100.0f;
    constexpr float autoGainHighestDb = 24.0f;

    // Send ramps lie in routing order: 27 row sends, 9 bus sends, "in_r1".."in_r3", "in_bus",
    // "out_r1".."out_r3". The send index (the bit of the send-change mask) counts differently.
    constexpr int firstBusRamp = 27, firstInputRamp = 36, inputBusRamp = 39, firstOutputRamp = 40;
    constexpr int firstOutputBit = 27, firstInputBit = 30, firstBusBit = 33, inputBusBit = 42;

    constexpr int rampOfSendIndex (int sendIndex) noexcept
    {
        if (sendIndex < firstOutputBit)
            return sendIndex;
        if (sendIndex < firstInputBit)
            return firstOutputRamp + sendIndex - firstOutputBit;
        if (sendIndex < firstBusBit)
            return firstInputRamp + sendIndex - firstInputBit;
        if (sendIndex < inputBusBit)
            return firstBusRamp + sendIndex - firstBusBit;
        return inputBusRamp;
    }
} // namespace

const LinearRamp& AudioEngine::sendRamp (int sendIndex) const noexcept
{
    return sendGains[(size_t) rampOfSendIndex (std::clamp (sendIndex, 0, numSends - 1))];
}

void AudioEngine::prepareGainRamps (double sampleRate) noexcept
{
    const auto& p = processor.cachedParameters;
    auto gainOf = [this] (const std::atomic<float>* decibels)
    {
        const float db = processor.read (decibels, 0.0f);
        return db <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (db, -1000.0f);
    };
    for (auto [ramp, gain] :
         { std::pair{ &inputGain, gainOf (p.inGain) }, std::pair{ &outputGain, gainOf (p.outGain) } })
    {
        ramp->resetForRate (sampleRate);
        ramp->snap (gain);
    }
}

void AudioEngine::resetOutputGainRamp (double sampleRate) noexcept
{
    const float outputDb = processor.read (processor.cachedParameters.outGain, 0.0f);
    outputGain.resetForRate (sampleRate);
    outputGain.snap (gainOfDecibels (outputDb));
}

void AudioEngine::prepareSendRamps (double sampleRate) noexcept
{
    const auto& p = processor.cachedParameters;
    for (int sendIndex = 0; sendIndex < numSends; ++sendIndex)
    {
        const std::atomic<float>* address = nullptr;
        if (sendIndex < firstOutputBit)
            address = p.cellSends[(size_t) sendIndex];
        else if (sendIndex < firstInputBit)
            address = p.outputSends[(size_t) (sendIndex - firstOutputBit)];
        else if (sendIndex < firstBusBit)
            address = p.inputSends[(size_t) (sendIndex - firstInputBit)];
        else if (sendIndex < inputBusBit)
            address = p.busSends[(size_t) (sendIndex - firstBusBit)];
        else
            address = p.inputBusSend;

        sendAddresses[(size_t) sendIndex] = address;
        auto& ramp = sendGains[(size_t) rampOfSendIndex (sendIndex)];
        ramp.resetForRate (sampleRate);
        ramp.snap (processor.read (address, 0.0f) / 100.0f);
    }
}

void AudioEngine::updateGainTargets() noexcept
{
    const auto& p = processor.cachedParameters;
    const float inputDb = processor.read (p.inGain, 0.0f);
    inputGain.setTarget (gainOfDecibels (inputDb));
    const float outputDb = processor.read (p.autoGain, 0.0f) > 0.5f ? std::clamp (-inputDb, silentDb, autoGainHighestDb)
                                                                    : processor.read (p.outGain, 0.0f);
    outputGain.setTarget (gainOfDecibels (outputDb));
}

void AudioEngine::updateSendRamps() noexcept
{
    // A send the message thread marked (a swap, a new or removed cell) jumps; the others glide.
    const std::uint64_t jumped = processor.grid().sendChangeMask.exchange (0);
    for (int sendIndex = 0; sendIndex < numSends; ++sendIndex)
    {
        auto& ramp = sendGains[(size_t) rampOfSendIndex (sendIndex)];
        const float target = processor.read (sendAddresses[(size_t) sendIndex], 0.0f) / 100.0f;
        if ((jumped >> sendIndex) & 1u)
            ramp.snap (target);
        else
            ramp.setTarget (target);
    }
}

void AudioEngine::advanceSendRamps (int numSamples) noexcept
{
    // The variants that read no send gains still move them on, one step per sample.
    for (auto& ramp : sendGains)
        ramp.advanceBy (numSamples);
}

void AudioEngine::applyInputGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (!inputGain.isRamping())
    {
        if (inputGain.target != 1.0f)
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.applyGain (channel, 0, numSamples, inputGain.target);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = inputGain.next();
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.getWritePointer (channel)[i] *= gain;
    }
}

} // namespace shaper
