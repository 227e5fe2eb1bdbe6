#pragma once

#include "ui/VowelTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace shaper::vowel
{

// The vowel pad face of a Vowel Bell node: the vowels of a language drawn at their places, a drag
// pulled towards nearby vowels, and a caption naming the nearest one. Table space is the glyph
// table's (pad_x, pad_y); pad space is the control's face, x right, y up; the orientation flag maps
// between them. Message thread only.

enum SnapMode : int
{
    snapOff = 0,
    snapSoft = 1,
    snapHard = 2
};

/** The pick memory of one drag: a latched glyph lets the handle move freely inside its circle. */
struct SnapState
{
    int latched = -1;
    int candidate = -1;
    double lastMs = -1.0;
};

struct GlyphColours
{
    juce::Colour normal, nearest, edgeArrow, handle;
};

/** The colours as they read on the pad's ground: a glyph colour that does not read there gives
    way to the text the pad itself writes on that ground (groundText); the others are lifted
    until they read (a light skin's colours on the dark XY ground). Alphas are kept. */
GlyphColours glyphColoursOn (const GlyphColours& wanted, juce::Colour ground, juce::Colour groundText);

struct Placement
{
    juce::Point<float> pad;
    /** The unit direction of the part cut off by clamping, in pad space; (0, 0) on the pad. */
    juce::Point<float> edge;
    bool pastEdge = false;
};

struct Nearest
{
    int index = -1;
    float distance = 0.0f;
};

/** "OFF", "SOFT" or "HARD"; empty for other modes. */
juce::String snapModeName (int mode);
/** 0 OFF, 0.05 SOFT, 0.09 HARD (table units). */
float captureCap (int mode) noexcept;

juce::Point<float> toPadPoint (juce::Point<float> table, int orientation) noexcept;
juce::Point<float> toTablePoint (juce::Point<float> pad, int orientation) noexcept;
juce::Point<float> padToScreen (juce::Point<float> pad, juce::Rectangle<float> area) noexcept;

/** On the pad, passed and not omitted. */
bool isSnapTarget (const Glyph& glyph) noexcept;
float setAlpha (const juce::String& set);
bool setMatches (const juce::String& set, const juce::String& language);

/** The mode's cap, shrunk to half the distance to every other snap target of the list. */
float captureRadius (int index, const std::vector<int>& indices, float cap);
/** The nearest non-omitted glyph of the list, or none. */
std::optional<Nearest> nearestAny (juce::Point<float> point, const std::vector<int>& indices);
Placement glyphPlacement (const Glyph& glyph, int orientation);

/** The point a drag at `point` (table space) uses; updates the pick memory when given one. A
    negative nowMs skips the timing. */
juce::Point<float> nearestGlyph (juce::Point<float> point, const std::vector<int>& indices, int mode, SnapState* state,
                                 double nowMs);

/** The caption of a table-space point: the nearest vowel, its word and how close it is. */
juce::String describePosition (juce::Point<float> point, const juce::String& language);

/** The label font size for a pad area's width. */
float glyphFontSize (float areaWidth) noexcept;
/** The box a glyph's label is drawn in, kept inside the area. */
juce::Rectangle<float> glyphLabelBox (juce::Point<float> centre, juce::Rectangle<float> area, float fontSize);

void paintEdgeArrow (juce::Graphics& g, juce::Point<float> centre, juce::Point<float> padDirection);
void paintGlyphs (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> position,
                  const juce::String& language, int orientation, const GlyphColours& colours);

} // namespace shaper::vowel
