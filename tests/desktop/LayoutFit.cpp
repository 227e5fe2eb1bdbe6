/*
 * Tests whether the texts of a component tree fit where they are drawn, in three passes that
 * check() runs one after the other. The first lays label and button texts out again, the second
 * paints each component alone and measures the texts recorded meanwhile, and the third paints the
 * whole tree through a renderer that compares glyph ink with the clip. The passes hand what they
 * find to add(), which drops repeats, so the list grows over several checks until report() joins
 * it. The root gives the coordinates and ends the walks through the parents, while the tree
 * checked may be just a part of it.
 */
#include "LayoutFit.h"

#include "state/TuneKeys.h"

#include <functional>

namespace shaper::test
{
namespace
{
    // Text positions and widths are sub-pixel numbers: a glyph that crosses its box by less than
    // this still draws inside the box's pixels.
    constexpr float slackPixels = 0.75f;
    // The framework's fitted text squashes a line to this share of its width before it shortens it.
    constexpr float fittedMinimumScale = 0.7f;
    // The line limit for button texts; labels work theirs out from their height instead.
    constexpr int textButtonMaxLines = 2;

    // Used on both sides of the test for cut text, because a line break may swallow a blank: "Load
    // preset" laid out as "Load" and "preset" still compares equal, as "Loadpreset".
    juce::String withoutWhitespace (const juce::String& text)
    {
        juce::String result;
        for (auto c : text)
            if (!juce::CharacterFunctions::isWhitespace (c))
                result << juce::String::charToString (c);
        return result;
    }

    // Joins the words with single blanks, so a line broken at a blank compares equal to the
    // unbroken text. A break inside a word leaves a blank too many: "Reso" and "nance" become
    // "Reso nance", which differs from "Resonance".
    juce::String collapsedWhitespace (const juce::String& text)
    {
        auto words = juce::StringArray::fromTokens (text, " \t\r\n", {});
        words.removeEmptyStrings();
        return words.joinIntoString (" ");
    }

