#pragma once

#include "curve/CurveModel.h"
#include "ui/CurveEditor.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace shaper::test
{

// A curve editor on a curve of its own, sized and in the domain the test asks for.
struct CurveViewRig
{
    model::CurveModel curve;
    ui::CurveEditor editor{ curve };

    explicit CurveViewRig (int width = 500, int height = 500, bool mirrored = false)
    {
        editor.setMirroredDomain (mirrored);
        editor.setSize (width, height);
    }

    /** Replaces the nodes by points at these positions (uids given afresh). */
    void setPoints (std::initializer_list<std::pair<float, float>> points)
    {
        std::vector<model::CurveNode> nodes;
        for (const auto& [x, y] : points)
        {
            model::CurveNode node;
            node.x = x;
            node.y = y;
            nodes.push_back (node);
        }
        ASSERT_TRUE (curve.setNodes (std::move (nodes)));
        curve.ensureNodeUids();
    }

    int nodeCount() const { return (int) curve.nodes.size(); }
    const model::CurveNode& node (int i) const { return curve.nodes[(size_t) i]; }

    /** Runs the view animation to its end, as the clock would, one frame at a time. */
    void settleView()
    {
        for (int frame = 0; frame < 1000 && (editor.getView().animating || internals (editor).isPanGliding()); ++frame)
            internals (editor).animationStep (16.0);
    }
};

} // namespace shaper::test
