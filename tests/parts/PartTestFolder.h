#pragma once

#include "state/Settings.h"
#include "support/FreshTempFolder.h"

#include <juce_core/juce_core.h>

namespace shaper::test
{

// Points the "presetFolder" setting at a fresh folder for one test and puts the setting back and
// the folder away at the end.
class PartTestFolder
{
public:
    PartTestFolder()
        : folder (makeFreshTempFolder ("quorvanel-parts-test"))
        , previous (settings::getString ("presetFolder", {}))
    {
        settings::setString ("presetFolder", folder.getFullPathName());
    }
    ~PartTestFolder()
    {
        settings::setString ("presetFolder", previous);
        folder.deleteRecursively (false);
    }
    PartTestFolder (const PartTestFolder&) = delete;
    PartTestFolder& operator= (const PartTestFolder&) = delete;

    const juce::File& root() const noexcept { return folder; }

private:
    juce::File folder;
    juce::String previous;
};

} // namespace shaper::test