    /** The glyphs' texts, one per baseline. */
    juce::StringArray linesOf (juce::GlyphArrangement& glyphs)
    {
        juce::StringArray lines;
        // Not used before the first glyph sets it, since an empty list opens a line whatever the
        // height.
        float baseline = 0.0f;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);
            if (lines.isEmpty() || std::abs (glyph.getBaselineY() - baseline) > 0.5f)
            {
                // A glyph more than half a pixel away from the height of the current line's first
                // glyph begins a new line.
                lines.add ({});
                baseline = glyph.getBaselineY();
            }
            lines.getReference (lines.size() - 1) << juce::String::charToString (glyph.getCharacter());
        }
        return lines;
    }

    // The bounds of the outlines, not of the advance widths. Blanks have no outline, so a text of
    // blanks gives an empty rectangle, which checkInkInside passes over.
    juce::Rectangle<float> inkOf (const juce::GlyphArrangement& glyphs)
    {
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds();
    }

    // The baseline lies at y = 0, so the position says nothing about a box; the caller takes just
    // the height.
    juce::Rectangle<float> inkOfLine (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return inkOf (glyphs);
    }

    juce::String describeRect (juce::Rectangle<float> r)
    {
        return "(" + juce::String (r.getX(), 1) + ", " + juce::String (r.getY(), 1) + ", " +
               juce::String (r.getWidth(), 1) + " x " + juce::String (r.getHeight(), 1) + ")";
    }

    // Tests the component and its parents up to the tree, the tree included, because visibility is
    // looked at before the match.
    bool showingWithin (const juce::Component& component, const juce::Component& tree)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (!c->isVisible())
                return false;
            if (c == &tree)
                return true;
        }
        // The walk ran out of parents without meeting the tree, and every one of them was visible.
        return true;
    }

    // A software renderer that sees each glyph before drawing it and reports the glyphs whose ink
    // the current clip cuts at the top or the bottom while part of them shows.
    class GlyphClipRenderer final : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using Report = std::function<void (juce::juce_wchar, juce::Rectangle<float> ink, juce::Rectangle<int> clip)>;

        // The callback runs in the middle of painting, so whatever it refers to has to outlive the
        // renderer.
        GlyphClipRenderer (const juce::Image& image, Report reportCut)
            : juce::LowLevelGraphicsSoftwareRenderer (image)
            , report (std::move (reportCut))
        {
        }

        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
        {
            // The clip is null once clipping has left no area; a glyph that cannot show at all is
            // not cut.
            if (stack->clip != nullptr)
            {
                const auto& font = stack->font;
                juce::Path outline;
                if (auto typeface = font.getTypefacePtr();
                    typeface != nullptr && typeface->getOutlineForGlyph (glyphNumber, outline))
                {
                    // The typeface gives outlines for a font height of 1. They are scaled to the
                    // font first, then placed by the glyph's transform and last by the context's,
                    // which brings the ink into the device pixels the clip is measured in. Another
                    // order would scale the positions as well.
                    const auto toDevice = stack->transform.getTransformWith (
                        juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                            .followedBy (transform));
                    const auto ink = outline.getBoundsTransformed (toDevice);
                    const auto clip = stack->clip->getClipBounds().toFloat();
                    // A glyph wholly outside the clip, such as one scrolled out of view, is no
                    // finding.
                    const bool partlyShown = ink.intersects (clip);
                    // With a clip from y = 10 to 30, ink starting at 9.5 passes, while ink
                    // starting at 8 is 2 pixels out, more than the slack of 0.75, and is cut.
                    const bool cut =
                        ink.getY() < clip.getY() - slackPixels || ink.getBottom() > clip.getBottom() + slackPixels;
                    // Only a glyph that also lies within the clip's width is cut by it vertically;
                    // one beside the clip is simply not drawn.
                    const bool besideClip = ink.getX() >= clip.getRight() || ink.getRight() <= clip.getX();
                    if (!ink.isEmpty() && partlyShown && cut && !besideClip)
                        report ((juce::juce_wchar) glyphNumber, ink, stack->clip->getClipBounds());
                }
            }
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        }

    private:
        Report report;
    };
} // namespace

// The root is kept by reference and has to outlive this object.
LayoutFitCheck::LayoutFitCheck (juce::Component& rootComponent)
    : root (rootComponent)
{
}

void LayoutFitCheck::check (juce::Component& tree, const juce::String& context)
{
    // Besides sparing the walk, this keeps checkGlyphClips from making an image with a side of
    // zero.
    if (!tree.isVisible() || tree.getWidth() <= 0 || tree.getHeight() <= 0)
        return;
    walkWidgets (tree, context);
    checkPaintedTexts (tree, context);
    checkGlyphClips (tree, context);
}

// Gives an empty string when nothing was found.
juce::String LayoutFitCheck::report() const
{
    juce::StringArray lines;
    for (const auto& finding : found)
        lines.add ("[" + finding.context + "] " + finding.where + ": \"" + finding.text + "\": " + finding.problem);
    return lines.joinIntoString ("\n");
}

void LayoutFitCheck::add (const juce::String& context, const juce::String& where, const juce::String& text,
                          const juce::String& problem)
{
    // A text seen again under a pop-up is the same finding as at rest: it is listed once, under
    // the first context that showed it.
    const auto shownText = text.replace ("\n", "\\n");
    // The comparison uses the text with its line breaks written out, the form that is stored. With
    // the raw text, a text of several lines would be listed again at each check.
    for (const auto& finding : found)
        if (finding.where == where && finding.text == shownText && finding.problem == problem)
            return;
    found.push_back ({ context, where, shownText, problem });
}

