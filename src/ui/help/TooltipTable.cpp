/*
 * Holds the help wording as a compile-time table sorted by identifier and finds rows by binary
 * search. One comparison function serves both the build-time check of the order and the search
 * itself, so the two can't disagree. A lookup gives the row's text after fillKeyNames, or a
 * visible marker when the identifier has no row; a second form of the lookup builds on the first
 * and puts the caller's values into placeholders such as {band}. The help sections are ordinary
 * rows whose reading order is kept in a separate list, because the table's order is fixed by the
 * search.
 */
#include "ui/help/TooltipTable.h"

#include "ui/help/TourText.h"

#include <algorithm>
#include <cstring>

namespace shaper::ui
{

namespace
{
    // Orders two strings as std::strcmp does, but can run at compile time, which the check of the
    // table needs. The result is negative, zero or positive. "bGain.tooltip" against
    // "bandInStrip.tooltip" differs at the second byte, 'G' (71) against 'a' (97), and gives -26;
    // that is why capitals come before small letters in the table. A dot (46) sorts below both, so
    // "curve.segment.tooltip" stands before "curveMixSlider.tooltip". Both pointers must be
    // non-null and zero-terminated.
    constexpr int compareBytes (const char* a, const char* b)
    {
        // Testing only a for its end is enough. If b ends first, its zero differs from a's current
        // byte and the equality test stops the loop; if both end together, the first test stops
        // it. Neither pointer moves past its terminator.
        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }

        // The casts make bytes from 0x80 up compare as large values even where char is signed, in
        // line with std::strcmp. The difference stays between -255 and 255, so it can't overflow.
        // When one string is the start of the other, the shorter one sorts first: "ab" against
        // "abc" gives 0 - 99.
        return (int) (unsigned char) *a - (int) (unsigned char) *b;
    }

} // namespace

