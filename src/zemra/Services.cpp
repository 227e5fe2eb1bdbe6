/*
 * Keeps the application's services object for the controls and supplies a plain one while none is
 * installed. Callers get a reference and need no null check. Installing only stores a pointer:
 * nothing is copied, owned or locked, so the installed object has to be taken out before it is
 * destroyed.
 */
#include "zemra/Services.h"

namespace zemra
{
namespace
{
    // A pointer lock that leaves the pointer alone.
    class FreePointer final : public PointerLock
    {
    public:
        void engage (const juce::MouseEvent&) override {}
        void release() noexcept override {}
    };

    // What a control uses when the application installed nothing: every default as given, the
    // framework's own key state, and a pointer that is never hidden.
    class FallbackServices final : public Services
    {
    public:
        juce::String tunedText (juce::Graphics& g, const char*, juce::Rectangle<float>, const juce::String& defaultText,
                                float defaultHeight, int styleFlags, TextFit) override
        {
            // Callers count on the font being set on the graphics, so that happens even though the
            // text comes back unchanged; bounds and fit play no part here.
            g.setFont (juce::Font (defaultHeight, styleFlags));
            return defaultText;
        }

        juce::Font tunedFont (const char*, float defaultHeight, int styleFlags) override
        {
            return juce::Font (defaultHeight, styleFlags);
        }

        juce::Rectangle<float> tunedBounds (const char*, juce::Rectangle<float> area, const juce::Component*) override
        {
            return area;
        }

        juce::Rectangle<int> boundsInRoot (const juce::Component* component, juce::Rectangle<float> area) override
        {
            // Without a component there is no window to convert to, so the area is only rounded.
            if (component == nullptr)
                return area.toNearestInt();
            return component->getTopLevelComponent()->getLocalArea (component, area).toNearestInt();
        }

        void paintAs (const juce::Component&, const std::function<void()>& body) override { body(); }

        juce::String keySlug (const juce::String& text) override
        {
            // A separator is noted when met and written only before the next letter or digit, so
            // none leads, trails or doubles: " Low-Pass (24 dB)" becomes "low_pass_24_db".
            juce::String slug;
            bool gap = false;
            for (auto character : text)
            {
                if (!juce::CharacterFunctions::isLetterOrDigit (character))
                {
                    // A slug that is still empty means the text began with separators, which leave
                    // no mark.
                    gap = slug.isNotEmpty();
                    continue;
                }
                if (gap)
                    slug << "_";
                gap = false;
                slug << juce::String::charToString (juce::CharacterFunctions::toLowerCase (character));
            }
            return slug;
        }

        const char* internKey (const juce::String& key) override
        {
            return juce::StringPool::getGlobalPool().getPooledString (key).getCharPointer().getAddress();
        }

        juce::String commandKeyName() override { return "Ctrl"; }

        bool escapePressed() override { return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::escapeKey); }

        void breakClickChain() override {}

        juce::Colour liftedToRead (juce::Colour colour, juce::Colour) override { return colour; }

        std::unique_ptr<PointerLock> makePointerLock() override { return std::make_unique<FreePointer>(); }
    };

    FallbackServices fallback;
    // Borrowed, not owned; null selects the fallback.
    Services* installed = nullptr;
} // namespace

void installServices (Services* services) noexcept
{
    installed = services;
}

Services& services() noexcept
{
    // Chosen anew on each call, so an installation takes effect at the next call, while a
    // reference kept from before still names the earlier object.
    return installed != nullptr ? *installed : fallback;
}

} // namespace zemra
