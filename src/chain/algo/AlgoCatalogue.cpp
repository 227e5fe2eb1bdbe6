/*
 * Describes the algorithms as rows of data: identity, display, placement, controls with their
 * ranges, and the kernel that does the work where one is attached here. Small constexpr builders
 * compose each row, describe first and then wrappers that add a kernel or recipe flags. The rows
 * form three tables with different lifetimes: the catalogue and the group are built on first
 * request and counted, while the constant descriptors are computed at compile time. Callers get
 * views, pointer and length, into static storage, so there is nothing for them to free.
 */
#include "chain/algo/AlgoCatalogue.h"

#include "chain/algo/FilterKernels.h"
#include "chain/algo/HarmonicShapers.h"
#include "chain/algo/PointKernels.h"
#include "chain/algo/SlewKernel.h"
#include "chain/algo/TameKernels.h"
#include "chain/algo/WarpLanes.h"

#include <atomic>

namespace shaper::algo
{

namespace
{
    // Display kinds, placements and op classes as the rows use them.
    constexpr int displayCurve = 1;
    constexpr int displaySmoothing = 2;
    constexpr int displayTransform = 3;
    // Used by the four constant rows SUB, BREATH, JITTER and CORRODE, which also carry no kernel
    // in this table.
    constexpr int displayNone = 6;

    constexpr int placementTableWide = AlgoDesc::placementTableWide;
    // Goes with withNodeState: the two rows placed here, PULL and GRAVITY, are the ones given a
    // node-state kernel. Keep the placement and the kind of kernel in step when adding a row.
    constexpr int placementNodeState = 6;
    constexpr int placementRecipe = 7;

    // Only SOFT uses this stage; the other table-wide rows run at stage 4.
    constexpr int stageFinalTransfer = 5;

    // Frequency controls hold log2 of the frequency, so equal travel is an equal musical interval:
    // adding 1 doubles the frequency, and 9.965784 to 10.965784 is 1000 Hz to 2000 Hz. The full
    // range from 40 Hz to 16000 Hz spans about 8.64 octaves.
    constexpr float log2Of40Hz = 5.321928f;
    constexpr float log2Of16000Hz = 13.965784f;
    constexpr float log2Of2000Hz = 10.965784f;
    constexpr float log2Of1000Hz = 9.965784f;
    // Largest 16-bit value. A float holds every integer up to 2^24 exactly, so each seed from 0 to
    // 65535 survives being stored as a control value.
    constexpr float maxSeed = 65535.0f;

    // Atomic because a first request, which triggers the build, and a read of the count may come
    // from different threads.
    std::atomic<int> catalogueBuilds{ 0 };
    std::atomic<int> groupBuilds{ 0 };
    // Fails the build on a platform where an atomic int would need a lock, so reading a count can
    // never wait on one.
    static_assert (std::atomic<int>::is_always_lock_free);

    constexpr AlgoParam control (const char* name, float min, float max, float def)
    {
        return makeControl (name, min, max, def);
    }

    /** A control whose neutral (and default) is its warp lane's. */
    constexpr AlgoParam laneControl (const char* name, float min, float max, float def, const char* laneKey)
    {
        // A negative index selects a neutral of 0 instead of reading outside warpLaneNeutral. A
        // mistyped key therefore does not stop the row from being built, so check the key against
        // the lane table when adding a control.
        const int lane = warpLaneIndex (laneKey);
        return makeControl (name, min, max, def)
            .withLane (laneKey, lane >= 0 ? warpLaneNeutral[(std::size_t) lane] : 0.0f);
    }

    // Fills the fields common to all rows; whatever it does not assign keeps the default from
    // AlgoDesc. Kernels and recipe flags are added afterwards by the wrappers, which take the
    // finished descriptor by value and return the changed copy.
    template <typename... Params>
    constexpr AlgoDesc describe (const char* id, const char* caption, AlgoCategory category, int displayKind,
                                 int placement, int stage, int axisCount, int opClass, Params... params)
    {
        static_assert (sizeof...(Params) >= 1 && sizeof...(Params) <= 5, "an algorithm has 1 to 5 controls");

        AlgoDesc desc;
        desc.id = id;
        desc.caption = caption;
        desc.category = (std::int32_t) category;
        desc.displayKind = displayKind;
        desc.placement = placement;
        desc.stage = stage;
        // Given separately from the number of controls because it may be smaller: SYNC has four
        // controls but three axes, and TAYLOR has four controls but two axes. Adding a control
        // does not change it by itself.
        desc.axisCount = axisCount;
        // Stored in eight bits, so the int argument must stay within 0 to 255; the rows use 0 to
        // 3.
        desc.opClass = (std::uint8_t) opClass;
        // Counted from the arguments, so it cannot drift from the controls listed in the row.
        desc.controlCount = (std::int32_t) sizeof...(Params);
        // Slots after the last argument are value-initialised. Readers must stop at controlCount:
        // for a row with two controls, only indices 0 and 1 hold real entries.
        const std::array<AlgoParam, maxControls> controls{ { params... } };
        desc.controls = controls;
        return desc;
    }

