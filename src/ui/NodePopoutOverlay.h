#pragma once

#include "eqkit/BandParams.h"
#include "ui/PopoutRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace eqkit::view
{

/** What a pop-out edit changes. */
enum class PopoutEdit
{
    Placement = 0,
    Type = 1
};

struct PlacementDirection
{
    float degrees;
    char letter;
    const char* name;
    float labelX, labelY;
};

/** Left, Mid, Right and Side: their ring-phase angle, letter, name and label direction. */
extern const std::array<PlacementDirection, 4> placementDirections;

struct PopoutType
{
    int type;
    const char* name;
};

/** The thirteen EQ types of the type grid, in grid order. */
extern const std::array<PopoutType, 13> popoutTypes;

struct PlacementSummary
{
    float direction = 0.0f;
    float amount = 0.0f;
    bool equal = true;
    bool off = false;
};

/** Direction (degrees, pointing at the louder channel's side) and amount of two channel weights. */
PlacementSummary placementSummary (float ringPhase, float weightA, float weightB) noexcept;
/** The row of placementDirections an angle falls in. */
int placementQuadrant (float degrees) noexcept;
/** A ring-phase angle as the ring's fraction of a turn (Mid straight up). */
float ringFraction (float degrees) noexcept;
/** Snaps a ring fraction to the nearest direction unless Shift (bit 1) is held. */
float snapPlacementAngle (float fraction, int modifiers) noexcept;
/** Snaps an amount to 0 or 1 unless Shift (bit 1) is held. */
float snapPlacementAmount (float value, int modifiers) noexcept;
/** "Off", "Stereo", a direction name, or a pair with the share between them, then the amount. */
juce::String placementText (float ringPhase, float weightA, float weightB);
/** The type cell under a point relative to the panel's top-left, or -1. */
int typeCellAt (float x, float y) noexcept;

// The pop-out editor of one EQ node, laid over the whole editor: while open it catches every click,
// draws a stereo-placement ring around the node and beside it a panel with the placement readout
// and a grid of the EQ types, each with a thumbnail of the node's response in that type. It works
// on its own copy of the node's settings and reports edits through its callbacks; its owner turns
// them into parameter writes. Message thread only.
class NodePopoutOverlay final : public juce::Component
{
public:
    NodePopoutOverlay();
    ~NodePopoutOverlay() override;

    std::function<void (PopoutEdit)> onEditBegin;
    std::function<void (PopoutEdit)> onEditEnd;
    /** Ring phase in degrees, channel A weight, channel B weight. */
    std::function<void (float, float, float)> onPlacementChanged;
    std::function<void (const eqkit::BandParams&)> onTypeChosen;
    std::function<void (juce::Point<float>)> onRightClick;
    std::function<void()> onClosed;
    /** A click outside closed the pop-out; it belongs to what lies under it. */
    std::function<void (juce::Point<float>)> onPassThrough;

    /** Opens (or re-targets) on a node; false for a bad request or while the ring drags. */
    bool open (int ownerId, juce::Point<float> anchor, float nodeRadius, const eqkit::BandParams& band);
    void setBand (const eqkit::BandParams& band);
    void setSampleRate (double rate);
    void close();
    /** Escape: a drag is undone; false when nothing was open. */
    bool dismiss();

    bool isOpen() const noexcept;
    bool isDragging() const noexcept;
    juce::Rectangle<float> panelBounds() const noexcept;

    void pointerMoved (juce::Point<float> p, bool shift);
    void pressAt (juce::Point<float> p, bool shift, bool right);
    void releaseAt (juce::Point<float> p);

    const PopoutRing& ring() const noexcept;
    const eqkit::BandParams& band() const noexcept;
    int hoveredCell() const noexcept;
    bool thumbnailsValid() const noexcept;
    /** A cell's 72 thumbnail values of channel A or B (dB). */
    const float* thumbnail (int cell, bool channelB) const noexcept;
    double sampleRate() const noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    /** The panel beside the ring. */
    void paintPanel (juce::Graphics& g, juce::Rectangle<float> panel);
    /** 72 values across the rectangle, +-24 dB spanning its height. */
    static void paintThumbnailCurve (juce::Graphics& g, const float* values, juce::Rectangle<float> rect,
                                     juce::Colour colour, float width);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (NodePopoutOverlay)
};

} // namespace eqkit::view
