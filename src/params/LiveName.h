#pragma once

#include <juce_core/juce_core.h>

namespace shaper::pool
{

// A mixin that lets the system change the name a host shows for a parameter without rebuilding the
// parameter set. The message thread sets the live name; the host reads it from any thread. Both
// sides hold the parameter's own lock only to swap or copy the text.
class LiveName
{
public:
    virtual ~LiveName() = default;

    /** [any thread] A copy of the live name (empty when none is set). */
    juce::String getLiveName() const
    {
        const juce::ScopedLock lock (liveNameLock);
        return liveName;
    }

    /** [message thread] Replaces the live name; true when it changed. The old text is released
        outside the lock. */
    bool setLiveName (juce::String newName)
    {
        {
            const juce::ScopedLock lock (liveNameLock);
            if (liveName == newName)
                return false;
            std::swap (liveName, newName);
        }
        return true;
    }

protected:
    /** The live name when set, else the fallback, cut to the host's maximum length. */
    juce::String liveNameOr (const juce::String& fallback, int maximumStringLength) const
    {
        juce::String text = getLiveName();
        if (text.isEmpty())
            text = fallback;
        return text.substring (0, maximumStringLength);
    }

private:
    juce::CriticalSection liveNameLock;
    juce::String liveName;
};

} // namespace shaper::pool