    /** A segment recipe keeps its values in the curve, not in a routing instance; of the recipes
        only the bends (not the fold shapes) may sit on a pad face. */
    constexpr AlgoDesc recipe (AlgoDesc desc)
    {
        desc.segmentRecipe = 1;
        desc.valueHolding = 0;
        // Reads the category, so the descriptor must already have come through describe. S and E/L
        // are in the shape category and get 1; the five fold recipes get 0.
        desc.padPlacement = desc.category == (std::int32_t) AlgoCategory::fold ? 0 : 1;
        return desc;
    }

    // Attaches a kernel that has the table signature. The kernel types differ between the four
    // wrappers, and each wrapper writes its own field, so the choice of wrapper decides which kind
    // of work the row does. The placement passed to describe is not checked against it.
    constexpr AlgoDesc withTable (AlgoDesc desc, TableKernel kernel)
    {
        desc.tableKernel = kernel;
        return desc;
    }

    constexpr AlgoDesc withNodeState (AlgoDesc desc, NodeStateKernel kernel)
    {
        desc.nodeStateKernel = kernel;
        return desc;
    }

    // Used by PINCH and MIRROR, the two constant rows that supply a position kernel rather than a
    // value kernel.
    constexpr AlgoDesc withPosition (AlgoDesc desc, PositionKernel kernel)
    {
        desc.nodePositionKernel = kernel;
        return desc;
    }

    constexpr AlgoDesc withValue (AlgoDesc desc, ValueKernel kernel, PrepareHook prepare = nullptr)
    {
        desc.valueKernel = kernel;
        // Stays null unless the row passes a hook. PAINT, SHAPE-OF and VOWEL pass one, each named
        // after its kernel; such a pair belongs together, so replace both when swapping the
        // kernel.
        desc.prepare = prepare;
        return desc;
    }

    // Gives the five fold recipes one shared shape: stage 3, one axis, op class 0 and a COUNT from
    // 0 to 16 that starts at 0. They differ only in id and caption, so a change here reaches all
    // five.
    constexpr AlgoDesc foldRecipe (const char* id, const char* caption)
    {
        return recipe (describe (id, caption, AlgoCategory::fold, displayCurve, placementRecipe, 3, 1, 0,
                                 control ("COUNT", 0.0f, 16.0f, 0.0f)));
    }

    using S = AlgoCategory;

    // The rows read one control per line.
    // clang-format off