// clang-format off
constexpr std::array<TooltipRow, tooltipRowCount> tooltipTable { {
        { "autoGain.tooltip",
          "**AUTO GAIN:** output gain mirrors input gain, inverted.\nclick: on/off." },
        { "bGain.tooltip",
          "**BAND {band} GAIN:** applied just before the bands sum.\ndrag: set the gain." },
        { "bMute.tooltip",
          "**BAND {band} MUTE:** silences this band before the bands sum.\nclick: mute or unmute." },
        { "bSelect.tooltip",
          "**BAND {band}:** the stage on row {band} of this column.\nhold the mouse on the band, or {alt}-click its empty space: work on this band - its curve, its EQ, its controls.\nA plain click never changes bands; a new node always goes to the selected one." },
        { "bSolo.tooltip",
          "**BAND {band} SOLO:** hear this band alone.\nclick: solo on/off. Several solos play together." },
        { "bandInStrip.tooltip",
          "**DRIVE:** the level going into the stage's curve.\ndrag: set the drive.\nwheel: the same, in steps.\ndouble-click: default." },
        { "bandOutStrip.tooltip",
          "**OUT:** the stage's level after its curve.\ndrag: set the level.\nwheel: the same, in steps.\ndouble-click: default." },
        { "bandsBox.tooltip",
          "**BANDS:** how many frequency bands this column splits into.\nclick: choose one, two or three bands." },
        { "bipolarButton.tooltip",
          "**BIPOLAR:** the curve works on both halves of the wave; off mirrors the upper half.\nclick: on/off." },
        { "bipolarGlyph.tooltip",
          "**TRANSFER SHAPE:** symmetry and quadrant clip of the curve.\ndrag: set both where the glyph sits. {alt}+drag: the second face.\nclick: open it on the docked widget.\ndouble-click: reset." },
        { "ceilBtn.tooltip",
          "**CEILING:** the output clipper; it keeps the output within full scale.\nclick: on/off. It glows while it clips.\nright-click: its options.\nThe clamp limit \"Bypass\", chosen by hand with \"Hard\", bounds nothing: peaks between samples may then pass full scale." },
        { "ceiling.tooltip",
          "**CEILING LEVEL:** the highest level the output may reach.\ndrag: set the level.\ndouble-click: 0 dB." },
        { "ceilingHandle.tooltip",
          "**CEILING HANDLE:** the output ceiling, on the meter.\ndrag: move the ceiling.\ndouble-click: 0 dB." },
        { "compGlyph.tooltip",
          "**COMPRESSOR:** the stage's dynamics - threshold and ratio where the glyph sits.\ndrag: set both. {alt}+drag: attack and release.\nclick: open its full face on the docked widget.\ndouble-click: reset this face. Shift+double-click: reset both faces." },
        { "curve.background.tooltip",
          "**CURVE:** the transfer shape - in across the bottom, out up the side.\nclick: add a node here.\ndrag: box-select nodes. Shift+drag: add to that selection.\n{alt}+drag: pan. wheel: zoom.\nright-click: save this curve to a cell or a morph slot, and wavetable import." },
        { "curve.draw.tooltip",
          "**DRAW MODE:** sketch the curve by hand; the stroke becomes nodes when you let go.\ndrag: draw. wheel, right after a stroke: how many nodes.\nB: tap to stay in, hold to draw once. Esc or right-click: leave." },
        { "curve.help",
          "**The curve editor is the big panel**, and it answers to single clicks rather than menus.\n\n- click **on the curve**: add a node. Click **on a node**: remove it.\n- drag a node to move it, or a segment to bend it.\n- {alt}+double-click a segment: reset that whole segment." },
        { "curve.node.tooltip",
          "**NODE:** one point the curve passes through.\nclick: remove it. drag: move it. {alt}+drag or wheel: gravity, hard point through to soft.\nShift+click: add to the selection. Delete: remove what is selected.\nright-click: hard / medium / soft, point type, link across layers.\nThe two end nodes move but never go. The first 16 nodes on each layer have host automation lanes." },
        { "curve.segment.tooltip",
          "**SEGMENT:** the curve between two nodes.\nclick: add a node on the line here.\ndrag: bend it. {alt}+drag: fold it. Shift: lock the bend to one axis, or snap the fold.\nShift+click: select both its nodes. {cmd}+{alt}+drag: fold height and edge ramp.\n{alt}+double-click: reset the whole segment. Shift+double-click: reset the whole curve. {alt}+wheel: the fold blend.\nright-click: its full controls on the docked widget." },
        { "curveMixSlider.tooltip",
          "**CURVE MIX:** blends the TAME curve with the plain curve.\ndrag: set the blend.\ndouble-click: default." },
        { "curveTimeAsymBtn.tooltip",
          "**ASYMMETRIC TIME:** separate timing for rising and falling levels.\nclick: on/off." },
        { "curveTimeAtkKnob.tooltip",
          "**ATTACK:** how fast the curve's dynamics respond to a rising level.\ndrag: set the time.\ndouble-click: default." },
        { "curveTimeKnob.tooltip",
          "**RELEASE:** how fast the curve's dynamics let go; above zero the curve acts as a compressor.\ndrag: set the time.\ndouble-click: default." },
        { "curveTimeLookKnob.tooltip",
          "**LOOKAHEAD:** lets the dynamics see the level a moment early; adds latency.\ndrag: set the time.\ndouble-click: default." },
        { "curveTimeScSrcBtn.tooltip",
          "**KEY SOURCE:** what drives the curve's dynamics - the stage's own signal or the sidechain.\nclick: switch the source." },
        { "dcBlockBtn.tooltip",
          "**DC BLOCK:** removes the offset an asymmetric curve leaves.\nclick: on/off." },
        { "deltaButton.tooltip",
          "**DELTA:** hear only what the processing adds or takes away.\nclick: on/off." },
        { "dock.ring.tooltip",
          "**RING:** angle and distance on one face.\ndrag around: the angle. drag in and out: the radius.\nShift+drag: lock to the one you started with. {alt}: hold for the second face.\n{cmd}: the command face.\ndouble-click: reset this face." },
        { "dock.ringLine.tooltip",
          "**FILTER TYPE:** the ring picks the type, the line under it sets {r}.\nThe ring: Low Pass, Band Pass, Bell, Notch, Low Shelf, High Shelf, High Pass.\nOther types (Tilt Shelf, All Pass, the vowels): right-click the node.\ndrag up and down: step through the types.\ndrag left and right: {r}.\nHold {cmd} over an EQ node to reach this face." },
        { "dock.vowelFloor.tooltip",
          "**VOWEL FLOOR:** how deep the gaps between the formants go.\ndrag: set the floor. {alt}+drag: the second face.\ndouble-click: default." },
        { "dock.vowelPad.tooltip",
          "**VOWEL PAD:** slide between the vowels of the filter.\ndrag: pick the vowel mix. {alt}+drag: the second face.\ndouble-click: reset." },
        { "dock.vowelRound.tooltip",
          "**VOWEL ROUNDNESS:** how soft the formant peaks are.\ndrag: set the roundness. {alt}+drag: the second face.\ndouble-click: default." },
        { "dock.xy.tooltip",
          "**DOCKED WIDGET:** the large face of the control you touched last.\ndrag: {x} across, {y} up.\nShift+drag: lock to the axis you started in.\ndouble-click: reset this face. Shift+double-click: reset both. {alt}: hold for the second one.\nright-click: open it full size." },
        { "dpAmount.tooltip",
          "**DETAIL AMOUNT:** how much of the lost high detail the input station puts back.\ndrag: set the amount.\ndouble-click: default." },
        { "dpCutoff.tooltip",
          "**DETAIL CUTOFF:** the frequency above which detail is restored.\ndrag: set the frequency.\ndouble-click: default." },
        { "dpEqBtn.tooltip",
          "**DETAIL EQ:** shows the input detail filter on the spectrum to edit.\nclick: show or hide it." },
        { "dpMixKnob.tooltip",
          "**DETAIL MIX:** blends the restored detail with the clipped signal.\ndrag: set the mix.\ndouble-click: default." },
        { "dpOn.tooltip",
          "**DETAIL PRESERVE:** keeps the fine detail that input clipping removes.\nclick: on/off." },
        { "drag.help",
          "**DRAG** is the universal verb: press on a control and move to change it.\n\n- Drags are **speed-sensitive**. Move slowly for fine adjustment, quickly for coarse - there is no\n  key to hold and no fine-adjust modifier.\n- **Shift** locks a two-dimensional drag to the axis you started in. Free is the default.\n- **double-click** on a knob or button returns it to its default.\n- The **scroll wheel** over a knob nudges it too.\n\nOn the four grids of saved shapes and presets, **Shift+drag** picks a cell up and rearranges it\ninstead - a grid has no axis to lock." },
        { "drawModeBtn.tooltip",
          "**DRAW:** sketch the curve by hand.\nclick: enter or leave draw mode. B does the same.\nright-click or Esc: leave." },
        { "driveNormBtn.tooltip",
          "**DRIVE NORMALISE:** keeps the level steady while you change the drive.\nclick: on/off." },
        { "editAButton.tooltip",
          "**CURVE A:** edit the first curve of the stage.\nclick: edit A." },
        { "editBButton.tooltip",
          "**CURVE B:** edit the second curve of the stage.\nclick: edit B." },
        { "eqNode.tooltip",
          "**EQ NODE:** one filter - its frequency, its shape, and the amount it applies.\ndrag: frequency, and the shape's main amount (gain, or Q where there is no gain).\n{alt}+drag: slope and Q. {cmd}+{alt}+drag: the slope moves continuously, not in 6 dB steps.\n{cmd}: the type ring - sweep type and frequency together.\nwheel: Q, or slope on a cut. double-click: delete.\nright-click: the stereo puck (angle: L, M, R or S; out from the centre: that side only; Shift: free) beside the type list." },
        { "eqNode.vowel.tooltip",
          "**VOWEL NODE:** a formant filter that speaks a vowel.\ndrag: frequency and amount. {alt}+drag: the vowel pad.\n{cmd}+drag: formant shift.\ndouble-click: delete.\nright-click: the type list." },
        { "gainReadout.tooltip",
          "**GAIN:** the gain in dB.\ndrag up and down: set it.\ndouble-click: 0 dB." },
        { "gridPad.tooltip",
          "**FRAME GRID:** this stage's saved shapes, one per cell - the puck blends between them.\ndrag: move the puck; the curve morphs between the cells near it.\n{cmd}+click a cell: save the current curve there, or delete it; on the ghost diamond: delete the ghost.\nShift+drag a cell onto another: swap them. right-click a cell: save here, or clear it." },
        { "gridRevealSlider.tooltip",
          "**FRAME GRID SIZE:** how far the big frame grid opens.\ndrag: open or close it.\ndouble-click: closed." },
        { "helpClose.tooltip",
          "**CLOSE:** puts the reference away.\nclick: close it.\nEscape or a click outside does the same." },
        { "hover.help",
          "**When in doubt, hover.** Hold the pointer over a knob, button, glyph or tab and a tooltip gives\nits name, what it does, and every gesture it answers to. That is where the detail lives; this\npopup is only the conventions they all share." },
        { "inCeilingHandle.tooltip",
          "**INPUT CEILING:** where the input station clips, on the meter.\ndrag: move the ceiling.\ndouble-click: 0 dB." },
        { "inGain.tooltip",
          "**INPUT:** the gain into the stages.\ndrag: set the gain.\nwheel: the same, in steps.\ndouble-click: 0 dB.\nright-click: its options." },
        { "intro.help",
          "**QUORVANEL** is a waveshaper. You draw a transfer curve and it reshapes every sample that passes\nthrough - clipping, saturation, fold, or a compressor when you give a curve a RELEASE.\n\nThe curve is the instrument. Everything else on screen either feeds it, splits it across bands and\nstages, or shows you what it did." },
        { "invLinkBtn.tooltip",
          "**INVERSE LINK:** drive and out move against each other, so the level stays put.\nclick: on/off." },
        { "kneeKnob.tooltip",
          "**KNEE:** how softly the clipper turns into its ceiling.\ndrag: set the knee.\ndouble-click: default." },
        { "miniGrid.tooltip",
          "**MORPHER:** morph curves (red) or entire presets (teal, {alt}).\n{cmd}+click: add/delete current state to square; on the ghost diamond it deletes the ghost.\nright-click: the wavetable editor or the full editor.\nWhile the wavetable editor is open: LOAD a QUORVANEL preset, IMPORT a .wav." },
        { "mixKnob.tooltip",
          "**MIX:** dry and processed, blended.\ndrag: set the mix.\nwheel: the same, in steps.\ndouble-click: 100 %.\nright-click: its options." },
        { "morphPad.tooltip",
          "**MORPH PAD:** the saved presets, one per cell, every stage at once - the puck blends between them.\ndrag: move the puck; the sound morphs between the presets near it.\n{cmd}+click a cell: save the current state there, or delete it.\nright-click a cell: save here, clear, or load a preset into it." },
        { "morphRevealSlider.tooltip",
          "**MORPH GRID SIZE:** how far the big morph grid opens.\ndrag: open or close it.\ndouble-click: closed." },
        { "normalizeButton.tooltip",
          "**NORMALISE:** sets the input gain so the loudest peak meets the curve's edge.\nclick: measure and set." },
        { "osBox.tooltip",
          "**QUALITY:** the oversampling factor and filter; higher is cleaner and costs more.\nclick: choose the factor." },
        { "outCeilKneeSlider.tooltip",
          "**CEILING KNEE:** how softly the output clipper turns into its ceiling.\ndrag: set the knee.\ndouble-click: default." },
        { "outDpAmount.tooltip",
          "**OUTPUT DETAIL AMOUNT:** how much detail the output station restores.\ndrag: set the amount.\ndouble-click: default." },
        { "outDpBtn.tooltip",
          "**OUTPUT DETAIL PRESERVE:** keeps the fine detail that output clipping removes.\nclick: on/off." },
        { "outDpCharacter.tooltip",
          "**DETAIL CHARACTER:** how the restored detail is shaped.\ndrag: set the character.\ndouble-click: default." },
        { "outDpCutoff.tooltip",
          "**OUTPUT DETAIL CUTOFF:** the frequency above which detail is restored.\ndrag: set the frequency.\ndouble-click: default." },
        { "outDpEqBtn.tooltip",
          "**OUTPUT DETAIL EQ:** shows the output detail filter on the spectrum to edit.\nclick: show or hide it." },
        { "outGain.tooltip",
          "**OUTPUT:** the gain after the stages.\ndrag: set the gain.\nwheel: the same, in steps.\ndouble-click: 0 dB.\nright-click: its options." },
        { "outPeakLabel.tooltip",
          "**OUTPUT PEAK:** the highest output level since the last reset.\nclick: reset it." },
        { "overSlopeSlider.tooltip",
          "**OVER SLOPE:** how the curve continues past its edges.\ndrag: set the slope.\ndouble-click: default." },
        { "peakLabel.tooltip",
          "**INPUT PEAK:** the highest input level since the last reset.\nclick: reset it." },
        { "presetMenuBtn.tooltip",
          "**PRESETS:** the preset library.\nclick: open the menu - load, packs, folders." },
        { "presetNextBtn.tooltip",
          "**NEXT PRESET:** loads the next preset of the folder.\nclick: next." },
        { "presetPrevBtn.tooltip",
          "**PREVIOUS PRESET:** loads the previous preset of the folder.\nclick: previous." },
        { "presetSaveBtn.tooltip",
          "**SAVE:** saves the whole sound as a preset.\nclick: name it and save." },
        { "presetSend.tooltip",
          "**SEND:** sends this preset to the makers.\nclick: send it." },
        { "presetSendCancel.tooltip",
          "**CANCEL:** closes the send form without sending.\nclick: cancel." },
        { "redoBtn.tooltip",
          "**REDO:** does the last undone step again.\nclick: redo. {cmd}+Shift+Z or {cmd}+Y does the same.\nright-click: the list of steps." },
        { "reopen.help",
          "**This page opens from the last page of the tour** - Settings > Guided tour, or F1 - and from\nSettings > About. Escape, a click outside, or the close cross puts it away." },
        { "resetCluster.curve.tooltip",
          "**RESET CURVE:** the selected stage's curve back to a straight line.\nclick: reset it.\n{cmd}+Shift+click: every stage's curve." },
        { "resetCluster.eq.tooltip",
          "**RESET EQ:** the selected stage's EQ nodes removed.\nclick: reset it.\n{cmd}+Shift+click: every stage's EQ." },
        { "resetCluster.stage.tooltip",
          "**RESET STAGE:** the whole selected stage back to neutral.\nclick: reset it.\n{cmd}+Shift+click: every stage." },
        { "resetCluster.tooltip",
          "**RESET:** returns the selected stage to neutral.\ndown arrow: the curve.\nX: the whole stage.\nup arrow: the EQ.\n{cmd}+Shift: every stage instead of the selected one.\nright-click: the same scopes as a menu." },
        { "resetCurveButton.tooltip",
          "**RESET CURVE:** the edited curve back to a straight line.\nclick: reset it.\n{cmd}+click: both curves of the stage." },
        { "resetPeakButton.tooltip",
          "**RESET PEAKS:** clears the held peak levels.\nclick: reset." },
        { "rightclick.help",
          "**right-click opens the options for the thing under the pointer**, every time.\n\n- a curve node: that node's menu\n- a curve segment: its full controls on the docked widget\n- empty curve background: save this curve to a grid cell\n- a stage on the overview or the stage glyph: reset, delete, copy, link or colour that stage\n- the scope eye: the full scope -- every scope control, and which signal it shows" },
        { "saveFrameBtn.tooltip",
          "**SAVE FRAME:** stores the curve as the frame of the current grid cell.\nclick: save." },
        { "scopeEye.tooltip",
          "**SCOPE:** the scope underlay's visibility and which wave it shows.\nclick: switch oscilloscope / vectorscope. double-click: default view. right-click: the full scope (every scope control, and what it shows).\ndrag up/down: curve only at the bottom, both in the middle, scope on black at the top (0 is off). left/right: PRE or POST wave.\n{alt}+drag: left/right = oscilloscope / vectorscope mix, up/down = vectorscope trace decay.\nShift+drag: lock to the axis you start in. Free is the default." },
        { "scopeLookBrush.tooltip",
          "**BRUSH:** a wider beam keeps its core brightness instead of spreading the same energy wider.\nclick: on/off." },
        { "scopeLookDefaults.tooltip",
          "**DEFAULTS:** every row back to the shipped look.\nclick: restore them." },
        { "scrollScope.tooltip",
          "**SCROLL SCOPE:** the waveform scrolling across the top - input, output, or a blend.\ndrag left/right: crossfade between input and output. drag up/down: zoom the time window. wheel: zoom too.\n{alt}+drag up/down: line thickness. Shift+drag: lock to the axis you start in.\nclick: cycle the height. double-click: default." },
        { "secondary.help",
          "**{alt} is the second surface.** Many controls carry a second set of values behind the one you\nsee; holding {alt} shows and edits those instead. Let go and you are back - nothing is latched.\n\n**{cmd} is the command key.**\n{cmd}+Z: undo. {cmd}+Shift+Z or {cmd}+Y: redo.\n{cmd}+Shift on a reset arrow: every stage, instead of just the selected one.\n{cmd}+click on a morpher cell: store the current state there, or clear it." },
        { "settingsBtn.tooltip",
          "**SETTINGS:** skins, scaling, tooltips, the guided tour and What's New.\nclick: open the menu." },
        { "slideReadBtn.tooltip",
          "**SLIDE READ:** how the curve is read between table points.\nclick: on/off." },
        { "smoothKnob.tooltip",
          "**GLIDE:** motion smoothing for curve changes and automated node moves.\ndrag: set the time.\nwheel: the same, in steps.\nright-click: tempo sync.\ndouble-click: default.\ncurrent: {current}" },
        { "stageGlyph.tooltip",
          "**STAGES - {name}:** where you are in the stage grid.\nclick: open or close the overview.\ndrag: walk to the next slot (Shift: one direction only).\nright-click: this stage's menu.\narrow keys: move to the next slot. Tab: the stereo ring on the docked widget.\nA control you click takes the arrow keys instead (an amber outline marks it); Esc or a click on empty space gives them back." },
        { "stageOverview.bandRow.tooltip",
          "**BAND SLOT - COLUMN {column}, ROW {row}:** add a band to use it." },
        { "stageOverview.cell.tooltip",
          "**{name}:** its curve and where its signal goes.\nclick: edit it (the overview stays open). double-click: edit it and close the overview. Shift+double-click: delete it.\ndrag onto the X: delete it. drag onto another: swap them.\nright-click: reset, delete, copy, link, colour, add or remove a band split.\n{alt}+Shift+click: link it to the stage you are on (again: unlink). A dot = linked; hollow = its curve has drifted.\narrow keys: move between slots." },
        { "stageOverview.empty.tooltip",
          "**EMPTY SLOT - COLUMN {column}, ROW {row}:** passes the signal through untouched.\nclick: edit it - it starts doing something on your first change. double-click: edit it and close the overview. Shift+double-click: delete it." },
        { "stageOverview.tooltip",
          "**STAGE OVERVIEW:** every stage slot at once - its curve, and the sends that join them.\nSignal runs left to right; a dashed fork is the band split." },
        { "stereoRingIcon.tooltip",
          "**STEREO:** how the stage's channels are routed (L/R, M/S, SWAP, S/M and inverted) and how far its two curves act apart.\ndrag left and right: step the routing. drag up and down: the curves' independence.\n{cmd}+drag up and down: the spread. wheel: the spread, stopping once at the middle.\nShift+drag: no snapping.\nclick: open it on the docked widget. double-click: reset." },
        { "tR.tooltip",
          "**TAME RELEASE:** how fast the TAME smoothing lets go.\ndrag: set the time.\ndouble-click: default." },
        { "tameGlyph.tooltip",
          "**TAME:** smooths the curve's harsh corners.\ndrag: the TAME amounts where the glyph sits. {alt}+drag: the second face.\nclick: open it on the docked widget.\ndouble-click: reset." },
        { "undoBtn.tooltip",
          "**UNDO:** takes back the last step.\nclick: undo. {cmd}+Z does the same.\nright-click: the list of steps." },
        { "warpPad.preview.tooltip",
          "**WARP PAD:** the algorithms routed to this pad, shown live.\ndrag: move the pad. {alt}+drag: the second face.\nclick: open it full size on the docked widget.\nright-click: the pad's menu." },
        { "waterfallBtn.tooltip",
          "**WATERFALL:** the analyser as a scrolling history.\nclick: on/off." },
        { "widget.help",
          "**The docked widget is the large face of a small control.** The small pads and glyphs around the\ncurve are draggable where they sit, and **clicking one opens it full size** on the widget in the\nbottom-left corner, where its extra controls live.\n\nIt follows whatever you touched last, so those controls are always in the same place." },
        { "wtAmount.tooltip",
          "**AMOUNT:** how far each frame bends the curve.\ndrag: set it. Far right is FIT: as far as fits inside full scale.\ndouble-click: FIT." },
        { "wtCell.tooltip",
          "**CELL:** one of the 16 frame-grid cells.\nclick: drop the armed frame here, or arm the frame this cell came from.\ndrag: swap with another cell, or move into an empty one.\n{cmd}+drag: copy onto another cell. {cmd}+click: clear it.\nright-click: pin it, or revert it to its source frame.\nShift+double-click: clear every cell that is not pinned or edited." },
        { "wtClose.tooltip",
          "**CLOSE:** close the wavetable editor. Every pick has already landed.\nEsc: the same." },
        { "wtEven.tooltip",
          "**EVEN:** 16 frames evenly spaced across the range, both ends included.\nclick: fill the grid." },
        { "wtEvery.tooltip",
          "**EVERY n:** every nth frame from the start of the range.\nclick: fill the grid." },
        { "wtEveryN.tooltip",
          "**n:** the step for EVERY n, in frames.\ndrag or wheel: change it. The grid follows." },
        { "wtHand.tooltip",
          "**HAND:** pick frames one by one. Moving the range fills nothing.\ndrag a frame from the reel onto a cell." },
        { "wtKeep.tooltip",
          "**KEEP:** leave the pinned or edited cells as they are.\nclick: keep them." },
        { "wtLoad.tooltip",
          "**IMPORT:** open a .wav as this stage's wavetable source.\nA .wav that is not a wavetable lands as raw frames of the table's own length (no pitch detection yet).\nDropping a .wav anywhere on QUORVANEL does the same." },
        { "wtLowpass.tooltip",
          "**LOW-PASS:** smooths every frame as it lands.\ndrag: set it. double-click: off." },
        { "wtRandom.tooltip",
          "**RANDOM:** 16 different frames drawn from the range, in source order.\nclick: fill the grid. The same seed always draws the same frames." },
        { "wtReel.tooltip",
          "**SOURCE REEL:** every frame of the loaded file, left to right.\nclick: arm a frame (click again to disarm).\ndrag along: set the range the mode picks from.\ndrag down onto a cell: put that frame in the cell.\nShift+click: move the nearer range handle here.\nwheel: zoom. Sideways wheel or the strip below: scroll." },
        { "wtReplace.tooltip",
          "**REPLACE:** overwrite the pinned or edited cells too.\nclick: replace them." },
        { "wtReroll.tooltip",
          "**REROLL:** draw a new random set.\nclick: new seed, new frames." },
        { "wtSkew.tooltip",
          "**SKEW:** the slope the frames ride on. 45 deg bends a waveshaper curve; 0 deg lands the raw cycles.\ndrag: set it. double-click: 45 deg." },
        { "xo1.tooltip",
          "**CROSSOVER 1:** the split between the first and second band.\ndrag: set the frequency.\ndouble-click: default." },
        { "xo2.tooltip",
          "**CROSSOVER 2:** the split between the second and third band.\ndrag: set the frequency.\ndouble-click: default." },
} };
// clang-format on

