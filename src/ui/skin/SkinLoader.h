#pragma once

#include "ui/skin/Skin.h"

namespace shaper::ui::skin
{

// Turns one skin folder into a Skin. Loading never fails as a whole: each problem becomes one
// message in the skin's list and the value keeps its default. Uses the process-wide decoded-image
// budget, so two skins never load at once: message thread only.

inline constexpr int maxThemeTextLength = 64;

/** Loads the folder: theme, palettes, look values, images, plates and wordmark. */
Skin loadFolder (const juce::File& folder);

/** Reads the "plates" object into the skin's plates, loading their images from the folder. */
void parsePlates (const juce::var& plates, const juce::File& folder, Skin& skin);

/** Reads "wordmarkTint" and "wordmark". */
void parseWordmark (const juce::var& theme, const juce::File& folder, Skin& skin);

/** Reads "collection" (when not empty) and "family", each trimmed to 64 characters. */
void readCollectionAndFamily (const juce::var& theme, Skin& skin);

} // namespace shaper::ui::skin