    std::array<AlgoDesc, catalogueCount> buildCatalogue()
    {
        // Counts the build itself, not the requests: the function-local static in catalogue()
        // calls this once, however often the catalogue is asked for.
        catalogueBuilds.fetch_add (1);

        // Row order is the index order seen through the view. An extra row beyond catalogueCount
        // does not compile, but a missing one leaves a default descriptor at the end without an
        // error, so change the count together with the rows. In the stepped controls the argument
        // of asStepped equals maximum minus minimum, which makes one step per integer: STEP runs 0
        // to 31 with 31 steps, giving 32 positions. Widening such a range means changing its step
        // count too.
        return { {
            describe ("warp.sync", "SYNC", S::fold, displayCurve, 1, 1, 3, 1,
                      laneControl ("SYNC", 1.0f, 16.0f, 1.0f, "wSync").withUnit ("x"),
                      laneControl ("ANCHOR", -1.0f, 0.0f, 0.0f, "wSyncAnc"),
                      laneControl ("SKEW", -1.0f, 1.0f, 0.0f, "wSyncSkw").asBipolar(),
                      laneControl ("FOLD", 0.0f, 1.0f, 0.0f, "wSyncFold").asToggle()),
            describe ("warp.quantize", "STEP", S::texture, displayCurve, 2, 3, 1, 1,
                      laneControl ("STEP", 0.0f, 31.0f, 0.0f, "wQuant").asStepped (31)),
            describe ("warp.wiggle", "WIGGLE", S::texture, displayCurve, 3, 3, 2, 1,
                      laneControl ("HZ", 0.5f, 16.0f, 1.0f, "wWigRate").withUnit ("Hz"),
                      laneControl ("AMP", 0.0f, 1.0f, 0.0f, "wWigAmt").percent()),
            describe ("warp.coil", "COIL", S::tame, displaySmoothing, placementTableWide, 4, 5, 1,
                      laneControl ("SLEW", 0.0f, 1.0f, 0.0f, "wSlew").percent(),
                      control ("AMOUNT", 0.0f, 3.0f, 1.0f).withUnit ("x"),
                      control ("FOCUS", -3.0f, 12.0f, 3.0f),
                      control ("CURL", 1.0f, 3.0f, 1.0f),
                      control ("PIVOT", -1.0f, 1.0f, 1.0f).asBipolar()),
            describe ("xform.stretch", "STRETCH", S::shape, displayTransform, 4, 0, 3, 1,
                      laneControl ("X", -1.0f, 1.0f, 0.0f, "wXfX").asBipolar(),
                      laneControl ("Y", -1.0f, 1.0f, 0.0f, "wXfY").asBipolar(),
                      laneControl ("ANCHOR", -1.0f, 0.0f, 0.0f, "wXfAnc")),
            describe ("xform.radial", "RADIAL", S::shape, displayTransform, 4, 0, 2, 1,
                      laneControl ("R", -1.0f, 1.0f, 0.0f, "wXfR").asBipolar(),
                      laneControl ("ANCHOR", -1.0f, 0.0f, 0.0f, "wXfRAnc")),
            describe ("xform.skew", "SKEW", S::shape, displayTransform, 4, 0, 3, 1,
                      laneControl ("SKX", -1.0f, 1.0f, 0.0f, "wXfSkX").asBipolar(),
                      laneControl ("SKY", -1.0f, 1.0f, 0.0f, "wXfSkY").asBipolar(),
                      laneControl ("ANCHOR", -1.0f, 0.0f, 0.0f, "wXfSkAnc")),
            describe ("warp.gamma", "GAMMA", S::shape, displayCurve, 2, 1, 2, 1,
                      laneControl ("GAMMA", -1.0f, 1.0f, 0.0f, "wGamma").asBipolar(),
                      laneControl ("ANCHOR", -1.0f, 0.0f, 0.0f, "wGammaAnc")),
            describe ("warp.ripple", "RIPPLE", S::texture, displayCurve, 2, 3, 2, 1,
                      laneControl ("RATE", 0.0f, 16.0f, 1.0f, "wRipRate"),
                      laneControl ("AMT", 0.0f, 1.0f, 0.0f, "wRipAmt").percent()),
            describe ("warp.comb", "COMB", S::texture, displayCurve, 3, 3, 2, 1,
                      laneControl ("RATE", 0.0f, 16.0f, 1.0f, "wCombRate"),
                      laneControl ("AMT", 0.0f, 1.0f, 0.0f, "wCombAmt").percent()),
            describe ("warp.harmonic", "HARM", S::texture, displayCurve, 2, 1, 2, 2,
                      laneControl ("H3", -1.0f, 1.0f, 0.0f, "wHarm3").asBipolar(),
                      laneControl ("H5", -1.0f, 1.0f, 0.0f, "wHarm5").asBipolar()),
            describe ("warp.xcrush", "XCRUSH", S::texture, displayCurve, 1, 3, 1, 1,
                      laneControl ("XCR", 0.0f, 32.0f, 0.0f, "wXCrush").asStepped (32)),
            describe ("warp.bounce", "BOUNCE", S::fold, displayCurve, 2, 3, 1, 2,
                      laneControl ("BNC", 0.0f, 1.0f, 0.0f, "wBounce").percent()),
            describe ("curve.lp", "LP", S::tame, displaySmoothing, placementTableWide, 4, 1, 1,
                      laneControl ("LP", 0.0f, 1.0f, 0.0f, "wLp").percent()),
            describe ("curve.rotate", "ROTATE", S::shape, displayCurve, placementTableWide, 4, 1, 1,
                      control ("ROT", -1.0f, 1.0f, 0.0f).percent().asBipolar()),
            recipe (describe ("bend.s", "S", S::shape, displayCurve, placementRecipe, 1, 1, 0,
                              control ("S", -1.0f, 1.0f, 0.0f).asBipolar())),
            recipe (describe ("bend.el", "E/L", S::shape, displayCurve, placementRecipe, 1, 1, 0,
                              control ("EL", -1.0f, 1.0f, 0.0f).asBipolar())),
            foldRecipe ("fold.saw", "SAW"),
            foldRecipe ("fold.sine", "SINE"),
            foldRecipe ("fold.tri", "TRI"),
            foldRecipe ("fold.sqr", "SQR"),
            foldRecipe ("fold.step", "STEP"),
        } };
    }