namespace
{
    // Evaluated by the compiler in the static_assert below, so a row put in the wrong place stops
    // the build instead of making lookups miss. When adding a row, place it by byte value rather
    // than alphabetically: "tR.tooltip" belongs before "tameGlyph.tooltip" because 'R' (82) is
    // less than 'a' (97). The array's size, tooltipRowCount, has to follow the number of rows as
    // well.
    constexpr bool sortedWithoutDuplicates()
    {
        // Comparing neighbours is enough, since the order is transitive: if each row is below the
        // next, no two rows anywhere are equal or reversed. Starting at 1 keeps i - 1 in range.
        // The test is >= 0 rather than > 0 so that a repeated identifier, which compares as 0, is
        // refused too; the search would only ever reach the first of two equal rows.
        for (size_t i = 1; i < tooltipTable.size(); ++i)
            if (compareBytes (tooltipTable[i - 1].id, tooltipTable[i].id) >= 0)
                return false;

        return true;
    }

    // The lookup is a binary search, so the order is a build fact rather than a start-up sort.
    static_assert (sortedWithoutDuplicates(), "tooltip rows must be sorted by identifier, each once");

    // The order here is the order helpSectionIds returns, starting with the introduction, whereas
    // the sorted table has "curve.help" as its first help row. Each entry must match a table
    // identifier exactly. The static_assert above doesn't cover this list, so a misspelt entry
    // still compiles and shows up as the missing-text marker once it is looked up. The size is
    // written out: a ninth entry needs it raised, and removing one without lowering it leaves a
    // null pointer at the end.
    constexpr std::array<const char*, 8> helpSections{ "intro.help",      "hover.help", "drag.help",   "secondary.help",
                                                       "rightclick.help", "curve.help", "widget.help", "reopen.help" };
} // namespace

