/*
 * Lays out, paints and edits the four chips that set the steps and the Shift role of the shown
 * face's two axes. Painting, hit testing and gestures share the areas from axisChips(), whose
 * index order is steps then role for axis 0, then the same for axis 1. A press records the chip
 * and its count, drags derive a new count from that record, and a release without real movement
 * counts as a click. Edits go straight into the owner's config, after which stepsChanged()
 * notifies and repaints.
 */
#include "zemra/DualXYPopup.h"
#include "zemra/Services.h"

#include <algorithm>
#include <cmath>

namespace zemra
{

// The returned references alias the config itself, so even a copied AxisFields writes to the
// record, and none may outlive it.
stepChips::AxisFields stepChips::fieldsOf (DualXYConfig& config, bool ring, int axis)
{
    if (ring)
        return axis == 0 ? AxisFields{ config.snapAngle, config.angleSteps, config.shiftAngle }
                         : AxisFields{ config.snapCount, config.countSteps, config.shiftCount };
    return axis == 0 ? AxisFields{ config.snapX, config.stepsX, config.shiftX }
                     : AxisFields{ config.snapY, config.stepsY, config.shiftY };
}

stepChips::StepRange stepChips::rangeOf (bool ring, int axis, int ringItems)
{
    if (!ring)
        return { 1, 0, 24 };
    if (axis == 1)
        return { 1, 0, 32 };
    // The angle moves by whole turns through the items, so that each step stays on an item.
    const int n = std::max (ringItems, 1);
    // For 8 items this is 8, 8, 40, so the counts run 8, 16, 24, 32, 40. As the minimum is above
    // 0, neither a drag nor the wheel can turn the ring angle smooth; a click still can.
    return { n, n, 5 * n };
}

juce::String stepChips::stepText (bool snap, int steps)
{
    if (!snap || steps <= 0)
        return "SMOOTH";
    if (steps == 1)
        return "BINARY";
    return "STEPS: " + juce::String (steps);
}

namespace
{
    const char* const fullRoleTexts[] = { "SHIFT OFF", "SHIFT INV", "SHIFT LOCK" };
    const char* const compactRoleTexts[] = { "SHIFT: OFF", "SHIFT: INVERT", "SHIFT: LOCK" };

    // Keeps a stored role outside 0..2 from indexing past the three-entry caption tables.
    int roleIndex (int role)
    {
        return std::clamp (role, 0, 2);
    }