// The safe pointers turn null when their component is deleted, so an excluded pop-up may close
// between checks. The test for parents extends the exclusion to everything inside.
bool LayoutFitCheck::isExcluded (const juce::Component& component) const
{
    for (const auto& left : excluded)
        if (left != nullptr && (left.getComponent() == &component || left->isParentOf (&component)))
            return true;
    return false;
}

// Names a component by itself and its nearest named parents, three names at most, outermost first.
// The tune key goes before the component id and that before the name; levels without any are
// skipped and do not count. Ids a, b, c and d from the outside in give "b/c/d".
juce::String LayoutFitCheck::describe (juce::Component& component) const
{
    juce::StringArray path;
    for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
    {
        juce::String name;
        if (auto* key = ui::tuneKeyOfComponent (*c))
            name = key;
        else if (c->getComponentID().isNotEmpty())
            name = c->getComponentID();
        else if (c->getName().isNotEmpty())
            name = c->getName();
        if (name.isNotEmpty())
            path.insert (0, name);
        if (path.size() >= 3)
            break;
    }
    // Given in the root's space, so findings from different subtrees can be compared.
    const auto bounds = root.getLocalArea (&component, component.getLocalBounds());
    // The path is also empty for the root itself, where the loop ends at once; the C++ type name
    // is used then.
    return (path.isEmpty() ? juce::String (typeid (component).name()) : path.joinIntoString ("/")) + " at " +
           bounds.toString();
}

// Goes down the tree depth first. A hidden, empty or excluded component ends the descent, so its
// children are not looked at either.
void LayoutFitCheck::walkWidgets (juce::Component& component, const juce::String& context)
{
    if (!component.isVisible() || component.getWidth() <= 0 || component.getHeight() <= 0 || isExcluded (component))
        return;
    auto& lookAndFeel = component.getLookAndFeel();
    if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        // A label being edited shows its editor in place of the text.
        if (!label->isBeingEdited())
        {
            const auto font = lookAndFeel.getLabelFont (*label);
            const auto area = lookAndFeel.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
            // An area 40 high with a font of 16 takes two lines. One only 12 high gives 0, which
            // is raised to 1 so that the text is still laid out and measured.
            const int maxLines = std::max (1, (int) ((float) area.getHeight() / font.getHeight()));
            checkFittedText (*label, label->getText(), font, area, label->getJustificationType(), maxLines,
                             label->getMinimumHorizontalScale(), context);
        }
    }
    else if (auto* button = dynamic_cast<juce::TextButton*> (&component))
    {
        // Icon buttons draw a picture in place of their text: the undo and redo buttons, whose
        // component ids begin with "ico_".
        if (!button->getComponentID().startsWith ("ico_"))
        {
            // The framework's button text: its indents, two lines at most, centred.
            const auto font = lookAndFeel.getTextButtonFont (*button, button->getHeight());
            // For a free button of 80 x 24 with a font of 15: yIndent is min (4, 7) = 4,
            // cornerSize 12, fontHeight 9, and both side indents are min (9, 2 + 12 / 2) = 8,
            // which leaves 64 x 16. Connected on the left, that indent shrinks to 2 + 12 / 4 = 5.
            const int yIndent = std::min (4, button->proportionOfHeight (0.3f));
            const int cornerSize = std::min (button->getHeight(), button->getWidth()) / 2;
            const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
            const int leftIndent = std::min (fontHeight, 2 + cornerSize / (button->isConnectedOnLeft() ? 4 : 2));
            const int rightIndent = std::min (fontHeight, 2 + cornerSize / (button->isConnectedOnRight() ? 4 : 2));
            const juce::Rectangle<int> area (leftIndent, yIndent, button->getWidth() - leftIndent - rightIndent,
                                             button->getHeight() - 2 * yIndent);
            // A button narrower than its two indents has no room for text and is passed over. The
            // scale of 0 passed below leaves the squash limit to the framework's default.
            if (area.getWidth() > 0)
                checkFittedText (*button, button->getButtonText(), font, area, juce::Justification::centred,
                                 textButtonMaxLines, 0.0f, context);
        }
    }
    for (auto* child : component.getChildren())
        walkWidgets (*child, context);
}

