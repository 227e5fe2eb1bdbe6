#pragma once

#include "parts/StageSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
} // namespace shaper

namespace shaper::ui
{

// The wavetable editor: an overlay panel over the editor area for one stage. It shows the stage's
// kept source audio as a reel of frames, lets the user choose which frames fill the 16 grid cells
// (by a mode over a range or by hand), shows the cells with their curves and states, and sets the
// conditioning with which frames become curves. Every change goes through the wavetable cell
// operations on the processor; the panel itself only holds view state and a working copy of the
// selection settings. Message thread only.
class FrameGridEditor : public juce::Component, public juce::TooltipClient
{
public:
    FrameGridEditor (ShaperAudioProcessor& processor, juce::Component& owner);
    ~FrameGridEditor() override;

    void open (int stage);
    void close();
    /** Once per frame; closeRequested closes (Escape). */
    void tick (bool closeRequested);
    void sync();
    void refresh();
    void reselect (bool commit, bool replaceProtected);
    void placeFrame (int cell, int frame, bool force);
    void applyConditioning (bool commit);
    void showMessage (const juce::String& text);
    void updateButtons();
    void showCellMenu (int cell);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

    // Geometry (panel coordinates)
    int innerWidth() const noexcept { return getWidth() - 16; }
    int cellPitch() const noexcept { return innerWidth() / 4; }
    int gridLeft() const noexcept { return (innerWidth() % 4 + 16) / 2; }
    void clampView();
    int frameAt (int x) const;
    int cellAt (juce::Point<int> point) const;
    float frameX (double frame) const;
    juce::Rectangle<int> cellBounds (int cell) const;

    /** Where the reel draws the cell numbers over ticks at the given x values (in frame order):
        pushed away from the range handles, and -1 for a label closer than 14 pixels to the
        previous drawn one (its tick still shows). */
    static std::vector<float> reelLabelPositions (const std::vector<float>& tickXs, float startX, float endX);

    /** The millisecond clock of messages; empty for the framework's counter. Tests replace it. */
    void setClock (std::function<std::uint32_t()> clock) { nowMs = std::move (clock); }
    /** The source of REROLL's 64-bit values; empty for a per-thread random generator. */
    void setSeedSource (std::function<std::uint64_t()> source) { seedSource = std::move (source); }

    // View state, readable by the shell and tests
    bool isEditorOpen() const noexcept { return isOpen; }
    int getStage() const noexcept { return stage; }
    const wt::StageSourceInfo& sourceInfo() const noexcept { return info; }
    bool inHandMode() const noexcept { return handMode; }
    int getArmedFrame() const noexcept { return armedFrame; }
    double getViewStart() const noexcept { return viewStart; }
    double getViewSpan() const noexcept { return viewSpan; }
    int getBannerAction() const noexcept { return bannerAction; }
    const juce::String& getMessage() const noexcept { return message; }
    int getMode() const noexcept { return mode; }
    int getFirst() const noexcept { return first; }
    int getLast() const noexcept { return last; }
    std::uint32_t getSeed() const noexcept { return seed; }
    int getSyncCount() const noexcept { return syncCount; }
    bool isCommitPending() const noexcept { return commitPending; }
    int resolvedLast() const noexcept;

    enum ButtonIndex
    {
        importButton,
        closeButton,
        evenButton,
        everyButton,
        randomButton,
        rerollButton,
        handButton,
        replaceButton,
        keepButton,
        buttonCount
    };
    juce::TextButton& button (int index) { return buttons[(size_t) index]; }
    juce::Slider& getStepSlider() noexcept { return stepSlider; }
    juce::Slider& getAmountSlider() noexcept { return amountSlider; }
    juce::Slider& getLowPassSlider() noexcept { return lowPassSlider; }
    juce::Slider& getSkewSlider() noexcept { return skewSlider; }
    /** The cached reel picture (invalid before the first paint with a source). */
    const juce::Image& getReelImage() const noexcept { return reelImage; }
    int reelBuildCount() const noexcept { return reelBuilds; }

    /** The listener on the owner that closes the editor on outside presses. */
    juce::MouseListener& outsideWatcher() noexcept { return watcher; }

    std::function<void()> onChanged, onImport, onClosed;
    std::function<bool (juce::Component*)> keepOpenFor;

    static const juce::String morphRunningText;

private:
    class OutsideWatcher : public juce::MouseListener
    {
    public:
        explicit OutsideWatcher (FrameGridEditor& editorToWatchFor)
            : editor (editorToWatchFor)
        {
        }
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        FrameGridEditor& editor;
    };

    enum DragKind
    {
        dragNone = 0,
        dragFramePress = 1,
        dragRange = 2,
        dragStartHandle = 3,
        dragEndHandle = 4,
        dragFrameToCell = 5,
        dragZoomBar = 6
    };

    ShaperAudioProcessor& processor;
    juce::Component& owner;
    int stage = 1;
    wt::StageSourceInfo info;
    bool isOpen = false;
    int mode = 0, first = 0, last = -1, step = 2;
    std::uint32_t seed = 1;
    int seenMode = 0, seenFirst = 0, seenLast = -1, seenStep = 2;
    std::uint32_t seenSeed = 1;
    bool handMode = false;
    bool commitPending = false;
    int armedFrame = -1;
    int hoverFrame = -1;
    double viewStart = 0.0, viewSpan = 1.0;
    int dragKind = dragNone;
    int pressFrame = -1;
    juce::Point<int> pressPos, mousePos;
    juce::Image reelImage;
    std::uint64_t reelImageKey = 0;
    int pressCell = -1, hoverCell = -1;
    bool cmdAtPress = false, cellDragging = false, shiftAtPress = false;
    int bannerAction = 0;
    int bannerCell = -1, bannerFrame = -1;
    juce::String message;
    std::uint32_t messageTime = 0;
    std::uint64_t signature = 0;
    int syncCount = 0;
    bool sliderDragging = false;
    std::array<juce::TextButton, buttonCount> buttons;
    juce::Slider stepSlider, amountSlider, lowPassSlider, skewSlider;
    OutsideWatcher watcher{ *this };
    std::function<std::uint32_t()> nowMs;
    std::function<std::uint64_t()> seedSource;
    int reelBuilds = 0;

    bool hasSource() const noexcept { return info.present && info.frames > 0; }
    std::uint32_t now() const;
    void readInfo();
    void takeStoredSettings();
    void chooseMode (int newMode);
    void carryOutBanner();
    void dropBanner();
    void askAboutProtected (int count);
    void onStepChanged();
    void onConditioningChanged();
    std::uint64_t changeSignature();
    std::uint64_t reelKey() const;
    void buildReelImage();
    void paintReel (juce::Graphics& g);
    void paintCells (juce::Graphics& g);
    void paintConditioning (juce::Graphics& g);
    void centreOn (int frame);
    void finishCellPress (const juce::MouseEvent& e);
    bool inReelBand (juce::Point<int> p) const;
    int protectedCount() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameGridEditor)
};

/** A new wavetable editor on the processor that closes on clicks in host outside it. */
std::unique_ptr<FrameGridEditor> makeFrameGridEditor (ShaperAudioProcessor& processor, juce::Component& host);

} // namespace shaper::ui
