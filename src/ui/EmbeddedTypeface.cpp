/*
 * Lets the compiled-in sans-serif fonts stand in for the process's default one through a
 * replacement default look-and-feel. Switching on or off changes JUCE's default and then clears
 * the typeface cache, so that fonts are looked up again. The look-and-feel object is made once and
 * kept while switched off, ready for the next switch on.
 */
#include "ui/EmbeddedTypeface.h"

#include "ui/FontTables.h"

#include <QuorvanelData.h>

namespace shaper::ui
{
namespace
{
    juce::Typeface::Ptr makeTypeface (const char* data, int size)
    {
        const auto metrics = readFontLineMetrics (data, size_t (size));
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, size_t (size));
        // Without metrics there is no line box to convert from, so either failure gives null and
        // getTypefaceForFont falls back to JUCE's lookup.
        if (!metrics || typeface == nullptr)
            return nullptr;
        return new LineBoxTypeface (typeface, metrics->lineBoxEms(), designLineBox);
    }

    EmbeddedTypefaceLookAndFeel*& installed()
    {
        // JUCE's shutdown deletes the object, and its destructor resets this pointer so that it
        // can't dangle.
        static EmbeddedTypefaceLookAndFeel* lookAndFeel = nullptr;
        return lookAndFeel;
    }
} // namespace

juce::Typeface::Ptr embeddedSansTypeface (bool bold)
{
    // The first call makes both weights, whichever is asked for. A null result is kept too and not
    // tried again.
    static const auto book = makeTypeface (QuorvanelData::DejaVuSans_ttf, QuorvanelData::DejaVuSans_ttfSize);
    static const auto heavy = makeTypeface (QuorvanelData::DejaVuSansBold_ttf, QuorvanelData::DejaVuSansBold_ttfSize);
    return bold ? heavy : book;
}

EmbeddedTypefaceLookAndFeel::EmbeddedTypefaceLookAndFeel() = default;

EmbeddedTypefaceLookAndFeel::~EmbeddedTypefaceLookAndFeel()
{
    if (installed() == this)
        installed() = nullptr;
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

juce::Typeface::Ptr EmbeddedTypefaceLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        if (auto typeface = embeddedSansTypeface (font.isBold()))
            return typeface;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void useEmbeddedSansTypeface()
{
    if (embeddedSansTypefaceInUse())
        return;
    if (installed() == nullptr)
    {
        // The desktop is made first, so JUCE's shutdown deletes this look-and-feel before it: the
        // destructor can still hand the desktop its own default back.
        juce::Desktop::getInstance();
        installed() = new EmbeddedTypefaceLookAndFeel();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (installed());
    // Fonts resolved before now keep the typeface they found; the cache forgets those.
    juce::Typeface::clearTypefaceCache();
}

void stopUsingEmbeddedSansTypeface()
{
    if (!embeddedSansTypefaceInUse())
        return;
    // Only the default changes here; installed() still points to the object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

bool embeddedSansTypefaceInUse()
{
    // The pointer alone is not enough, since it stays set after a stop or when other code sets
    // another default.
    return installed() != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == installed();
}

} // namespace shaper::ui