    int shownRingItems (const DualXYControl& control)
    {
        return control.view().sides[static_cast<std::size_t> (control.shownSide())].ringItems.size();
    }
} // namespace

std::array<DualXYControl::Popup::AxisChip, 4> DualXYControl::Popup::axisChips() const
{
    const auto s = layout().chipStripRect();
    std::array<AxisChip, 4> chips;
    for (int axis = 0; axis < 2; ++axis)
    {
        juce::Rectangle<float> steps, role;
        if (fullSize)
        {
            // On a pad face, a strip 210 wide gives half = 100 and w = 38: label 0 to 16, steps 20
            // to 58, role 62 to 100, with the second axis starting at 110. paintAxisChips()
            // repeats the label width, half and the gap of 10, so change both together.
            const float label = shownFace().isRing() ? 26.0f : 16.0f;
            const float half = (s.getWidth() - 10.0f) / 2.0f;
            const float x0 = s.getX() + static_cast<float> (axis) * (half + 10.0f) + label + 4.0f;
            const float w = (half - label - 8.0f) / 2.0f;
            steps = { x0, s.getY(), w, s.getHeight() };
            role = { x0 + w + 4.0f, s.getY(), w, s.getHeight() };
        }
        else
        {
            // The compact form stacks the axes: a strip 131 wide and 40 high gives rows 18 high at
            // 0 and 22, with steps from 31 to 87 and role from 92 to 131.
            const float h = (s.getHeight() - 4.0f) / 2.0f;
            const float y = s.getY() + static_cast<float> (axis) * (h + 4.0f);
            const float x1 = s.getX() + 31.0f;
            const float u = s.getWidth() - 31.0f;
            steps = { x1, y, 0.56f * u, h };
            role = { x1 + 0.56f * u + 5.0f, y, u - 0.56f * u - 5.0f, h };
        }
        chips[static_cast<std::size_t> (axis * 2)] = { steps, axis, false };
        chips[static_cast<std::size_t> (axis * 2 + 1)] = { role, axis, true };
    }
    return chips;
}

// Gives -1 on the labels and in the gaps, an index that the caption, press and wheel methods turn
// away.
int DualXYControl::Popup::axisChipAt (juce::Point<float> point) const
{
    const auto chips = axisChips();
    for (std::size_t i = 0; i < chips.size(); ++i)
        if (chips[i].area.contains (point))
            return static_cast<int> (i);
    return -1;
}

juce::String DualXYControl::Popup::stepText (int axis) const
{
    const auto fields = stepChips::fieldsOf (*owner.config, shownFace().isRing(), axis);
    return stepChips::stepText (fields.snap, fields.steps);
}

juce::String DualXYControl::Popup::axisChipCaption (int index) const
{
    if (index < 0 || index >= 4)
        return {};
    const auto chip = axisChips()[static_cast<std::size_t> (index)];
    const auto fields = stepChips::fieldsOf (*owner.config, shownFace().isRing(), chip.axis);
    if (chip.shift)
        return (fullSize ? fullRoleTexts : compactRoleTexts)[roleIndex (fields.role)];
    const auto text = stepChips::stepText (fields.snap, fields.steps);
    // The full-size chips are narrower and read without the colon.
    return fullSize ? text.replace ("STEPS: ", "STEPS ") : text;
}

// Call it after writing the fields, so that the optional callback and both repaints find the new
// values.
void DualXYControl::Popup::stepsChanged()
{
    if (owner.calls.onConfigCycled)
        owner.calls.onConfigCycled();
    repaint();
    owner.repaint();
}

// Keeps the axis and kind with the index, so later drags and the release act on the pressed chip
// wherever the pointer has gone.
void DualXYControl::Popup::pressStepChip (int index, juce::Point<float> point)
{
    if (index < 0 || index >= 4)
        return;
    const auto chip = axisChips()[static_cast<std::size_t> (index)];
    pressedStepChip = index;
    stepAxis = chip.axis;
    stepChipIsShift = chip.shift;
    stepDragMoved = false;
    stepPressY = point.y;
    stepCountAtPress = stepChips::fieldsOf (*owner.config, shownFace().isRing(), chip.axis).steps;
}

void DualXYControl::Popup::dragStepChip (juce::Point<float> point)
{
    if (pressedStepChip < 0)
        return;
    const float d = stepPressY - point.y;
    // Once set, this stays set even if the pointer comes back, so the release toggles nothing. It
    // comes before the Shift-role exit so that dragging a role chip also cancels its click.
    if (std::abs (d) > 3.0f)
        stepDragMoved = true;
    if (stepChipIsShift)
        return;

    const bool ring = shownFace().isRing();
    auto fields = stepChips::fieldsOf (*owner.config, ring, stepAxis);
    if (!fields.snap)
        return;
    const auto range = stepChips::rangeOf (ring, stepAxis, shownRingItems (owner));
    // Working from the count at the press keeps rounding from adding up over many events. From 4
    // steps on a pad axis, 25 pixels up gives round(2.08) = 2 and so 6 steps; on the angle of an
    // 8-item ring, the same drag takes 8 to 24.
    const int moved = static_cast<int> (std::round (d / stepChips::pixelsPerStep)) * range.step;
    fields.steps = std::clamp (stepCountAtPress + moved, range.minimum, range.maximum);
    fields.snap = fields.steps > 0;
    stepsChanged();
}

void DualXYControl::Popup::releaseStepChip()
{
    if (pressedStepChip < 0)
        return;
    // Cleared before the early return, so that a finished drag ends the press too.
    pressedStepChip = -1;
    if (stepDragMoved)
        return;

    const bool ring = shownFace().isRing();
    auto fields = stepChips::fieldsOf (*owner.config, ring, stepAxis);
    if (stepChipIsShift)
    {
        // Cycles 0, 1, 2 and back to 0; a stored value outside that range also goes to 0.
        fields.role = fields.role == 0 || fields.role == 1 ? fields.role + 1 : 0;
    }
    else
    {
        fields.snap = !fields.snap;
        // Switching off keeps the count, so the next click restores it. A count below 1 would
        // still read SMOOTH, so it becomes 1, or the number of items on the ring angle.
        if (fields.snap && fields.steps < 1)
        {
            const auto range = stepChips::rangeOf (ring, stepAxis, shownRingItems (owner));
            fields.steps = std::max (range.step, 1);
        }
    }
    stepsChanged();
}

// Needs no press: it starts from the current count and, unlike a drag, also acts on a smooth axis,
// taking snap from the result.
void DualXYControl::Popup::wheelStepChip (int index, const juce::MouseWheelDetails& wheel)
{
    if (index < 0 || index >= 4)
        return;
    const auto chip = axisChips()[static_cast<std::size_t> (index)];
    if (chip.shift)
        return;
    const bool ring = shownFace().isRing();
    auto fields = stepChips::fieldsOf (*owner.config, ring, chip.axis);
    const auto range = stepChips::rangeOf (ring, chip.axis, shownRingItems (owner));
    // Just the sign of deltaY matters, so a large delta moves the count no further than a small
    // one.
    const int s = wheel.deltaY > 0.0f ? 1 : (wheel.deltaY < 0.0f ? -1 : 0);
    fields.steps = std::clamp (fields.steps - s * range.step, range.minimum, range.maximum);
    fields.snap = fields.steps > 0;
    stepsChanged();
}

void DualXYControl::Popup::paintAxisChips (juce::Graphics& g)
{
    const auto& scheme = owner.scheme;
    const bool ring = shownFace().isRing();
    const auto chips = axisChips();
    const auto s = layout().chipStripRect();
    const char* const labels[2] = { ring ? "ANG" : "X", ring ? "R" : "Y" };

    const auto active = [this, ring] (const AxisChip& chip)
    {
        const auto fields = stepChips::fieldsOf (*owner.config, ring, chip.axis);
        return chip.shift ? fields.role != 0 : fields.snap;
    };

    if (fullSize)
    {
        const float labelWidth = ring ? 26.0f : 16.0f;
        const float half = (s.getWidth() - 10.0f) / 2.0f;
        for (int axis = 0; axis < 2; ++axis)
        {
            const juce::Rectangle<float> area (s.getX() + static_cast<float> (axis) * (half + 10.0f), s.getY(),
                                               labelWidth, s.getHeight());
            g.setColour (scheme.line);
            const auto text =
                services().tunedText (g, "padPopup.chipAxis", area, labels[axis], 13.0f, juce::Font::bold);
            g.drawText (text, area, juce::Justification::centredLeft, true);
        }
        for (int i = 0; i < 4; ++i)
        {
            const auto& chip = chips[static_cast<std::size_t> (i)];
            const bool on = active (chip);
            const auto& area = chip.area;
            // The cast picks the 0 to 255 overload of withAlpha; a float would be read as 0 to 1.
            g.setColour (on ? scheme.accent.withAlpha (static_cast<juce::uint8> (56)) : scheme.popupShade);
            g.fillRoundedRectangle (area, 5.0f);
            g.setColour (on ? scheme.bright : scheme.border);
            g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f,
                                    area.getHeight() - 1.0f, 5.0f, on ? 1.5f : 1.0f);

            g.setColour (on ? scheme.bright : scheme.text);
            const auto text =
                services().tunedText (g, "padPopup.chipValue", area, axisChipCaption (i), 10.5f, juce::Font::bold);
            // Shares out the spare width within 3 to 6 pixels: text 30 wide in a chip of 38 gets
            // 4, and text wider than the chip gets 3 and is squeezed to no less than 70 percent.
            // The width is measured with g's current font, so keep this after tunedText, which is
            // handed g.
            const float margin =
                std::clamp ((area.getWidth() - g.getCurrentFont().getStringWidthFloat (text)) / 2.0f, 3.0f, 6.0f);
            g.drawFittedText (text, area.reduced (margin, 0.0f).toNearestInt(), juce::Justification::centred, 1, 0.7f);
        }
        return;
    }

