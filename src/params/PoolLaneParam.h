#pragma once

#include "params/LiveName.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper::pool
{

// A slot-pool lane: a framework parameter (float, choice or bool) whose shown name follows the
// slot's current claimant. Created by SlotPool::addParameters into the layout, owned by the
// parameter tree. getName may be called by the host on any thread.
template <typename FrameworkParameter>
class LaneParam : public FrameworkParameter, public LiveName
{
public:
    template <typename... Args>
    explicit LaneParam (Args&&... args)
        : FrameworkParameter (std::forward<Args> (args)...)
    {
    }

    ~LaneParam() override = default;

    juce::String getName (int maximumStringLength) const override
    {
        return liveNameOr (this->name, maximumStringLength);
    }
};

} // namespace shaper::pool