// Lays the text out with the framework's own fitting and compares the glyphs that come out with
// the text that went in. Lost characters are reported before broken words, and just one of the
// two, as a shortened text would fail both tests. The ink is checked in either case.
void LayoutFitCheck::checkFittedText (juce::Component& component, const juce::String& text, const juce::Font& font,
                                      juce::Rectangle<int> area, juce::Justification justification, int maxLines,
                                      float minimumHorizontalScale, const juce::String& context)
{
    if (text.trim().isEmpty())
        return;
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), justification, maxLines, minimumHorizontalScale);
    const auto lines = linesOf (glyphs);
    // Collected without regard to lines; an ellipsis or a dropped character makes it differ from
    // the text.
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    if (withoutWhitespace (shown) != withoutWhitespace (text))
        add (context, describe (component), text, "cut short, it shows \"" + lines.joinIntoString (" | ") + "\"");
    else if (collapsedWhitespace (lines.joinIntoString (" ")) != collapsedWhitespace (text))
        add (context, describe (component), text,
             "breaks a word over lines (" + juce::String (lines.size()) + " lines: " + lines.joinIntoString (" | ") +
                 ")");
    checkInkInside (component, text, inkOf (glyphs), context);
}

// Walks outwards from the component, because a text can fit its own box and still stick out of a
// parent's. The ink comes in the component's own coordinates.
void LayoutFitCheck::checkInkInside (juce::Component& component, const juce::String& text, juce::Rectangle<float> ink,
                                     const juce::String& context)
{
    if (ink.isEmpty())
        return;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        // Converted from the component anew at each level, so no rounding adds up on the way.
        const auto local = c->getLocalArea (&component, ink);
        const auto box = c->getLocalBounds().toFloat();
        juce::StringArray cuts;
        if (local.getY() < box.getY() - slackPixels)
            cuts.add ("top");
        // In a box 24 high, ink down to 24.6 passes and ink down to 25 is cut.
        if (local.getBottom() > box.getBottom() + slackPixels)
            cuts.add ("bottom");
        if (local.getX() < box.getX() - slackPixels)
            cuts.add ("left");
        if (local.getRight() > box.getRight() + slackPixels)
            cuts.add ("right");
        if (!cuts.isEmpty())
        {
            add (context, describe (component), text,
                 "glyphs cut at the " + cuts.joinIntoString (" and ") + " by " +
                     (c == &component ? juce::String ("its own box") : describe (*c)) + ": ink " +
                     describeRect (local) + " in " + describeRect (box));
            // The innermost box that cuts is the finding; boxes further out would repeat it.
            return;
        }
        // The root's own box has been tested by now; what lies above it does not matter.
        if (c == &root)
            return;
    }
}

