#pragma once

#include "state/Slot.h"
#include "ui/AlgoDisplay.h"
#include "ui/AlgoPageState.h"
#include "ui/FullAreaPage.h"
#include "zemra/RangeStrip.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace shaper::model
{
class CurveModel;
}

namespace shaper::ui
{

/** The page's layout numbers, each a tuned number or its default. */
struct PickerMetrics
{
    int tileCols = 3;
    float tileW = 90.0f;
    float tileH = 50.0f;
    float cellGap = 7.0f;
    float chainH = 64.0f;
    float scrollW = 8.0f;
    float rangeStripH = 16.0f;
};

/** [message thread] The layout numbers, read again only after the tune registry changed. */
PickerMetrics pickerMetrics();

/**
    The page on which the user routes one pad slot: which algorithms sit on the slot's shown side,
    on which face kind, which of their controls each axis drives and over which part of each
    control's range. It edits a slot the editor owns and hands every change's undo step name to
    `commit`; it never touches the processor. The page reads the slot on every use and keeps no
    copy of it. Its rectangles come from layout(), its state reads through state(). Message thread
    only.
*/
class AlgoPage : public FullAreaPage, private AlgoPageState
{
public:
    using Desc = algo::AlgoDesc;
    using Commit = std::function<void (const juce::String& undoName)>;

    /** One listed part file: its name without folder and extension, and its summary. */
    struct PresetItem
    {
        juce::String name;
        juce::String detail;
    };

    /** Where the browser's rows come from; an empty callback hides or disables what needs it. */
    struct PresetFolder
    {
        juce::String title{ "PADS" };
        juce::String label;
        std::function<std::vector<PresetItem>()> listPads;
        std::function<std::vector<PresetItem>()> listBanks;
        std::function<std::vector<PresetItem> (int bank)> listBankPads;
        std::function<void (int pad)> loadPad;
        std::function<void (int bank, int pad)> loadBankPad;
        std::function<void (int bank)> loadBank;
    };

    using BrowserItem = AlgoPageState::BrowserItem;
    using PaletteEntry = AlgoPageState::PaletteEntry;

    // The page's rectangles and hit tests for its body and state (AlgoPageLayout.h).
    class Layout;

    /** A control set: pair k (controls 2k, 2k + 1) or quad k (controls 4k to 4k + 3). */
    struct SetKind
    {
        bool quad = false;
        int k = 0;
    };

    /** What a drop on the ring would do: kind 0 none, 1 replace, 2 insert, 3 remove, 4 move,
        5 an existing instance; index the chain position it acts on. */
    struct RingDropTarget
    {
        int kind = 0;
        int index = -1;
    };

    AlgoPage (juce::String pageTitle, slot::Slot& editedSlot, Commit onCommit);
    ~AlgoPage() override;

    //==============================================================================
    // Callbacks and options the builders set

    /** Told when the shown algorithm changes (null: none shown). */
    std::function<void (const Desc*)> onShownAlgo;
    /** The page's own folder of part files and the other one the browser can switch to. */
    PresetFolder& ownFolder() noexcept { return ownPresets; }
    PresetFolder& otherFolder() noexcept { return otherPresets; }
    /** Saves the slot as a part file. */
    std::function<void()> onSavePad;
    /** A count that changes whenever a part file is saved. */
    std::function<int()> partsGeneration;
    /** Opens the wheel-binding menu of a control of an instance. */
    std::function<void (int instanceUid, int control)> onWheelMenu;

    //==============================================================================
    // FullAreaPage

    void paint (juce::Graphics& g, juce::Rectangle<float> body, const skin::Palette& palette) override;
    bool mouseDown (juce::Point<float> point, const juce::MouseEvent& event) override;
    void mouseDrag (juce::Point<float> point, const juce::MouseEvent& event) override;
    bool mouseUp (juce::Point<float> point, const juce::MouseEvent& event) override;
    bool mouseDoubleClick (juce::Point<float> point, const juce::MouseEvent& event) override;
    bool mouseWheel (juce::Point<float> point, const juce::MouseWheelDetails& wheel) override;
    /** Shows the alt side while Alt is held, else the main side. */
    void altHeldChanged (bool altHeld) override;
    void setHost (juce::Component* newHost) override;
    TuneRectList tuneRects() const override;
    /** The side's title, its instance count and its face's limit ("PAD 2 1/2"); on a segment page
        with a free-slot count, "   W " and that count over 4 follow. */
    juce::String caption() const override;

    //==============================================================================
    // Queries

    /** What the page holds between events; its hosts and the tests read it. */
    const AlgoPageState& state() const noexcept { return *this; }
    /** The page's rectangles as they are now; use at once, it holds the page by reference. */
    Layout layout() const;
    /** The title of the alt side; empty: the page's title serves both sides. */
    void setAltTitle (const juce::String& text) { altTitle = text; }
    /** The title shown: the alt side's while that side is shown and has one, else the page's. */
    const juce::String& shownTitle() const noexcept { return altSideShown && altTitle.isNotEmpty() ? altTitle : title; }

