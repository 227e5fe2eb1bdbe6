#pragma once

#include "state/AlgoInstance.h"
#include "state/FaceKinds.h"

#include <array>
#include <cstdint>
#include <vector>

namespace shaper::slot
{

/**
    The routing of one algorithm host: which algorithms a pad, the bender of a curve segment, the
    macro host or the TAME pad carries, and how the axes of the two-sided XY control drive their
    controls. A plain value with no shared parts: the editor keeps a working table of them, the
    processor keeps them only as trees. Message thread only.
*/
struct Slot
{
    /** 0-3 the warp pads of a stage, 4 the bender, 5 the macro host, 6 the TAME pad. */
    using Id = int;

    static constexpr Id benderId = 4;
    static constexpr Id macroHostId = 5;
    static constexpr Id tameId = 6;
    static constexpr int wheelCount = 3;

    /** One side of the XY control: a MAIN face (axes 0 and 1) and a CMD face (axes 2 and 3). On a
        ring face axis 0 is the angle, which blends the shapes and drives no control. */
    struct Side
    {
        /** Face kind id: 0 pad, 1 ring. */
        int kind = padFace;
        juce::Array<AlgoInstance> instances;
        juce::Array<Assign> assigns;
        /** The assigns are the user's own; when clear they are derived from the instances. */
        bool custom = false;
        juce::Array<Macro> macros;
        float mix = 1.0f;

        /** Renumbers `pos` and derives the assigns unless they are custom and still name an
            instance (stale custom assigns are dropped). */
        void normalise();

        /** Replaces each registered instance that may not sit on this face by the fallback's
            instance of the same index (or removes it), then normalises when anything changed. */
        void conformToFace (const Side& fallback);

        /** The first instance with that uid; null when none. */
        AlgoInstance* findInstance (int uid);
        const AlgoInstance* findInstance (int uid) const;

        /** The display name of the first control that a bound assign of the axis drives. */
        juce::String axisControlName (int axis) const;

        /** Appends a bound assign. */
        void appendAssign (int axis, int inst, int rank);

        /** The fold-shape codes of the instances, in order, at most 8. */
        std::vector<std::uint8_t> foldShapeCodes() const;
    };

    Id id = 0;
    Side main;
    Side alt;
    /** When false the alt side is kept but not written and skipped by the lookups. */
    bool hasAlt = true;
    std::array<WheelBinding, wheelCount> wheel{};

    /** The first instance with that uid on main, then on alt when hasAlt. */
    AlgoInstance* findInstance (int uid);
    const AlgoInstance* findInstance (int uid) const;

    /** A uid no instance of either side uses: one more than the largest, or, when that would pass
        the int range, the smallest positive uid not in use. */
    std::int32_t nextInstanceUid() const;

    /** The main side matches the built-in bender routing's by face kind and algorithm ids. */
    bool isDefaultSegmentRouting() const;

    /** Unbinds the wheel bindings whose instance, algorithm or control is gone; true when any was. */
    bool dropStaleWheelBindings();

    /** The uid of the instance of an algorithm that an axis of one side refers to; 0 when the
        pad sides hold none. */
    int instanceUidFor (bool onAlt, int axis, const juce::String& algoId) const;

    /** Places an instance of one pad side on the other pad side too (same uid and values); true
        when the destination holds it afterwards. */
    bool copyInstanceToSide (bool toAlt, int uid);
};

/** A stage's five pad routings in the order of ids 0, 1, 2, 3, 6. */
using PadBank = std::array<Slot, 5>;

/** A copy whose sides are conformed against the sides of the built-in bender routing. */
Slot conformSegmentSlot (const Slot& slot);

} // namespace shaper::slot