    const float textHeight = large ? 11.0f : 9.0f;
    g.setColour (scheme.background);
    g.fillRoundedRectangle (s.getX() - 5.0f, s.getY() - 4.0f, s.getWidth() + 10.0f, s.getHeight() + 8.0f, 8.0f);
    for (int axis = 0; axis < 2; ++axis)
    {
        const auto& row = chips[static_cast<std::size_t> (axis * 2)].area;
        // 26 pixels leave a gap of 5 before the chips, which axisChips() starts at 31.
        const juce::Rectangle<float> area (s.getX(), row.getY(), 26.0f, row.getHeight());
        g.setColour (scheme.line.withAlpha (static_cast<juce::uint8> (204)));
        const auto text =
            services().tunedText (g, "padPopup.chipAxis", area, labels[axis], textHeight, juce::Font::plain);
        g.drawText (text, area, juce::Justification::centred, true);
    }
    for (int i = 0; i < 4; ++i)
    {
        const auto& chip = chips[static_cast<std::size_t> (i)];
        const bool on = active (chip);
        const auto& area = chip.area;
        g.setColour (on ? brightened (scheme.background, 0.05f) : scheme.background);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (on ? scheme.bright : scheme.border);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);

        g.setColour (on ? scheme.bright : scheme.line);
        const auto text =
            services().tunedText (g, "padPopup.chipValue", area, axisChipCaption (i), textHeight, juce::Font::plain);
        g.drawText (text, area, juce::Justification::centred, true);
    }
}

} // namespace zemra
