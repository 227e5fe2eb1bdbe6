/*
 * Drives an overlay panel that chooses which frames of one stage's wavetable source fill its grid
 * of cells. info is a snapshot of the stage: gestures and buttons change the stage through the
 * wt:: functions, and refresh() then re-reads the snapshot and tells the host. The working
 * selection (mode, first, last, step, seed) is kept apart from the seen... copies of the stored
 * one, so that sync() can tell an outside change from a local one. Dragging applies changes
 * uncommitted and leaves a single undo step for the release. The host has to call tick()
 * regularly: it expires messages and notices changes made elsewhere, such as an undo.
 */
#include "ui/FrameGridEditor.h"

#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "parts/WavetableCells.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper::ui
{

namespace
{
    constexpr int stageCount = 12;
    constexpr int cells = wt::frameMapCells;
    constexpr int reelTop = 54;
    constexpr int reelHeight = 160;
    // Four rows of cells end exactly where the conditioning strip begins: 270 + 4 * 110 = 710.
    // mouseDoubleClick relies on this when it takes stripTop as the bottom of the grid, so these
    // three values have to change together.
    constexpr int gridTop = 270;
    constexpr int cellHeight = 110;
    constexpr int stripTop = 710;
    constexpr std::uint32_t messageLifeMs = 4000;
    // Both keys leave their low bits clear for the stage number, which is or-ed in. Stage 3 gives
    // 0x7F100003 here and 0x7F200003 for the step slider, so different stages and the two kinds of
    // edit do not share a coalescing key.
    constexpr int conditioningKey = 0x7F100000;
    constexpr int stepKey = 0x7F200000;

    // Both lists are indexed by the button constants (importButton, closeButton and so on), so a
    // new button needs its text and its tip at the same position as its constant.
    const char* const buttonTexts[] = { "IMPORT", "X", "EVEN", "EVERY", "RANDOM", "REROLL", "HAND", "REPLACE", "KEEP" };
    const char* const buttonTips[] = { "wtLoad.tooltip",  "wtClose.tooltip",   "wtEven.tooltip",
                                       "wtEvery.tooltip", "wtRandom.tooltip",  "wtReroll.tooltip",
                                       "wtHand.tooltip",  "wtReplace.tooltip", "wtKeep.tooltip" };

    // Folds one value into a running hash. The order of calls matters, so the same frames in other
    // cells give another result; overflow simply wraps, as unsigned arithmetic does.
    std::uint64_t mix (std::uint64_t hash, std::uint64_t value) noexcept
    {
        hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
        return hash * 0xFF51AFD7ED558CCDull;
    }

    // Compares floats by their exact bits, so the smallest change of a setting alters the
    // signature. memcpy is the defined way to read a float's bits as an integer.
    std::uint64_t bitsOf (float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    // Cells in these states are not overwritten without a question: placeFrame asks before it
    // replaces one, and protectedCount counts them after a range drag. The numbers are the wt::
    // cell states written out, so they must stay in step with them.
    bool isProtectedState (int state) noexcept
    {
        return state == 2 || state == 3 || state == 4;
    }

    juce::Random& threadRandom()
    {
        // Created and seeded once per thread, on the first call; later calls go on with the same
        // sequence.
        thread_local juce::Random random{ juce::Time::currentTimeMillis() ^
                                          (juce::int64) juce::Random::getSystemRandom().nextInt64() };
        return random;
    }

    /** n values as a curve of s segments in r, stroked 1.4 pixels wide. */
    void drawTableCurve (juce::Graphics& g, const float* values, int n, int segments, juce::Rectangle<float> r)
    {
        // The interpolation below reads a point and its right neighbour, so it needs two values,
        // and segments is a divisor.
        if (values == nullptr || n < 2 || segments < 1)
            return;
        juce::Path path;
        for (int k = 0; k <= segments; ++k)
        {
            // Spreads the segments + 1 points evenly over the values. With n = 129 and 96
            // segments, k = 48 gives p = 64. The last point, k = 96, gives p = 128; t is held at
            // 127 and frac becomes 1, so values[128] is reached without reading past the end.
            const double p = (double) k / segments * (n - 1);
            const int t = std::clamp ((int) std::floor (p), 0, n - 2);
            const double frac = p - t;
            // The clamp keeps the curve inside r. The value is subtracted from the centre because
            // y grows downwards: +1 lands on the top edge and -1 on the bottom edge.
            const auto v = (float) std::clamp (values[t] + (values[t + 1] - values[t]) * frac, -1.0, 1.0);
            const juce::Point<float> point (r.getX() + (float) k * r.getWidth() / (float) segments,
                                            r.getCentreY() - v * r.getHeight() / 2.0f);
            if (k == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.strokePath (path, juce::PathStrokeType (1.4f));
    }

    void drawTuned (juce::Graphics& g, const char* key, juce::Rectangle<float> area, const juce::String& text,
                    float height, int style, juce::Justification justification)
    {
        // The text that is drawn is the one tuneText returns for the key. The false passed to
        // drawText means that a text too long for its area is cut without an ellipsis.
        const auto tuned = tuneText (g, key, area, text, height, style);
        g.drawText (tuned, area, justification, false);
    }
} // namespace

const juce::String FrameGridEditor::morphRunningText{ "A morph is running: finish or cancel it first." };

FrameGridEditor::FrameGridEditor (ShaperAudioProcessor& processorToUse, juce::Component& ownerToWatch)
    : processor (processorToUse)
    , owner (ownerToWatch)
{
    for (int i = 0; i < buttonCount; ++i)
    {
        auto& b = buttons[(size_t) i];
        b.setButtonText (buttonTexts[i]);
        b.setTooltip (tooltipText (buttonTips[i]));
        addAndMakeVisible (b);
    }
    // The two answer buttons share the row with the mode buttons, so they stay hidden until
    // updateButtons finds a question open.
    buttons[replaceButton].setVisible (false);
    buttons[keepButton].setVisible (false);

    buttons[importButton].onClick = [this]
    {
        if (onImport)
            onImport();
    };
    buttons[closeButton].onClick = [this] { close(); };
    // Mode numbers as stored in the stage's pick: 0 is EVEN, 1 is EVERY and 3 is RANDOM.
    // onStepChanged and paint compare against the same numbers.
    buttons[evenButton].onClick = [this] { chooseMode (0); };
    buttons[everyButton].onClick = [this] { chooseMode (1); };
    buttons[randomButton].onClick = [this] { chooseMode (3); };
    // Takes a new seed before it reselects, since reselect puts the current one into its request.
    // RANDOM keeps the seed it has. seedSource, when set, decides the value in place of the random
    // generator, and the low 32 bits of it are used.
    buttons[rerollButton].onClick = [this]
    {
        const auto value = seedSource ? seedSource() : (std::uint64_t) threadRandom().nextInt64();
        seed = (std::uint32_t) (value & 0xFFFFFFFFull);
        chooseMode (3);
    };
    // Changes no cells by itself. While handMode is on, a new range is just stored, and the cells
    // are filled by placing frames one at a time.
    buttons[handButton].onClick = [this]
    {
        handMode = true;
        repaint();
    };
    buttons[replaceButton].onClick = [this] { carryOutBanner(); };
    buttons[keepButton].onClick = [this] { dropBanner(); };

    stepSlider.setSliderStyle (juce::Slider::LinearBar);
    stepSlider.setRange (1.0, 64.0, 1.0);
    stepSlider.setValue (2.0, juce::dontSendNotification);
    stepSlider.textFromValueFunction = [] (double v) { return "n = " + juce::String (juce::roundToInt (v)); };
    // The text function was set after the value, so the box has to be told to write its text again
    // in the "n = 2" form.
    stepSlider.updateText();
    // The framework's wheel moves a share of the range, one or two frames a notch here; the
    // editor's own wheel handling below gives one frame per notch.
    stepSlider.setScrollWheelEnabled (false);
    stepSlider.setTooltip (tooltipText ("wtEveryN.tooltip"));
    stepSlider.onDragStart = [this] { sliderDragging = true; };
    stepSlider.onValueChange = [this] { onStepChanged(); };
    // A step drag reselects without committing. The whole drag becomes one undo step here, and
    // none at all when no reselection was left pending.
    stepSlider.onDragEnd = [this]
    {
        sliderDragging = false;
        if (commitPending)
        {
            commitPending = false;
            processor.history().commitUndoTransaction ("Select wavetable frames");
        }
    };
    addAndMakeVisible (stepSlider);

    // Sets up one conditioning slider. The value is set before onValueChange exists and without a
    // notification, so building the editor does not recondition any cells. The same value is what
    // a double click returns to.
    const auto conditioning = [this] (juce::Slider& s, double lo, double hi, double value, const char* tip)
    {
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.setRange (lo, hi);
        s.setValue (value, juce::dontSendNotification);
        s.setDoubleClickReturnValue (true, value);
        s.setTooltip (tooltipText (tip));
        s.onDragStart = [this] { sliderDragging = true; };
        s.onValueChange = [this] { onConditioningChanged(); };
        s.onDragEnd = [this]
        {
            sliderDragging = false;
            if (hasSource())
                processor.history().commitUndoTransaction ("Wavetable conditioning");
        };
        addAndMakeVisible (s);
    };
    conditioning (amountSlider, 0.0, 1.0, 1.0, "wtAmount.tooltip");
    // Half of the slider's travel covers 0 to 0.1, which gives small amounts finer control. The
    // skew is worked out from the range, so this has to follow setRange in the helper above.
    amountSlider.setSkewFactorFromMidPoint (0.1);
    conditioning (lowPassSlider, 0.0, 1.0, 0.0, "wtLowpass.tooltip");
    conditioning (skewSlider, 0.0, 45.0, 45.0, "wtSkew.tooltip");

    // Setting the size runs resized(), which lays out the children, so it comes last, after they
    // have been configured and added.
    setSize (559, 763);
}

// An editor destroyed while open is still registered with the owner, which would then call a
// watcher that no longer exists. The owner must therefore outlive the editor.
FrameGridEditor::~FrameGridEditor()
{
    if (isOpen)
        owner.removeMouseListener (&watcher);
}

std::uint32_t FrameGridEditor::now() const
{
    return nowMs ? nowMs() : juce::Time::getMillisecondCounter();
}

void FrameGridEditor::readInfo()
{
    info = wt::stageSourceInfo (processor, stage);
}

// The last frame of the range as a real index. A negative last means the end of the source, and a
// value past the end is cut to it: with 64 frames, -1 and 100 both give 63, while 20 stays 20.
// Without a source the result is -1.
int FrameGridEditor::resolvedLast() const noexcept
{
    if (!hasSource())
        return -1;
    return (last < 0 || last > info.frames - 1) ? info.frames - 1 : last;
}

// Copies the stored pick into the working values and the seen ones together, so the next sync
// finds no difference. seenStep keeps the raw number for that comparison, while step is raised to
// at least 1 for use.
void FrameGridEditor::takeStoredSettings()
{
    seenMode = mode = info.pick.mode;
    seenFirst = first = info.pick.first;
    seenLast = last = info.pick.last;
    seenStep = info.pick.step;
    step = std::max (seenStep, 1);
    seenSeed = seed = info.pick.fifth;
}

//==============================================================================
// Life cycle

void FrameGridEditor::open (int stageToShow)
{
    // The listener is added just on the way from closed to open. Switching an open editor to
    // another stage keeps the existing registration, and asking for the stage already shown merely
    // syncs, which leaves the view, the armed frame and an open question alone.
    if (!isOpen)
        owner.addMouseListener (&watcher, true);
    else if (stageToShow == stage)
    {
        sync();
        return;
    }

    stage = stageToShow;
    bannerAction = 0;
    isOpen = true;
    armedFrame = -1;
    hoverFrame = -1;
    handMode = false;
    message.clear();
    // 0 stands for no image: reelKey turns a computed 0 into 1, so the next paint is bound to
    // rebuild. The signature uses the same convention, which makes the next tick sync.
    reelImageKey = 0;
    signature = 0;
    // The snapshot has to be read first, because the stored settings and the initial view, which
    // spans the whole source, are both taken from it.
    readInfo();
    takeStoredSettings();
    viewStart = 0.0;
    viewSpan = std::max (info.frames, 1);
    sync();
    updateButtons();
    setVisible (true);
    toFront (false);
    repaint();
}

void FrameGridEditor::close()
{
    if (!isOpen)
        return;
    // A drag cut short by closing has already changed the stage, so its undo step is committed now
    // rather than left open.
    if (commitPending)
    {
        commitPending = false;
        processor.history().commitUndoTransaction ("Select wavetable frames");
    }
    owner.removeMouseListener (&watcher);
    isOpen = false;
    dragKind = dragNone;
    pressCell = -1;
    hoverCell = -1;
    setVisible (false);
    // Called last, when the listener is gone and the editor is marked closed and hidden, so the
    // host sees a finished state.
    if (onClosed)
        onClosed();
}

// Polled by the host. A close request is handled first and ends the call. The editor's own edits
// alter the signature too, so the tick after an edit also syncs.
void FrameGridEditor::tick (bool closeRequested)
{
    if (!isOpen)
        return;
    if (closeRequested)
    {
        close();
        return;
    }
    if (message.isNotEmpty() && now() - messageTime > messageLifeMs)
    {
        message.clear();
        repaint (8, 226, innerWidth(), 44);
    }
    const auto current = changeSignature();
    if (current != signature)
    {
        signature = current;
        ++syncCount;
        sync();
        repaint();
    }
}

// Condenses what the editor shows of a stage into one number: the source, the cell map, the
// conditioning values, the pick and the revision of the frames. tick compares it with the last one
// instead of keeping copies. A field newly shown in the editor needs to be mixed in here, or
// outside changes to it go unnoticed.
std::uint64_t FrameGridEditor::changeSignature()
{
    if (stage < 0 || stage >= stageCount)
        return 0;
    auto& kept = processor.frames().stageSource (stage);
    std::uint64_t hash = mix (0x51A7E5ull, kept.hasSource() ? kept.source->fingerprint() : 0);
    for (const auto& entry : kept.frameMap)
        hash = mix (mix (hash, (std::uint64_t) (std::uint32_t) entry.frame), entry.flag ? 1u : 0u);
    hash = mix (mix (mix (hash, bitsOf (kept.am)), bitsOf (kept.lp)), bitsOf (kept.sk));
    hash = mix (mix (mix (hash, (std::uint32_t) kept.pick.mode), (std::uint32_t) kept.pick.first),
                (std::uint32_t) kept.pick.last);
    hash = mix (mix (hash, (std::uint32_t) kept.pick.step), kept.pick.fifth);
    hash = mix (hash, kept.notKept ? 1u : 0u);
    // The revision makes the editor repaint its previews when the frames get a new one while the
    // map and settings stay the same.
    hash = mix (hash, (std::uint32_t) processor.stageArea().stage (stage).layers[0].framesRevision);
    // 0 is kept for "no signature yet", the value open() sets.
    return hash == 0 ? 1 : hash;
}

void FrameGridEditor::sync()
{
    // Taken before readInfo overwrites the snapshot. A different fingerprint means another source,
    // for which the old zoom, the armed frame and the reel image have no meaning.
    const auto oldFingerprint = info.fingerprint;
    readInfo();
    if (info.fingerprint != oldFingerprint)
    {
        viewStart = 0.0;
        viewSpan = std::max (info.frames, 1);
        armedFrame = -1;
        reelImageKey = 0;
    }
    const auto& pick = info.pick;
    if (pick.mode != seenMode || pick.first != seenFirst || pick.last != seenLast || pick.step != seenStep ||
        pick.fifth != seenSeed)
    {
        seenMode = pick.mode;
        seenFirst = pick.first;
        seenLast = pick.last;
        seenStep = pick.step;
        seenSeed = pick.fifth;
        // A stored pick that differs from the seen one came from a change the working values have
        // not followed, so they are replaced. During a drag the user's values win, though the seen
        // copies are still brought up to date.
        if (dragKind == dragNone && !sliderDragging)
        {
            mode = seenMode;
            first = seenFirst;
            last = seenLast;
            step = std::max (seenStep, 1);
            seed = seenSeed;
        }
    }
    const bool source = hasSource();
    for (int i : { evenButton, everyButton, randomButton, rerollButton, handButton })
        buttons[(size_t) i].setEnabled (source);
    for (auto* s : { &stepSlider, &amountSlider, &lowPassSlider, &skewSlider })
        s->setEnabled (source);
    if (!sliderDragging)
    {
        // A negative amount is the stored form of FIT and is shown at the slider's right end. The
        // values are set without notification, because onValueChange would write them straight
        // back to the stage and recondition the cells.
        amountSlider.setValue (info.am < 0.0f ? 1.0 : (double) info.am, juce::dontSendNotification);
        lowPassSlider.setValue (info.lp, juce::dontSendNotification);
        skewSlider.setValue (info.sk, juce::dontSendNotification);
        stepSlider.setValue (step, juce::dontSendNotification);
    }
    clampView();
}

// Run after an edit to reload the snapshot. It leaves the signature and the working selection
// alone; the next tick sees the difference and does the full sync.
void FrameGridEditor::refresh()
{
    readInfo();
    if (onChanged)
        onChanged();
    repaint();
}

void FrameGridEditor::showMessage (const juce::String& text)
{
    message = text;
    messageTime = now();
    repaint();
}

// Shows either the question's two buttons or the mode controls. bannerAction is 0 for no question,
// 1 for placing one frame on a protected cell and 2 for repeating a reselection over the protected
// cells.
void FrameGridEditor::updateButtons()
{
    const bool asking = bannerAction != 0;
    buttons[replaceButton].setVisible (asking);
    buttons[keepButton].setVisible (asking);
    for (int i : { evenButton, everyButton, randomButton, rerollButton, handButton })
        buttons[(size_t) i].setVisible (!asking);
    stepSlider.setVisible (!asking);
}

//==============================================================================
// Operations

void FrameGridEditor::chooseMode (int newMode)
{
    // Hand mode has to go first, because reselect would otherwise store the range and leave the
    // cells as they are.
    handMode = false;
    mode = newMode;
    reselect (true, false);
}

void FrameGridEditor::askAboutProtected (int count)
{
    // Asked after the reselection has been done and committed with the protected cells left out. A
    // count of 3 reads "3 pinned or edited cells were kept. Replace them too?".
    bannerAction = 2;
    buttons[replaceButton].setButtonText ("REPLACE");
    updateButtons();
    const bool one = count == 1;
    showMessage (juce::String (count) + " pinned or edited cell" + (one ? " was" : "s were") + " kept. Replace " +
                 (one ? "it" : "them") + " too?");
}

// Fills the cells from the working selection. With commit false, as in a drag, the change is
// applied at once and commitPending is left set, so that the release, or close(), makes the undo
// step. With replaceProtected true, the answer to the question, pinned and edited cells are not
// spared.
void FrameGridEditor::reselect (bool commit, bool replaceProtected)
{
    if (!hasSource())
        return;
    if (handMode)
    {
        const int from = std::clamp (first, 0, info.frames - 1);
        const int to = std::clamp (resolvedLast(), -1, info.frames - 1);
        wt::setFrameRange (processor, stage, from, to, commit);
        commitPending = !commit;
        refresh();
        return;
    }

    wt::FrameSelection request;
    request.mode = mode;
    request.from = std::max (first, 0);
    request.start = request.from;
    request.to = resolvedLast();
    request.step = std::max (step, 1);
    request.seed = seed;
    request.maxCount = cells;
    wt::CellReport report;
    const auto result = wt::reselectFrames (processor, stage, request, replaceProtected, report, commit);
    // A result other than cellDone leaves commitPending and the snapshot as they were.
    if (result == wt::cellMorphRunning)
    {
        showMessage (morphRunningText);
        return;
    }
    if (result != wt::cellDone)
        return;
    commitPending = !commit;
    // Asks just after a committed run. A range drag reselects many times uncommitted and asks once
    // in mouseUp, and a run that already replaces protected cells has nothing to ask.
    if (commit && !replaceProtected && !report.skipped.empty())
        askAboutProtected ((int) report.skipped.size());
    refresh();
}

// Puts one source frame into one cell as its own undo step. Requests it can't carry out still
// refresh, which repaints the grid after a drag. On a protected cell it stores the cell and frame
// and returns; carryOutBanner calls it again with force set.
void FrameGridEditor::placeFrame (int cell, int frame, bool force)
{
    if (stage < 0 || stage >= stageCount)
    {
        refresh();
        return;
    }
    // Tested before the protected state, so that no question is asked while a morph would stand in
    // the way of the answer.
    if (processor.morph().bookkeeping().gestureActive)
    {
        showMessage (morphRunningText);
        refresh();
        return;
    }
    if (!hasSource() || cell < 0 || cell >= cells || frame < 0 || frame >= info.frames)
    {
        refresh();
        return;
    }
    if (!force && isProtectedState (info.cells[(size_t) cell].state))
    {
        bannerAction = 1;
        bannerCell = cell;
        bannerFrame = frame;
        buttons[replaceButton].setButtonText ("REPLACE EDIT");
        updateButtons();
        showMessage ("Cell " + juce::String (cell + 1) + " is pinned or edited. Replace it with frame " +
                     juce::String (frame + 1) + "?");
        return;
    }
    wt::selectSourceFrame (processor, stage, cell, frame, true);
    refresh();
}

void FrameGridEditor::carryOutBanner()
{
    // The question is taken down before the work starts, so onChanged, which runs inside it, finds
    // none open. placeFrame checks the remembered cell and frame against the current snapshot
    // again.
    const int action = bannerAction;
    bannerAction = 0;
    if (action == 1)
        placeFrame (bannerCell, bannerFrame, true);
    else if (action == 2)
        reselect (true, true);
    updateButtons();
    repaint();
}

// The cells stay as they are: the refused replacement was not started, or the reselection had
// already left the protected cells out.
void FrameGridEditor::dropBanner()
{
    bannerAction = 0;
    updateButtons();
    repaint();
}

void FrameGridEditor::applyConditioning (bool commit)
{
    if (!hasSource())
        return;
    // The top of the slider is stored as -1, the form shown as FIT: 0.9995 gives -1, while 0.5 is
    // passed on as 0.5.
    const auto amount = amountSlider.getValue() >= 0.999 ? -1.0f : (float) amountSlider.getValue();
    wt::CellReport report;
    const auto result = wt::reconditionCells (processor, stage, amount, (float) lowPassSlider.getValue(),
                                              (float) skewSlider.getValue(), report);
    // The cells have been reconditioned in either case; commit just decides about the undo step.
    // During a drag this is skipped and onDragEnd commits once. Changes outside a drag use the
    // stage's coalescing key.
    if (result == wt::cellDone && commit)
        processor.history().commitUndoTransactionCoalesced ("Wavetable conditioning", conditioningKey | stage);
    refresh();
}

void FrameGridEditor::onConditioningChanged()
{
    applyConditioning (!sliderDragging);
    repaint (8, stripTop, innerWidth(), 44);
}

// The step is remembered in other modes too, so EVERY starts from it when it is chosen later. The
// cells are reselected at once just when EVERY is the active mode.
void FrameGridEditor::onStepChanged()
{
    step = std::max (juce::roundToInt (stepSlider.getValue()), 1);
    if (handMode || mode != 1)
        return;
    reselect (false, false);
    // Outside a drag, for instance on a wheel notch, there is no release to wait for. The change
    // is committed here, and the pending flag is cleared so that close() does not commit it a
    // second time.
    if (!sliderDragging)
    {
        commitPending = false;
        processor.history().commitUndoTransactionCoalesced ("Select wavetable frames", stepKey | stage);
    }
}

void FrameGridEditor::showCellMenu (int cell)
{
    if (cell < 0 || cell >= cells)
        return;
    const auto& entry = info.cells[(size_t) cell];
    const bool pinned = entry.state == wt::cellPinned;
    const bool pinnable = hasSource() && entry.frame >= 0 && entry.state != wt::cellEmpty;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, pinned ? "Unpin" : "Pin (keep through re-selects)", pinnable);
    menu.addItem (2,
                  "Revert to source frame " + (entry.frame >= 0 ? juce::String (entry.frame + 1) : juce::String ("-")),
                  pinnable && entry.state != wt::cellFromSource);

    // The menu answers later, when the editor may have been destroyed, so the callback tests this
    // pointer first. It also carries the cell number and the pinned state by value rather than the
    // reference into info. A result of 0 means that the menu was dismissed.
    juce::Component::SafePointer<FrameGridEditor> safe (this);
    const auto area = localAreaToGlobal (juce::Rectangle<int> (mousePos.x, mousePos.y, 1, 1));
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (area),
                        [safe, cell, pinned] (int result)
                        {
                            if (safe == nullptr || result == 0)
                                return;
                            auto& self = *safe;
                            if (result == 1)
                                wt::pinCell (self.processor, self.stage, cell, !pinned);
                            else if (result == 2)
                                wt::revertCell (self.processor, self.stage, cell);
                            self.refresh();
                        });
}

//==============================================================================
// Geometry

void FrameGridEditor::resized()
{
    const int w = getWidth();
    const int inner = innerWidth();
    const int closeWidth = std::clamp (inner, 0, 28);
    buttons[closeButton].setBounds (w - 36, 6, closeWidth, 24);
    buttons[importButton].setBounds (w - 36 - 6 - 64, 6, 64, 24);

    int x = 8;
    // Places the row from left to right and shrinks a control, down to nothing, rather than let it
    // pass the right margin. At the width of 559 EVEN starts at 8, EVERY at 70, the step slider at
    // 134, RANDOM at 190, REROLL at 262 and HAND at 332.
    const auto place = [&] (juce::Component& c, int width, int gap)
    {
        const int fitted = std::clamp (w - 8 - x, 0, width);
        c.setBounds (x, 234, fitted, 28);
        x += fitted + gap;
    };
    place (buttons[evenButton], 58, 4);
    place (buttons[everyButton], 62, 2);
    place (stepSlider, 52, 4);
    place (buttons[randomButton], 70, 2);
    place (buttons[rerollButton], 66, 4);
    place (buttons[handButton], 58, 0);
    // These two are placed from the right edge. At a width of 559 REPLACE begins at 379, inside
    // HAND's 332 to 390, which is why updateButtons shows one group or the other.
    buttons[keepButton].setBounds (w - 8 - 64, 234, 64, 28);
    buttons[replaceButton].setBounds (w - 8 - 64 - 4 - 104, 234, 104, 28);

    const int column = inner / 3;
    juce::Slider* sliders[] = { &amountSlider, &lowPassSlider, &skewSlider };
    for (int c = 0; c < 3; ++c)
        sliders[c]->setBounds (8 + c * column + 6, 726, std::max (column - 12, 0), 22);

    clampView();
    reelImageKey = 0;
}

void FrameGridEditor::clampView()
{
    if (!hasSource())
    {
        viewSpan = 1.0;
        viewStart = 0.0;
        return;
    }
    const double frames = info.frames;
    // Zooming in stops where a frame is 64 pixels wide, and a view holds at least one frame but no
    // more than the source has. An inner width of 640 gives a smallest span of 10 frames, or 4
    // when the source has just 4. The span is settled before the start, whose upper limit depends
    // on it.
    const double smallest = std::min (std::max (innerWidth() / 64.0, 1.0), frames);
    viewSpan = std::clamp (viewSpan, smallest, frames);
    viewStart = std::clamp (viewStart, 0.0, frames - viewSpan);
}

// Turns an x position into the source frame drawn there, or -1 outside the reel. Half a pixel is
// added to measure from the pixel's centre, as buildReelImage does. With an inner width of 100, a
// span of 50 and a start of 10, x = 28 gives 20.5 / 100 * 50 + 10 = 20.25, so frame 20.
int FrameGridEditor::frameAt (int x) const
{
    if (!hasSource() || x <= 8 || x >= getWidth() - 8)
        return -1;
    const auto f = (int) std::floor ((x - 8 + 0.5) / innerWidth() * viewSpan + viewStart);
    return std::clamp (f, 0, info.frames - 1);
}

// The left edge of a frame in pixels; frame + 0.5 gives its centre and frame + 1 its right edge.
// The result may lie outside the reel, so callers clamp or test it.
float FrameGridEditor::frameX (double frame) const
{
    return (float) ((frame - viewStart) / viewSpan * innerWidth() + 8.0);
}

juce::Rectangle<int> FrameGridEditor::cellBounds (int cell) const
{
    // Cells run in rows of four: cell 6 is in column 2 of row 1, with its top at 270 + 110 = 380.
    const int d = cellPitch();
    return { gridLeft() + d * (cell % 4), gridTop + cellHeight * (cell / 4), d, cellHeight };
}

int FrameGridEditor::cellAt (juce::Point<int> point) const
{
    for (int cell = 0; cell < cells; ++cell)
        if (cellBounds (cell).contains (point))
            return cell;
    return -1;
}

bool FrameGridEditor::inReelBand (juce::Point<int> p) const
{
    // Wider than the reel image, which covers y 54 to 213: the band also takes in the range
    // handles above it, from 38, and the zoom bar below it, from 216.
    return p.x >= 8 && p.x < getWidth() - 8 && p.y >= 38 && p.y < 224;
}

void FrameGridEditor::centreOn (int frame)
{
    // Near either end of the source clampView moves the view back inside, so the frame is then
    // visible but not central.
    viewStart = frame + 0.5 - viewSpan / 2.0;
    clampView();
    reelImageKey = 0;
}

int FrameGridEditor::protectedCount() const
{
    // Counts in the snapshot, so after a change readInfo has to run first.
    return (int) std::count_if (info.cells.begin(), info.cells.end(),
                                [] (const auto& c) { return isProtectedState (c.state); });
}

//==============================================================================
// Gestures

void FrameGridEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int frame = (p.x > 7 && p.x < getWidth() - 8 && p.y > 53 && p.y < 214) ? frameAt (p.x) : -1;
    if (frame != hoverFrame)
    {
        hoverFrame = frame;
        mousePos = p;
        repaint (8, 38, innerWidth(), 176);
    }
}

void FrameGridEditor::mouseExit (const juce::MouseEvent&)
{
    hoverFrame = -1;
    repaint (8, 38, innerWidth(), 176);
}

void FrameGridEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A notch over the step slider lands on its value box, which covers it and hands the notch to
    // the slider only as its mouse listener: the notch comes up from the box, not the slider.
    if (e.originalComponent == &stepSlider || stepSlider.isParentOf (e.originalComponent))
    {
        // Takes the stronger wheel axis and uses its sign alone, so a notch is one frame whatever
        // its size. The synchronous notification runs onStepChanged before this returns.
        const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
        if (delta != 0.0f && stepSlider.isEnabled())
            stepSlider.setValue (stepSlider.getValue() + (delta > 0.0f ? 1.0 : -1.0), juce::sendNotificationSync);
        return;
    }
    const auto p = e.getPosition();
    if (!inReelBand (p) || !hasSource())
        return;
    clampView();
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        viewStart -= wheel.deltaX * viewSpan;
    else if (wheel.deltaY != 0.0f)
    {
        // Zooms around the pointer by keeping the frame under it in place. With an inner width of
        // 100, a start of 0 and a span of 40, x = 58 gives the anchor 20 and the ratio 0.5.
        // Zooming in makes the span 32 and the start 20 - 16 = 4, so frame 20 is still halfway
        // across.
        const double anchor = (p.x - 8.0) / innerWidth() * viewSpan + viewStart;
        const double ratio = (p.x - 8.0) / innerWidth();
        viewSpan *= wheel.deltaY > 0.0f ? 0.8 : 1.25;
        // The span has to be limited before the start is worked out from it; otherwise the view
        // would creep sideways at the zoom limits.
        clampView();
        viewStart = anchor - ratio * viewSpan;
    }
    clampView();
    reelImageKey = 0;
    repaint();
}

