#pragma once

#include "zemra/DualXYControl.h"
#include "zemra/RangeStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zemra
{

// What an XY control's pop-up holds between events: its form, the opening fade, the press of each
// kind of gesture, the drop preview, the hover help and the caches of its chip list and ABOUT box.
// A plain record the pop-up keeps privately; the control, its owner's layout tool and the tests read
// it through Popup::state(). Message thread.
struct PopupState
{
    // The text layout of the ABOUT box's body, kept while its text, box, graphics scale, font
    // height and colour stay the same; relayouts counts the layouts made.
    struct AboutLayout
    {
        bool valid = false;
        juce::String text;
        float width = 0.0f, height = 0.0f, scale = 0.0f;
        float fontHeight = 0.0f;
        juce::Colour colour;
        juce::TextLayout layout;
        int relayouts = 0;
    };

    // The value column of one MORE CONTROLS row, kept while its value text and label stay the same.
    struct CaptionEntry
    {
        juce::String valueText, label, caption;
    };

    using ChipList = std::vector<DualXYControl::ToggleChip>;

    // Form and opening: large is the expanded form, fullSize the owner's full-size one.
    bool large = false;
    bool fullSize = false;
    bool dismissInstalled = false;
    bool dismissOnOutsidePress = false;
    double openProgress = 0.0;
    bool animating = false;
    bool altAtOpen = false;
    bool shiftAtOpen = false;

    // The surface drag, the MORE CONTROLS list's scroll and the range bar being dragged.
    DualXYControl::DragState surfaceDrag;
    float listScroll = 0.0f;
    bool listScrollDragging = false;
    float listPressY = 0.0f, listScrollAtPress = 0.0f;
    int activeRange = -1;
    int activeRangeAxis = 0;
    RangeDrag rangeGrab;

    // The sliding highlight of the face tabs.
    int tabFrom = -1, tabTo = -1;
    double tabAnimStart = 0.0, tabAnimPos = 0.0;

    // A panel drag over the surface: where it is, the ring it would leave and the hint it shows.
    bool controlDragOver = false;
    juce::Point<float> dragPoint;
    juce::StringArray ringDropItems;
    juce::String dropHint;

    // Hover help, and the ABOUT box's kept layout.
    juce::String hoverHelp;
    bool hoverHelpFromFace = false;
    AboutLayout aboutLayout;

    // The chip strip, its cached list and the slider chip being pressed.
    bool hasChips = false;
    int chipRows = 1;
    int chipPage = 0;
    mutable std::shared_ptr<const ChipList> chipCache;
    mutable int chipCacheFace = -1;
    mutable bool chipCacheStale = true;
    mutable std::vector<CaptionEntry> captionCache;
    mutable CaptionEntry spareCaption;
    int pressedChip = -1;
    float chipPressX = 0.0f, chipPressValue = 0.0f, chipPressWidth = 1.0f;

    // The axis step chip being pressed.
    int pressedStepChip = -1;
    bool stepDragMoved = false, stepChipIsShift = false;
    int stepAxis = 0;
    float stepPressY = 0.0f;
    int stepCountAtPress = 0;
};

} // namespace zemra
