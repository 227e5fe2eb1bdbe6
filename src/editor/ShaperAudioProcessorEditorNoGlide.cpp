/*
 * Lets the user mark parameters that jump to a new value instead of gliding, through chips, popup
 * menus and a painted mark. The state itself is read and switched through ui::noglide; the editor
 * supplies lists of parameter ids with labels and repaints the marks after a toggle. Stage
 * parameters are addressed by the prefix of the peeked stage, or else the edited one, so a list is
 * valid only for the stage shown when it was built.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/SignalPrimitives.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

namespace shaper
{
namespace
{
    // The mark is drawn at this alpha over every control whose parameter jumps.
    constexpr juce::uint8 markAlpha = 217;
    constexpr float defaultGlideMs = 50.0f;
    // A floor of 1 ms, so that glideSeconds never returns zero.
    constexpr float shortestGlideSeconds = 0.001f;

    // Reads a parameter's plain value, or the fallback if no parameter has this id.
    float rawOr (ShaperAudioProcessor& processor, const juce::String& id, float fallback)
    {
        const auto value = processor.findRawParameterValue (id);
        return value.exists() ? value.get() : fallback;
    }
} // namespace

ShaperAudioProcessorEditor::GlideParams ShaperAudioProcessorEditor::bipolarGlideParams() const
{
    const auto& prefix = stagePrefixString (editorState.peekedOrEditedStage());
    return { { prefix + "symWarp", "bipolar" }, { prefix + "qcCollapse", "collapse" } };
}

ShaperAudioProcessorEditor::GlideParams ShaperAudioProcessorEditor::stereoGlideParams() const
{
    const auto& prefix = stagePrefixString (editorState.peekedOrEditedStage());
    return { { prefix + "chanAng", "angle" }, { prefix + "chanSep", "spread" } };
}

bool ShaperAudioProcessorEditor::anyNoGlide (const GlideParams& list)
{
    for (const auto& [id, label] : list)
        if (ui::noglide::isSet (processor, id))
            return true;
    return false;
}

// Builds one chip per glide entry. The callbacks look the state up when called, so a chip stays
// right after the same parameter is switched elsewhere, and each checks that the editor still
// exists.
std::vector<zemra::DualXYControl::ToggleChip> ShaperAudioProcessorEditor::noGlideChips (const GlideParams& list)
{
    std::vector<zemra::DualXYControl::ToggleChip> chips;
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    for (const auto& entry : ui::noglide::glideEntries (processor, list))
    {
        zemra::DualXYControl::ToggleChip chip;
        // An entry labelled "collapse" reads "NO GLIDE: COLLAPSE"; one without a label reads just
        // "NO GLIDE".
        chip.label = entry.label.isEmpty() ? juce::String ("NO GLIDE") : "NO GLIDE: " + entry.label.toUpperCase();
        chip.isOn = [self, id = entry.id] { return self != nullptr && ui::noglide::isSet (self->processor, id); };
        if (entry.followsDrive)
        {
            // It shares the drive's mark: shown faint and switched from the drive.
            chip.isDimmed = [] { return true; };
        }
        else
        {
            // The requested state is ignored, since the toggle flips whatever is stored.
            chip.setOn = [self, id = entry.id] (bool)
            {
                if (self == nullptr)
                    return;
                ui::noglide::toggle (self->processor, id);
                self->repaintNoGlideMarks();
            };
        }
        chips.push_back (std::move (chip));
    }
    return chips;
}

// The count comes back through itemCount, so a caller can tell an empty menu before showing it.
juce::PopupMenu ShaperAudioProcessorEditor::buildNoGlideMenu (const GlideParams& list, int& itemCount)
{
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    juce::PopupMenu menu;
    itemCount = ui::noglide::addItems (menu, processor, list,
                                       [self]
                                       {
                                           if (self != nullptr)
                                               self->repaintNoGlideMarks();
                                       });
    return menu;
}

// Returns false, with nothing shown, if the list yields no items. Without an anchor the menu is
// placed at the editor itself.
bool ShaperAudioProcessorEditor::showNoGlideMenu (const GlideParams& list, juce::Component* anchor)
{
    int itemCount = 0;
    auto menu = buildNoGlideMenu (list, itemCount);
    if (itemCount == 0)
        return false;

    // The items carry their own actions.
    showEditorMenu (std::move (menu), anchor != nullptr ? *anchor : static_cast<juce::Component&> (*this));
    return true;
}

void ShaperAudioProcessorEditor::showNoGlideMenuFor (const juce::String& paramId, juce::Component& anchor)
{
    showNoGlideMenu ({ { paramId, {} } }, &anchor);
}

// Walks up from the control to the nearest component that carries a parameter id, so a part inside
// a larger control takes the state of its owner. The mark still covers only the bounds of the
// control passed in.
void ShaperAudioProcessorEditor::paintNoGlideMark (juce::Graphics& g, juce::Component& control)
{
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
    {
        const auto* id = c->getProperties().getVarPointer (ui::paramIdProperty);
        if (id == nullptr)
            continue;
        const auto paramId = id->toString();
        if (paramId.isNotEmpty() && ui::noglide::isSet (processor, paramId))
            ui::noglide::paintMark (g, control.getLocalBounds().toFloat(), ui::colours::accent.withAlpha (markAlpha));
        // The first id found decides, even if it is empty or not marked; parents further up are
        // not asked.
        return;
    }
}

void ShaperAudioProcessorEditor::repaintNoGlideMarks()
{
    repaint();
    bipolarGlyph.repaint();
    stereoRingIcon.repaint();
    dockedGizmo.repaint();
}

// Gives the current glide time in seconds, taking the sync setting and the host tempo into
// account. A glide of 0 ms would come out as 0.001 s.
float ShaperAudioProcessorEditor::glideSeconds()
{
    const float milliseconds = rawOr (processor, "smoothMs", defaultGlideMs);
    const int sync = (int) rawOr (processor, "smoothSync", 0.0f);
    const float seconds = syncedSeconds (milliseconds, sync, processor.audioEngine().hostTempo());
    return std::max (seconds, shortestGlideSeconds);
}

void ShaperAudioProcessorEditor::installNoGlideHooks (ui::VelocitySlider& slider)
{
    // The slider stores a callback that refers to itself, so a safe pointer is used to test that
    // it still exists before the menu is anchored to it.
    juce::Component::SafePointer<juce::Component> target (&slider);
    slider.onParamRightClick = [this, target] (const juce::String& paramId)
    {
        if (target != nullptr)
            showNoGlideMenuFor (paramId, *target);
    };
    slider.paintOverlay = [this] (juce::Graphics& g, juce::Slider& painted) { paintNoGlideMark (g, painted); };
}

} // namespace shaper