void FrameGridEditor::mouseDown (const juce::MouseEvent& e)
{
    pressPos = mousePos = e.getPosition();
    // Presses outside the reel, right clicks and presses without a source go to the grid. The
    // modifier keys are noted now, because finishCellPress decides at the release what the press
    // meant.
    if (!inReelBand (pressPos) || !hasSource() || e.mods.isRightButtonDown())
    {
        const int cell = cellAt (pressPos);
        if (cell < 0)
            return;
        if (e.mods.isRightButtonDown())
        {
            showCellMenu (cell);
            return;
        }
        pressCell = cell;
        hoverCell = -1;
        cellDragging = false;
        cmdAtPress = e.mods.isCommandDown();
        shiftAtPress = e.mods.isShiftDown();
        return;
    }

    // The zoom bar reacts to the press itself: handing the event to mouseDrag centres the view on
    // the pointer straight away.
    if (pressPos.y >= 216)
    {
        dragKind = dragZoomBar;
        mouseDrag (e);
        return;
    }
    // The end handle stands on the right edge of the last frame, hence the + 1. It is tested
    // before the start handle, so it wins where both are within 5 pixels of the pointer.
    const int endX = juce::roundToInt (frameX (resolvedLast() + 1));
    const int startX = juce::roundToInt (frameX (first));
    if (std::abs (pressPos.x - endX) <= 5)
    {
        dragKind = dragEndHandle;
        return;
    }
    if (std::abs (pressPos.x - startX) <= 5)
    {
        dragKind = dragStartHandle;
        return;
    }
    const int frame = frameAt (pressPos.x);
    if (frame < 0)
        return;
    if (e.mods.isShiftDown())
    {
        // A shift click moves the nearer end of the range to the clicked frame. With the range 10
        // to 20, a click on 17 gives 10 to 17; a click on 15 is equally far from both ends and
        // moves the start, giving 15 to 20.
        int lo = std::max (first, 0);
        int hi = resolvedLast();
        if (std::abs (frame - hi) < std::abs (frame - lo))
            hi = frame;
        else
            lo = frame;
        if (hi < lo)
            std::swap (lo, hi);
        first = lo;
        last = hi;
        reselect (true, false);
        repaint();
        return;
    }
    // What the press means is still open: mouseDrag turns it into a range or a frame being
    // carried, and a release without real movement arms the frame.
    dragKind = dragFramePress;
    pressFrame = frame;
}