// Makes a failed lookup visible on screen instead of leaving an empty tooltip. The text ends in a
// space so that tooltipText can append the identifier directly; a null identifier has nothing to
// append, and the marker is then returned alone.
juce::String missingTextMarker()
{
    // The sign is written as its three UTF-8 bytes, so the literal doesn't depend on the encoding
    // of the source, and fromUTF8 is needed because the bytes are not ASCII. The space after \xa0
    // also ends the escape: a digit or a letter from a to f placed directly there would be read as
    // part of it.
    return juce::String::fromUTF8 ("\xe2\x9a\xa0 missing: "); // the warning sign U+26A0
}

// The search is exact and case-sensitive, and it doesn't fail silently: an identifier without a
// row, say "foo.tooltip", comes back as the marker followed by "foo.tooltip". Callers therefore
// can't tell a miss from the return type and would have to look at the text. The result still
// contains markup such as "**" and line breaks, which parseTooltipMarkup takes apart later.
juce::String tooltipText (const char* id)
{
    // Must come before the search, because compareBytes reads the key's first byte on the first
    // row it probes.
    if (id == nullptr)
        return missingTextMarker();

    // Finds the first row whose identifier is not below the key, which is the matching row if
    // there is one and otherwise the place where it would stand. It relies on the table being
    // sorted by this same compareBytes; another ordering here, such as one ignoring case, would
    // make existing rows unreachable. The row is the lambda's first argument and the key its
    // second, as std::lower_bound requires.
    const auto found =
        std::lower_bound (tooltipTable.begin(), tooltipTable.end(), id,
                          [] (const TooltipRow& row, const char* key) { return compareBytes (row.id, key) < 0; });

    // Landing on a row doesn't mean a match. "bZoom.tooltip" has no row and lands on
    // "bandInStrip.tooltip", since 'Z' (90) lies between the 'S' of "bSolo.tooltip" and 'a', so
    // the identifiers are compared once more in full. A key above the last row, "xo2.tooltip",
    // gives end(), which must be tested first because it can't be dereferenced.
    if (found == tooltipTable.end() || std::strcmp (found->id, id) != 0)
        return missingTextMarker() + juce::String::fromUTF8 (id);

    // The rows are constants that name keys by placeholders such as {alt} and {cmd}, so these are
    // filled into a fresh string on each call. The marker text above returns without this step,
    // which leaves an unknown identifier exactly as the caller wrote it. Placeholders with other
    // names, such as {band}, have to come through here unchanged for tooltipTextWith to find them.
    return fillKeyNames (juce::String::fromUTF8 (found->text));
}

