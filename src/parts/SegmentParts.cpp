#include "parts/SegmentParts.h"

#include "chain/TreeValues.h"
#include "curve/CurveModel.h"
#include "curve/CurveNodeCompare.h"
#include "curve/NodeShaping.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper::parts
{

namespace
{
    const juce::Identifier segmentType{ "SEGMENT" };
    const juce::Identifier segType{ "SEG" };
    using namespace statekeys;
    const juce::Identifier bankKey{ "bank" };

    constexpr double neutralNodeTaper = 0.5;

    // The ranges the curve reader holds a file's nodes to. A part is outside input too, and the
    // clamped node replacement checks only that a value is finite, so the recipe is held to them
    // here; a value that is not finite is passed on for that replacement to refuse.
    constexpr int maxSegmentTypeValue = 7;
    constexpr int minSegmentCountValue = 1;
    constexpr int maxSegmentCountValue = 16;
    constexpr float maxFoldCountValue = 16.0f;

    constexpr float unbounded = std::numeric_limits<float>::infinity();

    /** One float field of the recipe: its name, where it lives in a node, its default when a
        capture finds no value, its default when an apply finds none, and its range ("foldShape"
        is mapped into the target's ring and "foldSpan" fitted to it apart from this table). */
    struct RecipeField
    {
        const char* name;
        float model::CurveNode::*member;
        double captureDefault;
        double applyDefault;
        float lowest;
        float highest;
    };

    const RecipeField tensionField{ "tension", &model::CurveNode::tension, 0.0, 0.0, -1.0f, 1.0f };

    // The fields after "count", in the order a "SEG" holds them.
    const RecipeField laterRecipeFields[] = {
        { "bendS", &model::CurveNode::bendS, 0.0, 0.0, -1.0f, 1.0f },
        { "bendEL", &model::CurveNode::bendEL, 0.0, 0.0, -1.0f, 1.0f },
        { "foldShape", &model::CurveNode::foldShape, 0.0, 0.0, -unbounded, unbounded },
        { "foldCount", &model::CurveNode::foldCount, 0.0, 0.0, 0.0f, maxFoldCountValue },
        { "foldSpan", &model::CurveNode::foldSpan, 0.0, 0.0, -unbounded, unbounded },
        { "foldHeight", &model::CurveNode::foldHeight, 1.0, 0.0, -1.0f, 1.0f },
        { "foldTaper", &model::CurveNode::foldTaper, 0.0, 0.0, -1.0f, 1.0f },
        { "foldNodeTaper", &model::CurveNode::foldNodeTaper, neutralNodeTaper, neutralNodeTaper, 0.0f, 1.0f },
        { "shapeW0", &model::CurveNode::shapeW0, 0.0, 0.0, 0.0f, 1.0f },
        { "shapeW1", &model::CurveNode::shapeW1, 1.0, 0.0, 0.0f, 1.0f },
    };

    bool isNumber (const juce::var& value)
    {
        return value.isDouble() || value.isInt() || value.isInt64() || value.isBool();
    }

    /** Rounds to single precision as IEEE arithmetic does: beyond the float range is infinity. */
    float toSingle (double value)
    {
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        if (std::isfinite (value) && std::abs (value) > largest)
            return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return static_cast<float> (value);
    }

    /** Within the range when finite; a value that is not finite stays as it is. */
    float clampFinite (float value, float lowest, float highest)
    {
        return std::isfinite (value) ? std::clamp (value, lowest, highest) : value;
    }

    int readInteger (const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
    {
        return chain::readClampedInt (tree[key], fallback, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max());
    }

    bool readFlag (const juce::ValueTree& tree, const juce::Identifier& key)
    {
        return chain::readInt64 (tree[key], 0) != 0;
    }

    /** The ring text of a curve tree: its "foldBank", or the default ring when it has none. */
    juce::String ringText (const juce::ValueTree& curve)
    {
        const auto text = chain::readText (curve[foldBankKey]);
        if (text.trim().isNotEmpty())
            return text;
        juce::StringArray ids;
        for (const auto id : model::defaultFoldBank)
            ids.add (juce::String (static_cast<int> (id)));
        return ids.joinIntoString (" ");
    }

    /** The left node of the segment: the NODE child at that position, invalid when absent. */
    juce::ValueTree sourceNode (const juce::ValueTree& curve, int segment)
    {
        int position = 0;
        for (const auto& child : curve)
        {
            if (!child.hasType (nodeType))
                continue;
            if (position++ == segment)
                return child;
        }
        return {};
    }

    /** The curve tree the stage layer is edited as: while layer A's edits go to the stage's ghost
        (a stage with saved frames, the position on the ghost), the ghost's curve from the state's
        "GHOST" child (a reset line stands in for layer A then); else the layer's own. Applying
        writes into that same curve, so a segment saved and applied back keeps its recipe. */
    juce::ValueTree editedCurveTree (ShaperAudioProcessor& processor, const juce::ValueTree& state, int stage,
                                     int layer)
    {
        const bool ghostEdited =
            layer == 0 && static_cast<unsigned> (stage) < 12u &&
            &processor.model().curveForEdit (stage, 0) != &processor.stageArea().stage (stage).layers[0];
        if (ghostEdited)
            for (const auto& child : state)
                if (child.hasType (ghostType) && chain::readInt64 (child[ghostStageKey], -1) == stage)
                    if (const auto curve = child.getChildWithName (curveType); curve.isValid())
                        return curve;
        return MorphEngine::findStageCurveTree (state, stage, layer);
    }

    /** The node with the recipe written in, foldShape given already mapped into the target's
        ring. */
    model::CurveNode withRecipe (model::CurveNode node, const juce::ValueTree& seg, float foldShape, int ringSize)
    {
        node.type = static_cast<std::uint8_t> (chain::readClampedInt (seg[nodeTypeKey], 0, 0, maxSegmentTypeValue));
        node.count = chain::readClampedInt (seg[nodeCountKey], 0, minSegmentCountValue, maxSegmentCountValue);
        node.tension = clampFinite (toSingle (doubleProperty (seg, tensionField.name, tensionField.applyDefault)),
                                    tensionField.lowest, tensionField.highest);
        for (const auto& field : laterRecipeFields)
        {
            const float value = toSingle (doubleProperty (seg, field.name, field.applyDefault));
            node.*field.member = clampFinite (value, field.lowest, field.highest);
        }
        node.foldShape = foldShape;
        const auto span = static_cast<float> (ringSize);
        node.foldSpan = clampFinite (node.foldSpan, -span, span);
        if (std::isfinite (node.shapeW0) && std::isfinite (node.shapeW1) && node.shapeW0 >= node.shapeW1)
        {
            node.shapeW0 = 0.0f;
            node.shapeW1 = 1.0f;
        }
        node.shapeRev = readFlag (seg, shapeRevKey) ? 1 : 0;
        return node;
    }

} // namespace

float floatProperty (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto& value = tree[name];
    return tree.isValid() && isNumber (value) ? toSingle (static_cast<double> (value)) : 0.0f;
}

double doubleProperty (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
{
    const auto& value = tree[name];
    if (!tree.isValid() || !isNumber (value))
        return fallback;
    return static_cast<double> (toSingle (static_cast<double> (value)));
}

std::vector<int> parseRing (const juce::String& bank)
{
    std::vector<int> ring;
    if (bank.isEmpty())
        return ring;
    juce::StringArray tokens;
    tokens.addTokens (bank, " ", "");
    ring.reserve (static_cast<size_t> (tokens.size()));
    for (const auto& token : tokens)
    {
        const auto id = chain::parseDecimal (token);
        // An id no ring can hold never matches a destination shape.
        ring.push_back (id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max()
                            ? static_cast<int> (id)
                            : -1);
    }
    return ring;
}

double remapFoldShape (const std::vector<int>& source, const std::vector<int>& destination, double position)
{
    const auto n = static_cast<double> (source.size());
    if (source.empty() || destination.empty())
        return position;
    // A position read from a file may be NaN or infinite: it has no place in any ring and must not
    // reach the conversion to an index. The node replacement refuses it later.
    if (!std::isfinite (position))
        return position;

    // Wrapped into 0 <= b < n; fmod keeps a huge position inside the ring where
    // position - floor (position / n) * n would round outside it.
    double b = std::fmod (position, n);
    if (b < 0.0)
        b += n;
    if (!(b < n))
        b = 0.0;

    const double whole = std::clamp (std::floor (b), 0.0, n - 1.0);
    const auto k = static_cast<size_t> (whole);
    const double fraction = b - whole;
    const auto found = std::find (destination.begin(), destination.end(), source[k]);
    if (found == destination.end())
        return position;
    return static_cast<double> (found - destination.begin()) + fraction;
}

juce::ValueTree captureSegmentPart (ShaperAudioProcessor& processor, const juce::ValueTree& state,
                                    const Address& address)
{
    const auto curve = editedCurveTree (processor, state, address.stage, address.layer == 1 ? 1 : 0);
    const auto node = sourceNode (curve, address.segment);

    juce::ValueTree seg (segType);
    seg.setProperty (nodeTypeKey, readInteger (node, nodeTypeKey, 0), nullptr);
    seg.setProperty (tensionField.name, doubleProperty (node, tensionField.name, tensionField.captureDefault), nullptr);
    seg.setProperty (nodeCountKey, readInteger (node, nodeCountKey, 4), nullptr);
    for (const auto& field : laterRecipeFields)
    {
        const double value = doubleProperty (node, field.name, field.captureDefault);
        if (field.member == &model::CurveNode::foldNodeTaper && value == neutralNodeTaper)
            continue; // written only when it differs from the neutral taper
        seg.setProperty (field.name, value, nullptr);
    }
    seg.setProperty (shapeRevKey, readFlag (node, shapeRevKey), nullptr);
    seg.setProperty (bankKey, ringText (curve), nullptr);

    juce::ValueTree payload (segmentType);
    payload.appendChild (seg, nullptr);
    return payload;
}

bool applySegmentPart (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                       juce::String*)
{
    const auto seg = payload.getChildWithName (segType);
    if (!seg.isValid() || static_cast<unsigned> (address.stage) >= 12u)
        return false;

    const int layer = address.layer == 1 ? 1 : 0;
    auto& target = processor.model().curveForEdit (address.stage, layer);
    const int count = std::max (static_cast<int> (target.nodes.size()) - 1, 0);

    const auto source = parseRing (chain::readText (seg[bankKey]));
    const std::vector<int> destination (target.foldBank.begin(), target.foldBank.end());
    const auto foldShape = toSingle (remapFoldShape (source, destination, doubleProperty (seg, foldShapeKey, 0.0)));
    const int ringSize = destination.size() < 2 ? 1 : static_cast<int> (destination.size());

    std::vector<int> indices (address.segments.begin(), address.segments.end());
    if (indices.empty())
        for (int i = 0; i < count; ++i)
            indices.push_back (i);

    for (const int i : indices)
    {
        if (i < 0 || i >= count)
            continue;
        // A node with a value that is not finite is refused whole: that segment keeps its recipe.
        const auto node = withRecipe (target.nodes[static_cast<size_t> (i)], seg, foldShape, ringSize);
        target.replaceNodeClamped (i, node);
        if (model::nodeIsFinite (node))
            target.dirty = true; // the recipe's continuous fields may have changed alone
    }

    processor.model().commitCurveEdit (address.stage, layer, -1.0f);
    return true;
}

} // namespace shaper::parts