void FrameGridEditor::mouseDrag (const juce::MouseEvent& e)
{
    mousePos = e.getPosition();
    const auto moved = mousePos - pressPos;
    if (dragKind == dragNone)
    {
        if (pressCell < 0)
            return;
        // Smaller movements still count as a click, so a slightly unsteady press does not swap
        // cells.
        if (juce::roundToInt (mousePos.getDistanceFrom (pressPos)) >= 5)
            cellDragging = true;
        if (cellDragging)
            hoverCell = cellAt (mousePos);
        repaint (gridLeft() - 30, 240, 4 * cellPitch() + 60, 500);
        return;
    }
    if (dragKind == dragFramePress)
    {
        if (std::abs (moved.x) <= 4 && std::abs (moved.y) <= 5)
            return;
        // A mostly vertical movement carries the frame down to a cell, and a sideways one draws a
        // range: (3, 8) carries, (8, 3) selects. The event is then handled again under its new
        // kind, so the movement that decided it also takes effect.
        dragKind = std::abs (moved.y) > std::abs (moved.x) ? dragFrameToCell : dragRange;
        mouseDrag (e);
        return;
    }
    if (dragKind == dragFrameToCell)
        hoverCell = cellAt (mousePos);
    else if (dragKind == dragZoomBar)
    {
        // The bar's length stands for the whole source, whatever the zoom, and the pointer marks
        // the middle of the view.
        viewStart = (mousePos.x - 8.0) / innerWidth() * info.frames - viewSpan / 2.0;
        clampView();
        reelImageKey = 0;
    }
    else
    {
        const int f = frameAt (std::clamp (mousePos.x, 8, getWidth() - 9));
        int newFirst = first, newLast = last;
        if (dragKind == dragRange)
        {
            newFirst = std::min (f, pressFrame);
            newLast = std::max (f, pressFrame);
        }
        else if (dragKind == dragStartHandle)
            newFirst = std::min (f, resolvedLast());
        else
            newLast = std::max (f, first);
        // Reselects when the range has really changed, not on each movement over the same frame.
        // The handles can't cross, since the start is held at or before the last frame and the end
        // at or after the first.
        if (f >= 0 && (newFirst != first || newLast != last))
        {
            first = newFirst;
            last = newLast;
            reselect (false, false);
        }
    }
    repaint();
}