// Keys are given without braces: "bMute.tooltip" with the pair "band", "2" starts with "**BAND 2
// MUTE:**". Every occurrence is replaced, which "bSelect.tooltip" needs because it names {band}
// twice. Matching is case-sensitive, and a key that the text doesn't contain changes nothing.
// Values go in as they are, so a "**" or a line break inside a value is later parsed as markup
// like the rest of the text.
juce::String tooltipTextWith (const char* id, std::initializer_list<std::pair<const char*, juce::String>> values)
{
    // Key names are filled in before the caller's values, so a value that happens to contain {alt}
    // or {cmd} isn't passed through fillKeyNames. For an unknown identifier the text is the
    // marker, and the replacements below then run over that instead.
    auto text = tooltipText (id);

    // The pairs are applied one after another, each to the result of the one before, so their
    // order matters when a value itself contains a placeholder. In "drag: {x} across, {y} up." the
    // pairs x = "{y}" and y = "Q" give "drag: Q across, Q up."; in the reverse order the inserted
    // {y} would stay. A pair with a null key is skipped.
    for (const auto& [key, value] : values)
        if (key != nullptr)
            text = text.replace ("{" + juce::String::fromUTF8 (key) + "}", value);

    // A placeholder for which no pair was given is still there with its braces:
    // "stageOverview.empty.tooltip" with only "column" set to "2" reads "COLUMN 2, ROW {row}".
    // Callers have to pass every name the row uses.
    return text;
}

// Returns identifiers, not wording; each one is meant to be looked up through tooltipText, which
// also fills in the key names. A new array is built on each call, so a caller may change its copy
// without affecting later calls.
juce::StringArray helpSectionIds()
{
    juce::StringArray ids;

    // The identifiers are plain ASCII, so the direct conversion from const char* is enough here,
    // unlike for the row texts, which go through fromUTF8.
    for (const auto* id : helpSections)
        ids.add (id);

    return ids;
}

// Gives the same name on every platform, as there is no branch. The pointer is to a string
// literal: it is never null, stays valid for the whole run and must not be freed. The spelling
// matters beyond display, because highlightsOf in the rich text code colours only names in its own
// list, where "Ctrl" is one; a name absent from that list would lose its colour in chords such as
// "Ctrl+Z".
const char* commandKeyName()
{
    return "Ctrl";
}

// Follows the same rules as commandKeyName: a literal that is never null and needs no release.
// "Alt" is in the highlighter's key list, and its lower-case form is among the words of
// isGestureLabel, so a line starting "Alt+drag:" is recognised as a gesture label by either of its
// two words.
const char* altKeyName()
{
    return "Alt";
}

} // namespace shaper::ui
