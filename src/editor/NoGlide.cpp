/*
 * Answers whether a stage parameter jumps or glides, and builds the menu items that change it.
 * Reads go through isSet, which sends a linked output gain to its stage's drive mark, while toggle
 * acts on the identifier it is given. No state is held here: each call asks the processor's model
 * again, so a menu shows the marks as they were when it was built.
 */
#include "editor/NoGlide.h"

#include "engine/NoGlideBit.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"

namespace shaper::ui::noglide
{
namespace
{
    // Above this raw value the stage's output gain moves inversely with its drive.
    constexpr float invertLinkOn = 0.5f;

    // Assumes an identifier that starts with a stage prefix; followsDrive tests the stage first.
    juce::String suffixOf (const juce::String& id)
    {
        return id.substring (stagePrefixLength);
    }
} // namespace

bool followsDrive (ShaperAudioProcessor& processor, const juce::String& id)
{
    const int stage = stageFromParamId (id.toRawUTF8());
    if (!isStageId (stage) || suffixOf (id) != noGlideSuffix (NoGlideBit::outputGain))
        return false;
    // The link parameter belongs to the same stage as the identifier, so linking one stage leaves
    // the output gains of the others independent.
    const auto link = processor.findRawParameterValue (juce::String (stagePrefix (stage)) + "invLink");
    return link.exists() && link.get() > invertLinkOn;
}

bool isSet (ShaperAudioProcessor& processor, const juce::String& id)
{
    if (!StageModel::canDisableGlide (id))
        return false;
    // Rebuilds the drive's identifier from the stage prefix, since the output gain's own mark is
    // not consulted while the link is on.
    if (followsDrive (processor, id))
        return processor.model().isGlideDisabled (juce::String (stagePrefix (stageFromParamId (id.toRawUTF8()))) +
                                                  noGlideSuffix (NoGlideBit::drive));
    return processor.model().isGlideDisabled (id);
}

std::vector<Entry> glideEntries (ShaperAudioProcessor& processor, const ParamList& list)
{
    std::vector<Entry> entries;
    for (const auto& [id, label] : list)
        if (StageModel::canDisableGlide (id))
            entries.push_back ({ id, label, followsDrive (processor, id) });
    // With one candidate the menu text needs no label to tell entries apart, so itemText then
    // gives the plain phrase without a colon.
    if (entries.size() == 1)
        entries.front().label.clear();
    return entries;
}

juce::String itemText (const Entry& entry)
{
    juce::String text = "No glide (jump)";
    if (entry.label.isNotEmpty())
        text << ": " << entry.label;
    if (entry.followsDrive)
        text << " (follows drive while linked)";
    return text;
}

int addItems (juce::PopupMenu& menu, ShaperAudioProcessor& processor, const ParamList& list,
              std::function<void()> onDone)
{
    const auto entries = glideEntries (processor, list);
    for (const auto& entry : entries)
    {
        juce::PopupMenu::Item item (itemText (entry));
        // toggle does not redirect to the drive, so a following entry is shown with the drive's
        // tick but cannot be chosen.
        item.setEnabled (!entry.followsDrive);
        item.setTicked (isSet (processor, entry.id));
        // The identifier and callback are copied because the action runs after the local entries
        // are gone; the processor is held by reference and must outlive the menu.
        item.setAction (
            [&processor, id = entry.id, onDone]
            {
                toggle (processor, id);
                if (onDone)
                    onDone();
            });
        menu.addItem (std::move (item));
    }
    return (int) entries.size();
}

void toggle (ShaperAudioProcessor& processor, const juce::String& id)
{
    if (!StageModel::canDisableGlide (id))
        return;
    processor.model().setNoGlideWithUndo (id, !processor.model().isGlideDisabled (id));
}

void paintMark (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
{
    // A small step down to up: the value jumps instead of gliding.
    const float right = bounds.getRight();
    const float top = bounds.getY();
    juce::Path step;
    step.startNewSubPath (right - 9.0f, top + 7.0f);
    step.lineTo (right - 5.5f, top + 7.0f);
    step.lineTo (right - 5.5f, top + 2.0f);
    step.lineTo (right - 2.0f, top + 2.0f);
    g.setColour (colour);
    g.strokePath (step, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}

} // namespace shaper::ui::noglide