void FrameGridEditor::mouseUp (const juce::MouseEvent& e)
{
    mousePos = e.getPosition();
    const int kind = dragKind;
    // Cleared before the work below, so that a sync started from onChanged takes over the stored
    // settings again.
    dragKind = dragNone;
    switch (kind)
    {
    case dragFramePress:
        // A second click on the armed frame disarms it. While a frame is armed, plain clicks on
        // cells place it there.
        armedFrame = armedFrame == pressFrame ? -1 : pressFrame;
        break;
    case dragRange:
    case dragStartHandle:
    case dragEndHandle:
        if (commitPending)
        {
            commitPending = false;
            processor.history().commitUndoTransaction ("Select wavetable frames");
            // The uncommitted reselections left protected cells alone, so the question is asked
            // now for the whole drag. The snapshot is read first because protectedCount works on
            // it. Hand mode has no such question, as its range changes refill nothing.
            readInfo();
            const int count = protectedCount();
            if (count > 0 && !handMode)
                askAboutProtected (count);
        }
        break;
    case dragFrameToCell:
    {
        const int cell = hoverCell;
        hoverCell = -1;
        if (cell >= 0)
        {
            // The dropped frame also becomes the armed one, so further clicks can place it in more
            // cells. A protected target still leads to the question.
            armedFrame = pressFrame;
            placeFrame (cell, pressFrame, false);
        }
        break;
    }
    case dragZoomBar:
        break;
    default:
        finishCellPress (e);
        return;
    }
    repaint();
}

