/*
 * Answers the XY controls' requests for tuned layout, key state, colours and pointer locking by
 * forwarding them to the editor's own functions. Only two things are adapted on the way: the text
 * fit's enum and the cursor lock. The controls reach the object through the pointer that
 * installXYControlServices registers.
 */
#include "editor/XYControlServices.h"

#include "editor/CursorLock.h"
#include "editor/KeyState.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/Contrast.h"

namespace shaper::ui
{
namespace
{
    // The editor's cursor lock behind the controls' interface, so the tests' cursor-lock sink
    // sees the XY controls' drags as it sees every other widget's.
    class EditorPointerLock final : public zemra::PointerLock
    {
    public:
        void engage (const juce::MouseEvent& event) override { lock.engage (event); }
        void release() noexcept override { lock.release(); }

    private:
        CursorLock lock;
    };

    // Maps value by value rather than by a cast, so the two enums may order their values
    // differently. exact leaves the switch and shares the last return with a value outside the
    // enum.
    TextFit textFitOf (zemra::TextFit fit) noexcept
    {
        switch (fit)
        {
        case zemra::TextFit::ellipsis:
            return TextFit::ellipsis;
        case zemra::TextFit::fitted:
            return TextFit::fitted;
        case zemra::TextFit::wrapped:
            return TextFit::wrapped;
        case zemra::TextFit::exact:
            break;
        }
        return TextFit::exact;
    }
} // namespace

juce::String XYControlServices::tunedText (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                                           const juce::String& defaultText, float defaultHeight, int styleFlags,
                                           zemra::TextFit fit)
{
    return tuneText (g, key, bounds, defaultText, defaultHeight, styleFlags, textFitOf (fit));
}

juce::Font XYControlServices::tunedFont (const char* key, float defaultHeight, int styleFlags)
{
    return tuneRegistry().font (key, defaultHeight, styleFlags);
}

juce::Rectangle<float> XYControlServices::tunedBounds (const char* key, juce::Rectangle<float> area,
                                                       const juce::Component* component)
{
    // The ui:: prefix is needed: inside the class the plain name finds this method first. The same
    // holds for the three later calls that carry it.
    return ui::tunedBounds (key, area, component);
}

juce::Rectangle<int> XYControlServices::boundsInRoot (const juce::Component* component, juce::Rectangle<float> area)
{
    return componentRectToRoot (component, area);
}

void XYControlServices::paintAs (const juce::Component& component, const std::function<void()>& body)
{
    // The scope has a name so that it lasts until body has returned; an unnamed temporary would
    // end before body runs.
    const TunePaintScope paintScope (component);
    body();
}

juce::String XYControlServices::keySlug (const juce::String& text)
{
    return tuneKeySlug (text);
}

const char* XYControlServices::internKey (const juce::String& key)
{
    return internTuneKey (key);
}

juce::String XYControlServices::commandKeyName()
{
    return ui::commandKeyName();
}

bool XYControlServices::escapePressed()
{
    return ui::escapePressed();
}

void XYControlServices::breakClickChain()
{
    ui::breakClickChain();
}

juce::Colour XYControlServices::liftedToRead (juce::Colour colour, juce::Colour ground)
{
    return skin::liftedToRead (colour, ground);
}

std::unique_ptr<zemra::PointerLock> XYControlServices::makePointerLock()
{
    return std::make_unique<EditorPointerLock>();
}

void installXYControlServices()
{
    // Made on the first call and kept until the program ends, so the registered pointer stays
    // valid and a repeated call registers the same address.
    static XYControlServices services;
    zemra::installServices (&services);
}

} // namespace shaper::ui