    /** The side the page shows: the alt side while `altSideShown`, else the main side. */
    slot::Slot::Side& side() const;
    /** Index of the selected instance on the shown side, -1 when none. */
    int selectedIndex() const;
    /** The selected instance's descriptor (null when unregistered), else the pending pick. */
    const Desc* shownAlgo() const;
    /** n / 2 pair sets then n / 4 quad sets of the shown algorithm; 0 on a ring face. */
    int setCardCount() const;
    std::optional<SetKind> setCardKind (int index) const;
    /** The name of the control the first enabled assign of the target binds; empty when none. */
    juce::String controlNameFor (int target) const;
    /** False on a ring face or without an override; else its ends (0 and 1 while it is unset). */
    bool getRange (int target, float& lo, float& hi) const;
    /** The descriptor's primary control names joined with "/". */
    static juce::String controlNames (const Desc& desc);
    /** The numbers of the first and last control a set card carries: "1+2" for pair 0, "1-4" for
        quad 0. */
    static juce::String setRanksText (SetKind kind);
    /** The descriptor's tile preview, built on first use and kept for the page's life. */
    const algo::AlgoDisplay& previewFor (const Desc& desc);
    /** The control's value at x (0..1) of its travel. */
    static float controlValueAt (const algo::AlgoParam& control, float x);
    /** "on" or "off" for a toggle, else the value text of the value at x. */
    static juce::String controlValueText (const algo::AlgoParam& control, float x);

    //==============================================================================
    // Operations on the slot; each commits its undo step when it changed something

    void insertAlgorithm (int index, const Desc& desc);
    void replaceAlgorithm (int index, const Desc& desc);
    void removeAlgorithm (int index);
    void moveAlgorithm (int from, int to);
    void assignControl (int target, int instanceUid, int control);
    /** A tile or a control dropped on an axis: reuses, places or replaces an instance, then binds. */
    void assignAlgorithm (int target, const Desc& desc, int control);
    void clearAxis (int target);
    void setFaceKind (int kind);
    void loadSet (bool quad, int k);
    void resetRange (int target);
    /** Sets the override's ends (each clamped to 0..1); commits only when commitNow. */
    void setRange (int target, float lo, float hi, bool commitNow);

    /** Tells `onShownAlgo` when the shown algorithm changed since it was last told. */
    void notifyShownAlgo();
    /** Offers the TAME category only. */
    void showTameOnly();
    /** Makes this the segment page; freeSlots counts the segments still free for table-wide ones. */
    void setSegmentMode (std::function<int()> freeSlots);
    /** Rebuilds the categories and the palette entries from the registry and the side. */
    void rebuildPalette();

    //==============================================================================
    // Browser of saved pads and banks (AlgoPageBrowser.cpp)

    void showBrowser (bool on);
    void toggleBrowser();
    bool canBrowse() const;
    bool isBrowserOpen() const noexcept { return browserOpen; }
    void showOtherFolder (bool on);
    void rebuildBrowser();
    bool loadBrowserItem (int row);
    /** Rebuilds an open browser when a part file was saved since its rows were listed. */
    void refreshBrowserIfStale();

    //==============================================================================
    // Drops and help for the host (AlgoPageMouse.cpp)

    /** The drag ended over the pad surface on an axis (0 X, 1 Y), cmd for the CMD axes. */
    bool dropOnPad (int axis, bool cmd);
    /** The drag ended over the ring at that angle fraction (0..1). */
    bool dropOnRing (float angle);
    RingDropTarget ringDropTarget (float angle) const;
    /** Fills labels with what the ring would show after a drop at that angle. */
    bool previewRingLabels (float angle, juce::StringArray& labels) const;
    /** 0 nothing to drop, 1 something for one axis, 2 something for the whole pad. */
    int dragKind() const;
    juce::String dragLabel() const;
    void cancelDrag();
    bool wheelMenuAt (juce::Point<float> point);
    /** Help lines for the point, empty on nothing. */
    juce::String hoverHelp (juce::Point<float> point) const;

private:
    // The tests reach the state and the page's title and previews through this one entry.
    friend struct AlgoPageTestAccess;
    struct Painter;

    juce::Component* host = nullptr;
    juce::String title;
    juce::String altTitle;
    slot::Slot& slot;
    Commit commit;
    PresetFolder ownPresets;
    PresetFolder otherPresets;
    std::unique_ptr<model::CurveModel> previewCurve;
    std::map<const Desc*, algo::AlgoDisplay> previewCache;
    std::function<int()> freeSegmentSlots;

    void commitStep (const juce::String& undoName);
    /** The uids of the shown side's instances are looked up here; -1 when none has it. */
    int indexOfUid (int uid) const;
    slot::AlgoInstance makeInstance (const Desc& desc) const;
    /** The most instances the shown side's face keeps. */
    int faceLimit() const;
    /** A pressed palette tile's descriptor, else the shown algorithm while a control is pressed. */
    const Desc* draggedAlgo() const;
    /** The range override of the control bound to the target (above 3 counts as 3); null when
        none. */
    slot::RangeOverride* rangeFor (int target) const;
    void appendBrowserItem (int kind, int index, int sub, const juce::String& text, const juce::String& detail);
    /** The folder the browser lists: the other one while it is shown, else the own one. */
    const PresetFolder& currentFolder() const noexcept;

    /** The release of a browser press: a click on the pressed row acts on it; the press ends. */
    void releaseOnBrowserRow (juce::Point<float> point);
    bool onRingFace() const;
    /** The selected instance's range override of a control; null without one. */
    slot::RangeOverride* selectedOverride (int control) const;
    /** The pair (then quad) set card under the point and its kind; -1 when none. */
    int setCardAt (juce::Point<float> point, bool& quad) const;
};

} // namespace shaper::ui

#include "ui/AlgoPageLayout.h"