    std::array<AlgoDesc, groupCount> buildGroup()
    {
        // Kept apart from the catalogue's count, since either table can be built without the
        // other.
        groupBuilds.fetch_add (1);

        // Where a control here is given an explicit neutral, its default is the same value, so a
        // newly created instance starts at neutral; ENDS shows that this need not be 0, as both
        // are 1. SLEW takes its neutral from a warp lane instead. SOFT is the one row without a
        // kernel in this table. The number of rows must match groupCount, because a shortfall
        // would be filled with default descriptors.
        return { {
            withTable (describe ("tame.squeeze", "SQUEEZE", S::tame, displaySmoothing, placementTableWide, 4, 2, 1,
                                 control ("SQUEEZE", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("FIT", 0.0f, 1.0f, 1.0f).percent(),
                                 control ("DEGREE", 1.0f, 7.0f, 3.0f)),
                       tameSqueezeKernel),
            withNodeState (describe ("tame.pull", "PULL", S::tame, displaySmoothing, placementNodeState, 0, 1, 0,
                                     control ("PULL", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent()),
                           tamePullKernel),
            withNodeState (describe ("tame.gravity", "GRAVITY", S::tame, displaySmoothing, placementNodeState, 0, 1, 0,
                                     control ("GRAVITY", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent()),
                           tameGravityKernel),
            withTable (describe ("tame.round", "ROUND", S::tame, displaySmoothing, placementTableWide, 4, 2, 1,
                                 control ("RADIUS", 0.0f, 0.5f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("AMOUNT", 0.0f, 1.0f, 1.0f).percent()),
                       tameRoundKernel),
            withTable (describe ("tame.iron", "IRON", S::tame, displaySmoothing, placementTableWide, 4, 2, 1,
                                 control ("REACH", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("EDGE", 0.0f, 1.0f, 0.25f).percent()),
                       tameIronKernel),
            withTable (describe ("tame.taylor", "TAYLOR", S::tame, displaySmoothing, placementTableWide, 4, 2, 1,
                                 control ("AMOUNT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("FIT", 0.0f, 1.0f, 1.0f).percent(),
                                 control ("ORDER", 1.0f, 5.0f, 2.0f).asStepped (4),
                                 control ("FUND", 0.0625f, 1.0f, 0.125f).withUnit ("cyc")),
                       tameTaylorKernel),
            withTable (describe ("filter.hp", "HIGHPASS", S::tame, displaySmoothing, placementTableWide, 4, 1, 1,
                                 control ("CUT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent()),
                       filterHighpassKernel),
            withTable (describe ("filter.morpho", "ERODE", S::tame, displaySmoothing, placementTableWide, 4, 1, 1,
                                 control ("WIDTH", -1.0f, 1.0f, 0.0f).withNeutral (0.0f).percent().asBipolar()),
                       filterMorphoKernel),
            withTable (describe ("tame.slew", "SLEW", S::tame, displaySmoothing, placementTableWide, 4, 1, 1,
                                 laneControl ("SLEW", 0.0f, 1.0f, 0.0f, "wTSlew").percent()),
                       tameSlewKernel),
            describe ("tame.soften", "SOFT", S::tame, displaySmoothing, placementTableWide, stageFinalTransfer, 2, 0,
                      control ("ZERO", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).withUnit ("softW"),
                      control ("ENDS", 0.0f, 1.0f, 1.0f).withNeutral (1.0f).withUnit ("softWE")),
        } };
    }

    // Must remain usable in a constant expression, because constantTable is evaluated from it at
    // compile time. Any builder or control modifier called in a row therefore has to be constexpr,
    // and a row that breaks this fails to compile.
    constexpr std::array<AlgoDesc, constantCount> makeConstantDescriptors()
    {
        // Each row has at least one control with a neutral equal to its default, and FOLDBACK has
        // two: GAIN at 0 and THRESH at 1. The index given to withCompanionSwitch counts controls
        // from 0, so the 2 on WIDTH in CORRODE means BLEND, after FREQ at 0 and AMOUNT at 1.
        // Inserting or moving a control ahead of BLEND requires a new index. As in the other
        // tables, constantCount must follow the number of rows.
        return { {
            withValue (describe ("fold.pulse", "PULSE", S::fold, displayCurve, 3, 3, 3, 1,
                                 control ("DEPTH", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("WIDTH", 0.05f, 0.95f, 0.5f).percent(),
                                 control ("COUNT", 1.0f, 16.0f, 4.0f).withUnit ("x")),
                       foldPulseKernel),
            withValue (describe ("warp.cheby", "CHEBY", S::texture, displayCurve, 2, 2, 2, 2,
                                 control ("AMT", -1.0f, 1.0f, 0.0f).withNeutral (0.0f).percent().asBipolar(),
                                 control ("ORDER", 2.0f, 12.0f, 3.0f)),
                       warpChebyKernel),
            withPosition (describe ("warp.pinch", "PINCH", S::shape, displayCurve, 1, 0, 2, 1,
                                    control ("FOCUS", -1.0f, 1.0f, 0.0f).asBipolar(),
                                    control ("PINCH", -1.0f, 1.0f, 0.0f).withNeutral (0.0f).percent().asBipolar()),
                          warpPinchKernel),
            withPosition (describe ("warp.mirror", "MIRROR", S::shape, displayCurve, 1, 0, 1, 1,
                                    control ("PIVOT", -1.0f, 1.0f, 1.0f).withNeutral (1.0f).asBipolar()),
                          warpMirrorKernel),
            withValue (describe ("warp.foldback", "FOLDBACK", S::fold, displayCurve, 2, 2, 2, 2,
                                 control ("GAIN", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("THRESH", 0.05f, 1.0f, 1.0f).withNeutral (1.0f).percent(),
                                 control ("FOLDS", 1.0f, 16.0f, 8.0f).asStepped (15)),
                       warpFoldbackKernel),
            withValue (describe ("quantize.soft", "TERRACE", S::texture, displayCurve, 2, 3, 2, 1,
                                 control ("TERRACE", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("STEPS", 2.0f, 32.0f, 9.0f).asStepped (30)),
                       quantizeSoftKernel),
            withValue (describe ("fold.softsat", "SOFTSAT", S::shape, displayCurve, 2, 2, 2, 2,
                                 control ("AMT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("DRIVE", 0.5f, 10.0f, 3.0f).withUnit ("x")),
                       foldSoftsatKernel),
            withValue (describe ("warp.paint", "PAINT", S::texture, displayCurve, 2, 2, 2, 2,
                                 control ("REACH", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("BALANCE", -1.0f, 1.0f, 0.0f).percent().asBipolar(),
                                 control ("MIX", 0.0f, 1.0f, 1.0f).percent(),
                                 control ("ORDER", 2.0f, 12.0f, 8.0f).asStepped (10),
                                 control ("FLAT", 0.0f, 1.0f, 0.0f).asToggle()),
                       warpPaintKernel, warpPaintPrepare),
            withValue (describe ("warp.shapeof", "SHAPE-OF", S::texture, displayCurve, 2, 2, 2, 2,
                                 control ("TARGET", 0.0f, 2.0f, 0.0f),
                                 control ("AMOUNT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("ORDER", 2.0f, 12.0f, 9.0f).asStepped (10),
                                 control ("FLAT", 0.0f, 1.0f, 0.0f).asToggle()),
                       warpShapeofKernel, warpShapeofPrepare),
            withValue (describe ("filter.vowel", "VOWEL", S::texture, displayCurve, 2, 2, 2, 2,
                                 control ("VOWEL", 0.0f, 4.0f, 0.0f),
                                 control ("DEPTH", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("SHIFT", 0.5f, 2.0f, 1.0f).withUnit ("x"),
                                 control ("FLAT", 0.0f, 1.0f, 0.0f).asToggle()),
                       filterVowelKernel, filterVowelPrepare),
            withValue (describe ("noise.grain", "GRAIN", S::texture, displayCurve, 3, 3, 2, 1,
                                 control ("AMOUNT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("DENSITY", 1.0f, 10.0f, 6.0f).asStepped (9).asReseed(),
                                 control ("SEED", 0.0f, maxSeed, 0.0f).asStepped (65535).asReseed()),
                       noiseGrainKernel),
            withValue (describe ("noise.latch", "NOISE", S::texture, displayCurve, 3, 3, 2, 2,
                                 control ("COLOR", 0.0f, 1.0f, 0.35f).percent(),
                                 control ("LEVEL", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                                 control ("SEED", 0.0f, maxSeed, 0.0f).asStepped (65535).asReseed()),
                       noiseLatchKernel),
            describe ("warp.sub", "SUB", S::afterCurve, displayNone, 2, 2, 2, 3,
                      control ("DEPTH", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                      control ("TONE", 0.0f, 1.0f, 0.5f).percent()),
            describe ("noise.breath", "BREATH", S::afterCurve, displayNone, 3, 3, 2, 3,
                      control ("PLACE", 0.0f, 1.0f, 0.0f).percent(),
                      control ("AMOUNT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                      control ("COLOR", 0.0f, 1.0f, 1.0f).percent(),
                      control ("TRACK", -1.0f, 1.0f, 0.0f).percent().asBipolar()),
            describe ("noise.jitter", "JITTER", S::texture, displayNone, 3, 3, 2, 0,
                      control ("FREQ", log2Of40Hz, log2Of16000Hz, log2Of2000Hz).withUnit ("log2Hz"),
                      control ("AMOUNT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent()),
            describe ("noise.erode", "CORRODE", S::afterCurve, displayNone, 3, 3, 2, 0,
                      control ("FREQ", log2Of40Hz, log2Of16000Hz, log2Of1000Hz).withUnit ("log2Hz"),
                      control ("AMOUNT", 0.0f, 1.0f, 0.0f).withNeutral (0.0f).percent(),
                      control ("BLEND", 0.0f, 1.0f, 1.0f).percent(),
                      control ("WIDTH", 0.25f, 4.0f, 1.0f).withUnit ("oct").withCompanionSwitch (2), // acts through BLEND
                      control ("STEREO", 0.0f, 1.0f, 0.0f).percent()),
        } };
    }
    // clang-format on
} // namespace

namespace
{
    // Evaluated by the compiler, so the constant descriptors exist before any code runs.
    constexpr std::array<AlgoDesc, constantCount> constantTable = makeConstantDescriptors();
} // namespace

// Copying a constexpr array is constant initialisation, so static initialisers in other
// translation units can read this table whatever order they run in. The copy has its own storage
// outside the unnamed namespace, and it is the one the view below points into.
const std::array<AlgoDesc, constantCount> constantDescriptors = constantTable;

// Builds the table on the first call. The language guarantees that concurrent first callers wait
// for a single build, and that later calls reuse it, so the pointer in the view is the same each
// time and stays valid while the program runs.
AlgoView catalogue()
{
    static const std::array<AlgoDesc, catalogueCount> table = buildCatalogue();
    return { table.data(), (std::int32_t) table.size() };
}

// Follows the same build-once pattern with its own static table, so the first request for the
// group pays for its build even when the catalogue already exists.
AlgoView groupDescriptors()
{
    static const std::array<AlgoDesc, groupCount> table = buildGroup();
    return { table.data(), (std::int32_t) table.size() };
}

// Can be noexcept because nothing is built here: it only takes the address and length of an array
// that is already initialised, with no first-call cost and no build count.
AlgoView constantDescriptorsView() noexcept
{
    return { constantDescriptors.data(), (std::int32_t) constantDescriptors.size() };
}

// Gives 0 before the first call of catalogue() and 1 from then on, because the build runs only
// inside that function's static initialisation. Reading the count does not itself trigger a build.
int catalogueBuildCount() noexcept
{
    return catalogueBuilds.load();
}

// Moves from 0 to 1 with the first groupDescriptors() call, independently of the catalogue's
// count.
int groupBuildCount() noexcept
{
    return groupBuilds.load();
}

} // namespace shaper::algo
