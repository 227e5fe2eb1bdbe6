/*
 * Turns fold codes into display names through one fixed table indexed by the code; the default
 * ring labels pass their own code list through the same lookup.
 */
#include "ui/curve/FoldLabels.h"

namespace shaper::ui
{

juce::StringArray foldLabels (const std::uint8_t* codes, int count)
{
    static constexpr const char* names[] = { "SAW", "SINE", "TRI", "SQR", "STEP" };
    juce::StringArray labels;
    if (codes == nullptr)
        return labels;
    for (int i = 0; i < count; ++i)
        labels.add (codes[i] < std::size (names) ? names[codes[i]] : "?");
    return labels;
}

juce::StringArray defaultRingLabels()
{
    static constexpr std::uint8_t codes[] = { 1, 2, 3, 4, 0 };
    return foldLabels (codes, (int) std::size (codes));
}

} // namespace shaper::ui