// Resolves a press that began on a cell. A drag swaps two cells, or copies with the command key; a
// command click deletes; a plain click places the armed frame or, with none armed, arms the frame
// the cell came from. The press state is copied and reset first, so the painting and callbacks
// that follow no longer see a drag.
void FrameGridEditor::finishCellPress (const juce::MouseEvent& e)
{
    const int cell = pressCell;
    const int target = hoverCell;
    const bool dragged = cellDragging;
    pressCell = -1;
    hoverCell = -1;
    cellDragging = false;
    if (cell < 0)
        return;
    if (dragged)
    {
        if (target >= 0 && target != cell)
        {
            const bool copy = cmdAtPress || e.mods.isCommandDown();
            const auto result =
                copy ? wt::copyCell (processor, stage, cell, target) : wt::swapCells (processor, stage, cell, target);
            if (result == wt::cellMorphRunning)
                showMessage (morphRunningText);
        }
        refresh();
        return;
    }
    if (cmdAtPress)
    {
        wt::deleteCell (processor, stage, cell);
        refresh();
        return;
    }
    // Shift is left to the double click that clears the source cells; without this return its
    // first click would already place or arm a frame.
    if (shiftAtPress)
        return;
    if (armedFrame >= 0 && hasSource())
        placeFrame (cell, armedFrame, false);
    else if (const int frame = info.cells[(size_t) cell].frame; frame >= 0 && hasSource())
    {
        armedFrame = frame;
        const double centre = frameX (frame + 0.5);
        // Scrolls the reel just when the centre of the newly armed frame is out of view.
        if (!(centre >= 8.0f && centre < getWidth() - 8.0f))
            centreOn (frame);
    }
    repaint();
}

void FrameGridEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool onGrid = p.x >= gridLeft() && p.x < gridLeft() + 4 * cellPitch() && p.y >= gridTop && p.y < stripTop;
    if (!e.mods.isShiftDown() || !onGrid || !hasSource())
        return;
    int count = 0;
    if (wt::clearSourceCells (processor, stage, count) == wt::cellDone)
        showMessage (juce::String (count) + " cell" + (count == 1 ? "" : "s") + " cleared.");
    refresh();
}

juce::String FrameGridEditor::getTooltip()
{
    const auto p = getMouseXYRelative();
    if (p.x >= 8 && p.x < getWidth() - 8 && p.y >= 38 && p.y < 224)
        return tooltipText ("wtReel.tooltip");
    if (cellAt (p) >= 0)
        return tooltipText ("wtCell.tooltip");
    return {};
}

// Hears presses on the owner and its nested children while the editor is open, and closes it for
// those that fall outside. The editor's own children are excluded by the parent test.
void FrameGridEditor::OutsideWatcher::mouseDown (const juce::MouseEvent& e)
{
    if (!editor.isOpen)
        return;
    auto* component = e.eventComponent;
    if (component == &editor || editor.isParentOf (component))
        return;
    // The event position is relative to the pressed component, so it is converted to the parent's
    // coordinates, the ones getBounds uses. This keeps the editor open for a press on a component
    // lying over it that is not its child.
    if (auto* parent = editor.getParentComponent())
        if (editor.getBounds().contains (parent->getLocalPoint (component, e.getPosition())))
            return;
    if (editor.keepOpenFor && editor.keepOpenFor (component))
        return;
    editor.close();
}

//==============================================================================
// Painting

std::uint64_t FrameGridEditor::reelKey() const
{
    // Identifies what the reel image depends on. The view is measured in 1/4096 of a frame, so
    // smaller shifts reuse the image. The height is a constant and needs no place in the key.
    auto key = mix (0xF7A3Eull, (std::uint64_t) (std::int64_t) (viewSpan * 4096.0));
    key = mix (key, (std::uint64_t) (std::int64_t) (viewStart * 4096.0));
    key = mix (key, (std::uint64_t) innerWidth());
    key = mix (key, info.fingerprint);
    return key == 0 ? 1 : key;
}

// Renders the visible part of the source, one column per pixel and one sample per row, and keeps
// the image until the key changes. paintReel calls it after checking for a source, which the clamp
// to info.frames - 1 needs.
void FrameGridEditor::buildReelImage()
{
    const int width = innerWidth();
    const auto key = reelKey();
    if (width <= 0 || (reelImage.isValid() && key == reelImageKey))
        return;
    reelImageKey = key;
    ++reelBuilds;
    reelImage = juce::Image (juce::Image::ARGB, width, reelHeight, true);
    const auto panel = colours::panel;
    const auto positive = colours::accent;
    const auto negative = colours::input;
    juce::Image::BitmapData pixels (reelImage, juce::Image::BitmapData::writeOnly);
    std::vector<float> samples;
    int fetched = -1;
    for (int c = 0; c < width; ++c)
    {
        const int frame = std::clamp ((int) std::floor ((c + 0.5) / width * viewSpan + viewStart), 0, info.frames - 1);
        // Neighbouring columns often show the same frame, so its samples are fetched once per run
        // of columns. A failed fetch leaves samples empty, and those columns get the plain panel
        // colour.
        if (frame != fetched)
        {
            fetched = frame;
            if (!wt::sourceFrameSamples (processor, stage, frame, samples))
                samples.clear();
        }
        const int n = (int) samples.size();
        for (int r = 0; r < reelHeight; ++r)
        {
            float v = 0.0f;
            // Picks the sample at the row's centre, with the frame's start at the top. For 320
            // samples row 0 takes index 1 and row 159 takes index 319.
            if (n > 0)
                v = std::clamp (samples[(size_t) std::clamp ((int) std::floor ((r + 0.5) / reelHeight * n), 0, n - 1)],
                                -1.0f, 1.0f);
            const auto towards = v >= 0.0f ? positive : negative;
            // The sign chooses the colour and the size its strength. The power of 0.7 lifts quiet
            // samples: 0.1 is blended at about 0.2, while 1 stays 1.
            pixels.setPixelColour (c, r, panel.interpolatedWith (towards, std::pow (std::abs (v), 0.7f)));
        }
    }
}