// Paints each component by itself, without its children, and tests every recorded text by the fit
// rule it was drawn with.
void LayoutFitCheck::checkPaintedTexts (juce::Component& component, const juce::String& context)
{
    if (!component.isVisible() || component.getWidth() <= 0 || component.getHeight() <= 0 || isExcluded (component))
        return;
    {
        // Recording is on just while this component paints. The children get their turn in the
        // recursion below, so their texts are not put down to the parent.
        ui::setPaintedTextRecording (true);
        // The picture is thrown away; painting only serves to fill the record.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paint (g);
        component.paintOverChildren (g);
        const auto records = ui::paintedTexts();
        ui::setPaintedTextRecording (false);
        for (const auto& record : records)
        {
            juce::StringArray lines;
            lines.addLines (record.text);
            // Blank lines do not count towards the height below.
            lines.removeEmptyStrings();
            if (lines.isEmpty() || record.bounds.isEmpty())
                continue;
            // The widest line decides, as each line has the full width of the box.
            float width = 0.0f;
            for (const auto& line : lines)
                width = std::max (width, record.font.getStringWidthFloat (line));
            const auto where = record.key + " in " + describe (component);
            const auto box = record.bounds;
            if (record.fit == ui::TextFit::exact && width > box.getWidth() + slackPixels)
                add (context, where, record.text,
                     "wider than its box (" + juce::String (width, 1) + " in " + juce::String (box.getWidth(), 1) +
                         ") and drawn without an ellipsis or fit rule");
            // A text 100 wide passes in a box of 75, since it may shrink to 70. One of 120 needs
            // 84 and is reported.
            if (record.fit == ui::TextFit::fitted && width * fittedMinimumScale > box.getWidth() + slackPixels)
                add (context, where, record.text,
                     "too wide even squashed (" + juce::String (width, 1) + " in " + juce::String (box.getWidth(), 1) +
                         ")");
            // A wrapped text gets neither a width nor a height test.
            if (record.fit != ui::TextFit::wrapped)
            {
                // All lines set as one give the ink from the highest to the lowest character, and
                // each further line adds a font height. Ink of 11 with a font of 14 and three
                // lines makes 11 + 2 * 14 = 39.
                const float inkHeight = inkOfLine (record.font, lines.joinIntoString ({})).getHeight() +
                                        (float) (lines.size() - 1) * record.font.getHeight();
                if (inkHeight > box.getHeight() + slackPixels)
                    add (context, where, record.text,
                         "taller than its box (" + juce::String (inkHeight, 1) + " in " +
                             juce::String (box.getHeight(), 1) + ")");
            }
        }
    }
    for (auto* child : component.getChildren())
        checkPaintedTexts (*child, context);
}

// Paints the tree in one go, because the clips that parents and cached images set exist only then.
// The findings are made afterwards from the collected runs.
void LayoutFitCheck::checkGlyphClips (juce::Component& tree, const juce::String& context)
{
    // Cut glyphs come one by one; those drawn in a row under one clip are one text and one finding.
    struct Run
    {
        juce::String text;
        juce::Rectangle<float> ink;
        juce::Rectangle<int> clip;
        // Found from the run's first glyph and not null in a stored run, so the loop at the end
        // may dereference it.
        juce::Component* at = nullptr;
    };
    std::vector<Run> runs;
    juce::Image image (juce::Image::ARGB, tree.getWidth(), tree.getHeight(), true);
    {
        GlyphClipRenderer renderer (
            image,
            [&] (juce::juce_wchar character, juce::Rectangle<float> ink, juce::Rectangle<int> clip)
            {
                if (!runs.empty() && runs.back().clip == clip &&
                    std::abs (runs.back().ink.getCentreY() - ink.getCentreY()) < ink.getHeight())
                {
                    runs.back().text << juce::String::charToString (character);
                    // The union widens the run, and the next glyph is compared with the centre of
                    // the whole run, not with its last glyph.
                    runs.back().ink = runs.back().ink.getUnion (ink);
                    return;
                }
                // Painted into a component's cached image, the glyph's place is
                // in that image: the component is named where the tree shows one.
                auto* at = tree.getComponentAt (ink.getCentre().roundToInt());
                // With no showing component at that place, the tree itself is named.
                if (at == nullptr || !showingWithin (*at, tree))
                    at = &tree;
                runs.push_back ({ juce::String::charToString (character), ink, clip, at });
            });
        juce::Graphics g (renderer);
        // The tree's own alpha is ignored, so a faded tree is painted in full.
        tree.paintEntireComponent (g, true);
    }
    // Excluded components were painted with the rest, so their runs are dropped here.
    for (const auto& run : runs)
        if (!isExcluded (*run.at))
            add (context, describe (*run.at), run.text,
                 "glyphs cut vertically by their clip: ink " + describeRect (run.ink) + " in clip " +
                     run.clip.toString());
}

} // namespace shaper::test