void FrameGridEditor::paint (juce::Graphics& g)
{
    if (!isOpen)
        return;
    const TunePaintScope scope (*this);
    const int w = getWidth();
    const float wf = (float) w;
    const float inner = (float) innerWidth();

    g.fillAll (colours::panel);
    g.setColour (colours::accent.withAlpha ((std::uint8_t) 0x59));
    g.drawRect (getLocalBounds(), 1);

    const auto titleArea = juce::Rectangle<float> (10, 0, (float) std::min (std::max (w - 130, 0), 92), 36);
    g.setColour (colours::text);
    drawTuned (g, "wtEditor.title", titleArea, "WAVETABLE", 14.0f, juce::Font::bold, juce::Justification::centredLeft);

    juce::String file;
    if (info.present)
        file = (info.name.isNotEmpty() ? info.name + "   " : juce::String()) + juce::String (info.frames) + " x " +
               juce::String (info.frameSize);
    else
        file = info.notKept ? "source not kept: session limit" : "no source";
    g.setColour (colours::textDim);
    drawTuned (g, "wtEditor.file",
               { titleArea.getWidth() + 10.0f, 0.0f,
                 std::max ((float) std::max (w - 130, 0) - titleArea.getWidth(), 0.0f), 36.0f },
               file, 11.0f, juce::Font::plain, juce::Justification::centredLeft);

    paintReel (g);

    if (bannerAction != 0)
    {
        g.setColour (colours::output);
        drawTuned (g, "wtEditor.banner", { 8.0f, 226.0f, std::max (wf - 196.0f, 0.0f), 44.0f }, message, 11.0f,
                   juce::Font::plain, juce::Justification::centredLeft);
    }
    else
    {
        const auto& hand = buttons[handButton];
        if (hasSource())
        {
            // Hand mode comes before the stored mode, and a mode without a button of its own falls
            // back to EVEN.
            const auto& active = handMode    ? hand
                                 : mode == 1 ? buttons[everyButton]
                                 : mode == 3 ? buttons[randomButton]
                                             : buttons[evenButton];
            g.setColour (colours::accent);
            g.fillRect ((float) active.getX(), 264.0f, (float) active.getWidth(), 2.0f);
        }
        const float left = (float) hand.getRight() + 8.0f;
        const juce::Rectangle<float> readout (left, 226.0f, std::max (wf - 8.0f - left, 0.0f), 44.0f);
        juce::String text;
        if (message.isNotEmpty())
        {
            g.setColour (colours::output);
            text = message;
        }
        else if (hasSource())
        {
            g.setColour (colours::textDim);
            // Frames count from 0 inside and from 1 on screen: first 0 and last 63 read "FRAMES
            // 1-64".
            text = "FRAMES " + juce::String (first + 1) + "-" + juce::String (resolvedLast() + 1);
            if (mode == 3 && !handMode)
                text << "  SEED " << juce::String (seed);
        }
        if (text.isNotEmpty())
            drawTuned (g, "wtEditor.readout", readout, text, 11.0f, juce::Font::plain,
                       juce::Justification::centredRight);
    }

    paintCells (g);
    paintConditioning (g);

    // The label that follows the pointer is painted last, to lie over the cells. It shows the
    // frame's number, or the cell's with a "+" when the press was made with the command key, so a
    // copy of cell index 3 reads "+4".
    const bool frameDrag = dragKind == dragFrameToCell && pressFrame >= 0;
    if (frameDrag || cellDragging)
    {
        const juce::Rectangle<float> pill ((float) mousePos.x - 17.0f, (float) mousePos.y - 11.0f, 34.0f, 22.0f);
        g.setColour ((frameDrag ? colours::accent : colours::text).withAlpha ((std::uint8_t) 0xD9));
        g.fillRoundedRectangle (pill, 3.0f);
        g.setColour (juce::Colours::black);
        const auto label =
            frameDrag ? juce::String (pressFrame + 1) : (cmdAtPress ? "+" : "") + juce::String (pressCell + 1);
        drawTuned (g, "wtEditor.drag", pill, label, 10.0f, juce::Font::bold, juce::Justification::centred);
    }
    juce::ignoreUnused (inner);
}

void FrameGridEditor::paintReel (juce::Graphics& g)
{
    const int w = getWidth();
    const float inner = (float) innerWidth();
    const juce::Rectangle<float> reel (8.0f, (float) reelTop, inner, (float) reelHeight);
    g.setColour (juce::Colours::black.withAlpha ((std::uint8_t) 0x59));
    g.fillRect (reel);
    if (!hasSource())
    {
        g.setColour (colours::textDim);
        drawTuned (g, "wtEditor.empty", reel,
                   info.notKept ? "The frames landed, but the source was not kept (session limit)."
                                : "Drop a .wav anywhere on QUORVANEL, or press LOAD.",
                   12.0f, juce::Font::plain, juce::Justification::centred);
        return;
    }

    buildReelImage();
    if (reelImage.isValid())
        g.drawImageAt (reelImage, 8, reelTop);

    const float right = (float) (w - 8);
    // Both ends are held inside the reel, so a range that starts left of the view gives shading of
    // zero width rather than a rectangle outside it.
    const float startX = std::clamp (frameX (first), 8.0f, right);
    const float endX = std::clamp (frameX (resolvedLast() + 1), 8.0f, right);
    g.setColour (juce::Colours::black.withAlpha ((std::uint8_t) 0x8C));
    g.fillRect (8.0f, (float) reelTop, startX - 8.0f, (float) reelHeight);
    g.fillRect (endX, (float) reelTop, right - endX, (float) reelHeight);
    g.setColour (colours::accent);
    for (const float x : { startX, endX })
    {
        g.fillRect (x - 1.0f, 38.0f, 2.0f, 176.0f);
        juce::Path triangle;
        triangle.addTriangle (x - 5.0f, 38.0f, x + 5.0f, 38.0f, x, 45.0f);
        g.fillPath (triangle);
    }

    std::vector<std::pair<int, int>> markers; // (source frame, cell)
    for (int cell = 0; cell < cells; ++cell)
        if (info.cells[(size_t) cell].frame >= 0 && info.cells[(size_t) cell].state != wt::cellEmpty)
            markers.emplace_back (info.cells[(size_t) cell].frame, cell);
    // Ordering by source frame makes the tick positions rise from left to right, which
    // reelLabelPositions depends on. Cells with the same frame follow in cell order.
    std::sort (markers.begin(), markers.end());
    std::vector<float> ticks;
    std::vector<int> ticked;
    for (const auto& [frame, cell] : markers)
    {
        const float x = frameX (frame + 0.5);
        if (!(x >= 8.0f && x < right))
            continue;
        ticks.push_back (x);
        ticked.push_back (cell);
    }
    const auto labelXs = reelLabelPositions (ticks, startX, endX);
    g.setColour (colours::text.withAlpha ((std::uint8_t) 0xCC));
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        g.fillRect (ticks[i] - 0.5f, (float) reelTop, 1.0f, 6.0f);
        const float labelX = labelXs[i];
        const int cell = ticked[i];
        // A label without room is left out, but its tick has already been drawn.
        if (labelX < 0.0f)
            continue;
        drawTuned (g, "wtEditor.reelCellNo", { labelX - 8.0f, 41.0f, 16.0f, 13.0f }, juce::String (cell + 1), 9.0f,
                   juce::Font::plain, juce::Justification::centred);
    }

    if (armedFrame >= 0)
    {
        const float centre = frameX (armedFrame + 0.5);
        if (centre >= 8.0f && centre < right)
        {
            const float left = frameX (armedFrame);
            const float width = std::max (frameX (armedFrame + 1) - left, 2.0f);
            g.setColour (colours::activePalette.accent2);
            g.drawRect (juce::Rectangle<float> (left - 1.0f, (float) reelTop, width + 2.0f, (float) reelHeight), 1.5f);
        }
    }

    const double frames = info.frames;
    if (viewSpan < frames)
    {
        g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x40));
        g.fillRoundedRectangle (8.0f, 216.0f, inner, 8.0f, 3.0f);
        g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xCC));
        // Shows the view's share of the source. With 200 frames, an inner width of 400, a start of
        // 50 and a span of 100, the thumb begins at 108 and is 200 wide. It keeps at least 6
        // pixels so that it stays visible.
        g.fillRoundedRectangle ((float) (viewStart / frames * inner + 8.0), 216.0f,
                                std::max ((float) (viewSpan / frames * inner), 6.0f), 8.0f, 3.0f);
    }

    std::vector<float> samples;
    if (hoverFrame >= 0 && wt::sourceFrameSamples (processor, stage, hoverFrame, samples) && samples.size() >= 3)
    {
        // The inset goes to the half of the reel away from the pointer, so it does not cover the
        // frame being inspected.
        const float boxX = mousePos.x < inner / 2.0f + 8.0f ? inner - 108.0f : 12.0f;
        const juce::Rectangle<float> box (boxX, 58.0f, 112.0f, 152.0f);
        g.setColour (colours::panel.withAlpha ((std::uint8_t) 0xF0));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x80));
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
        g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x40));
        g.fillRect (boxX + 4.0f, 134.0f, 104.0f, 1.0f);
        g.setColour (colours::text);
        drawTableCurve (g, samples.data(), (int) samples.size(), 96, { boxX + 6.0f, 76.0f, 100.0f, 116.0f });
        g.setColour (colours::textDim);
        drawTuned (g, "wtEditor.insetNo", { boxX + 6.0f, 61.0f, 100.0f, 146.0f },
                   "FRAME " + juce::String (hoverFrame + 1), 10.0f, juce::Font::plain, juce::Justification::topLeft);
    }
}

// Gives each tick a label position, or -1 for no label; the ticks must be in rising order. Labels
// within 10 pixels of a handle move 12 pixels into the range, and one less than 14 pixels after
// the last kept label is dropped. With handles at 100 and 300, ticks at 105, 120, 150 and 295 give
// 112, -1, 150 and 288.
std::vector<float> FrameGridEditor::reelLabelPositions (const std::vector<float>& tickXs, float startX, float endX)
{
    std::vector<float> positions;
    positions.reserve (tickXs.size());
    float previous = -1.0e9f;
    for (const float x : tickXs)
    {
        float labelX = x;
        if (std::abs (labelX - endX) < 10.0f)
            labelX = endX - 12.0f;
        if (std::abs (labelX - startX) < 10.0f)
            labelX = startX + 12.0f;
        if (labelX - previous < 14.0f)
        {
            positions.push_back (-1.0f);
            continue;
        }
        previous = labelX;
        positions.push_back (labelX);
    }
    return positions;
}

void FrameGridEditor::paintCells (juce::Graphics& g)
{
    const int d = cellPitch();
    // The clamp gives a valid layer even when no valid stage has been set. Whether a cell holds a
    // frame comes from this layer, while the snapshot tells where the frame came from.
    auto& layer = processor.stageArea().stage (std::clamp (stage, 0, stageCount - 1)).layers[0];
    for (int i = 0; i < cells; ++i)
    {
        const auto& cell = info.cells[(size_t) i];
        const juce::Rectangle<float> box ((float) (gridLeft() + d * (i % 4) + 3), (float) (273 + cellHeight * (i / 4)),
                                          d < 28 ? 0.0f : (float) (d - 6), 104.0f);
        const bool holds = layer.hasFrame (i);
        g.setColour (colours::text.withAlpha (holds ? 0.08f : 0.03f));
        g.fillRoundedRectangle (box, 4.0f);

        // Marks the cell a drop would land on, leaving out the cell being dragged, since dropping
        // it on itself changes nothing.
        const bool target = hoverCell == i && ((dragKind == dragFrameToCell) || (cellDragging && pressCell != i));
        if (target)
        {
            g.setColour (colours::accent);
            g.drawRoundedRectangle (box, 4.0f, 2.0f);
        }
        else if (cell.state == wt::cellPinned || cell.state == wt::cellEdited)
        {
            g.setColour (cell.state == wt::cellPinned ? colours::output : colours::input);
            g.drawRoundedRectangle (box, 4.0f, 1.6f);
        }
        else
        {
            g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x66));
            g.drawRoundedRectangle (box, 4.0f, 0.8f);
        }

        if (holds)
        {
            const juce::Rectangle<float> plot (box.getX() + 8.0f, box.getY() + 16.0f,
                                               std::max (box.getWidth() - 16.0f, 0.0f), 72.0f);
            g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x2E));
            g.fillRect (plot);
            g.setColour (colours::accent.withAlpha (cellDragging && pressCell == i ? 0.35f : 0.95f));
            // The preview is the frame over -1..1: its coarse points only, not the fine section
            // stored after them.
            drawTableCurve (g, layer.frameTable (i), CurveTable::coarsePointCount, 64, plot);
        }

        const juce::Rectangle<float> labels (box.getX() + 5.0f, box.getY() + 2.0f,
                                             box.getWidth() < 11.0f ? 0.0f : box.getWidth() - 10.0f, 100.0f);
        g.setColour (colours::textDim);
        drawTuned (g, "wtEditor.cellNo", labels, juce::String (i + 1), 10.0f, juce::Font::plain,
                   juce::Justification::topLeft);
        // A filled cell that has no source frame, or whose state is cellOwnFrame, reads "SAVED"
        // instead of a frame number.
        const auto source = !holds ? juce::String ("EMPTY")
                            : cell.frame >= 0 && cell.state != wt::cellOwnFrame
                                ? "FRAME " + juce::String (cell.frame + 1)
                                : juce::String ("SAVED");
        drawTuned (g, "wtEditor.cellSrc", labels, source, 9.0f, juce::Font::plain, juce::Justification::bottomLeft);
        if (cell.state == wt::cellPinned || cell.state == wt::cellEdited)
        {
            g.setColour (cell.state == wt::cellPinned ? colours::output : colours::input);
            drawTuned (g, "wtEditor.cellTag", labels, cell.state == wt::cellPinned ? "PIN" : "EDITED", 9.0f,
                       juce::Font::plain, juce::Justification::topRight);
        }
    }
}

void FrameGridEditor::paintConditioning (juce::Graphics& g)
{
    const int column = innerWidth() / 3;
    // The values come from the snapshot, not from the sliders, so they show what the stage holds:
    // a negative amount reads FIT, and a low-pass of 0.25 reads 25%.
    const auto amount = info.am < 0.0f ? juce::String ("FIT") : juce::String (info.am, 3);
    const auto lowPass =
        info.lp <= 0.0f ? juce::String ("OFF") : juce::String (juce::roundToInt (info.lp * 100.0f)) + "%";
    const auto skew = juce::String (info.sk, 1) + juce::String::fromUTF8 ("\xc2\xb0");
    const char* names[] = { "AMOUNT", "LOW-PASS", "SKEW" };
    const juce::String values[] = { amount, lowPass, skew };
    for (int c = 0; c < 3; ++c)
    {
        const juce::Rectangle<float> area ((float) (8 + c * column + 8), (float) stripTop,
                                           (float) std::max (column - 16, 0), 16.0f);
        g.setColour (colours::textDim);
        drawTuned (g, "wtEditor.condName", area, names[c], 10.0f, juce::Font::bold, juce::Justification::centredLeft);
        g.setColour (colours::text);
        drawTuned (g, "wtEditor.condValue", area, values[c], 10.0f, juce::Font::plain,
                   juce::Justification::centredRight);
    }
}

// The caller owns the editor and still has to add it to a parent and call open(). The processor
// and the host are kept by reference, so both must outlive it.
std::unique_ptr<FrameGridEditor> makeFrameGridEditor (ShaperAudioProcessor& processor, juce::Component& host)
{
    return std::make_unique<FrameGridEditor> (processor, host);
}

} // namespace shaper::ui
