/*
 * A popup list for choosing a skin: it groups and filters the offered items, previews the
 * highlighted one and commits a choice. rebuildRows turns the items, the search text and the
 * folded groups into rows, row tops and visibleItems, which the list paints and hit-tests. Pointer
 * moves, wheel steps, arrow keys and searches end in highlightItem, which notes a preview that the
 * timer's tick applies after a short pause. chooseItem moves committedName, the skin that closing
 * or destroying the picker without a choice goes back to. While showing, the picker is modal and
 * steers the keyboard focus to its search box.
 */
#include "ui/SkinPicker.h"

#include "editor/KeyState.h"
#include "state/TuneKeys.h"
#include "ui/skin/SkinLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace shaper::ui
{
namespace
{
    constexpr int skinRowHeight = 23;
    constexpr int headerHeight = 22;
    constexpr int emptyListHeight = 46;
    // Kept free below the list in resized. At the initial height of 296 the viewport ends at 267
    // and footerArea starts at 269.
    constexpr int footerHeight = 29;
    // Skins moved by Page Up and Page Down. At the initial height the viewport is 230 pixels high,
    // room for ten skin rows, so a page keeps one of them in view.
    constexpr int pageStep = 9;
    // How long the highlight must rest on a new name before tick applies it, so sweeping across
    // the list does not load the skins on the way.
    constexpr double previewPauseMs = 140.0;
    // Wheel travel that makes one step on devices that report smooth scrolling.
    constexpr float smoothWheelStep = 0.2f;

    // Stands in for an empty collection name in the constructor and ranks first in collectionRank,
    // so both uses must keep the same spelling.
    const juce::String builtInCollection = "QUORVANEL";

    // Fetched again by each function that paints or colours, since a preview can change the
    // current skin between two calls.
    const skin::Palette& chrome()
    {
        return skin::currentShared()->chrome;
    }

    juce::Colour labelOrAccent()
    {
        const auto& palette = chrome();
        return palette.label.value_or (palette.accent);
    }

    // A text-only key: the entry's text when it overrides one, else the default.
    juce::String tunedTextOnly (const char* key, const juce::String& fallback)
    {
        if (const auto* entry = tuneRegistry().find (key); entry != nullptr && entry->overridesText())
            return entry->text;
        return fallback;
    }

    bool lessIgnoringCase (const juce::String& a, const juce::String& b)
    {
        return a.compareIgnoreCase (b) < 0;
    }

    // As the framework's mouse sources last heard it, so a press sent through a window counts.
    bool anyMouseButtonDown()
    {
        // isDragging is true as soon as a button is held, even if the pointer has not moved.
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                return true;
        return false;
    }
} // namespace

//==================================================================================================
class SkinPicker::Search : public juce::TextEditor
{
public:
    explicit Search (SkinPicker& ownerToUse)
        : owner (ownerToUse)
    {
    }

    // The picker sees the key before the editor does, so arrows, paging, Return and Escape steer
    // the list while the text has the focus. Keys the picker turns down, such as letters, go on to
    // the editor.
    bool keyPressed (const juce::KeyPress& key) override
    {
        return owner.keyPressed (key) || juce::TextEditor::keyPressed (key);
    }

private:
    SkinPicker& owner;
};

//==================================================================================================
class SkinPicker::List : public juce::Component
{
public:
    explicit List (SkinPicker& ownerToUse)
        : owner (ownerToUse)
    {
    }
    ~List() override = default;

    // Row under a y in list coordinates, or -1 outside the rows. rowTops holds one entry more than
    // there are rows, the last being the total height. With tops 0, 22, 45, y = 21 gives row 0, y
    // = 22 gives row 1 and y = 45 gives -1.
    int rowAt (int y) const
    {
        if (owner.rows.empty() || y < 0 || y >= rowTops.back())
            return -1;
        const auto above = std::upper_bound (rowTops.begin(), rowTops.end(), y);
        return static_cast<int> (above - rowTops.begin()) - 1;
    }

    void mouseMove (const juce::MouseEvent& event) override
    {
        const auto row = rowAt (event.y);
        if (row != owner.hoverRow)
        {
            owner.hoverRow = row;
            repaint();
        }
        // Hovering selects and previews but does not reveal: scrolling here would move the rows
        // under the resting pointer.
        if (row >= 0 && owner.rows[(size_t) row].kind == RowKind::SkinRow)
            owner.highlightItem (owner.rows[(size_t) row].item, true, false);
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        // Clears the hover tint alone; the selection and a pending preview stay with the last skin
        // row touched.
        owner.hoverRow = -1;
        repaint();
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        // A drag, or a release outside the list, is not a click.
        if (event.mouseWasDraggedSinceMouseDown() || !getLocalBounds().contains (event.getPosition()))
            return;
        const auto row = rowAt (event.y);
        if (row < 0)
            return;
        // Copied, not referenced: toggleGroup and chooseItem can rebuild owner.rows, which would
        // leave a reference, and the key passed on from it, dangling.
        const auto picked = owner.rows[(size_t) row];
        if (picked.kind == RowKind::SkinRow)
            owner.chooseItem (picked.item);
        else
            owner.toggleGroup (picked.key);
    }

    void paint (juce::Graphics& g) override;

    // Starts with the single 0 so that back() is valid before the first rebuild. rebuildRows
    // refills it together with owner.rows; paint and rowAt rely on the two matching.
    std::vector<int> rowTops{ 0 };

private:
    void paintCollectionHeader (juce::Graphics& g, const Row& row, int index, int y, int rh);
    void paintFamilyHeader (juce::Graphics& g, const Row& row, int index, int y, int rh);
    void paintSkinRow (juce::Graphics& g, const Row& row, int index, int y, int rh);

    SkinPicker& owner;
};

void SkinPicker::List::paint (juce::Graphics& g)
{
    TunePaintScope scope (*this);
    const auto& palette = chrome();
    const auto w = getWidth();

    // No rows means that no item passes the filter; rebuildRows gives the list emptyListHeight in
    // that case so this text has room.
    if (owner.rows.empty())
    {
        const auto area = juce::Rectangle<float> (10.0f, 0.0f, (float) std::max (w - 20, 0), (float) emptyListHeight);
        const auto text = tuneText (g, "skinPicker.empty", area, "No skins match", 14.0f, 0);
        g.setColour (palette.textDim);
        g.drawText (text, area, juce::Justification::centred, true);
        return;
    }

    const auto clip = g.getClipBounds();
    for (size_t i = 0; i < owner.rows.size(); ++i)
    {
        const auto y = rowTops[i];
        const auto rh = rowTops[i + 1] - y;
        // Rows wholly outside the clip are skipped, so a scroll or a small repaint costs no text
        // layout for the rest of a long list.
        if (y + rh <= clip.getY() || y >= clip.getBottom())
            continue;
        const auto& row = owner.rows[i];
        switch (row.kind)
        {
        case RowKind::CollectionHeader:
            paintCollectionHeader (g, row, (int) i, y, rh);
            break;
        case RowKind::FamilyHeader:
            paintFamilyHeader (g, row, (int) i, y, rh);
            break;
        case RowKind::SkinRow:
            paintSkinRow (g, row, (int) i, y, rh);
            break;
        }
    }
}

void SkinPicker::List::paintCollectionHeader (juce::Graphics& g, const Row& row, int index, int y, int rh)
{
    const auto& palette = chrome();
    const auto w = getWidth();
    g.setColour (palette.panel2.withAlpha (0.5f));
    g.fillRect (0, y + 1, w, std::max (rh - 2, 0));
    if (index == owner.hoverRow)
    {
        g.setColour (palette.accent.withAlpha (0.12f));
        g.fillRect (0, y + 1, w, std::max (rh - 2, 0));
    }

    // Columns from left to right: up to 20 pixels for the arrow, the caption, then up to 34 for
    // the count. At a width of 236 the arrow starts at x = 6 (13 / 2 in whole numbers), the
    // caption spans 20 to 202 and the count ends at 230.
    const auto cw = std::min (w, 20);
    const auto x0 = (float) ((cw - 7) / 2);
    const auto y0 = (float) y + (float) (rh - 7) / 2.0f;
    juce::Path triangle;
    // The arrow points right for a folded group and down for an open one. During a search it
    // points down even if the key is in the folded set, because rebuildRows ignores folding then.
    if (owner.searchText.isEmpty() && collapsedGroups().count (row.key) > 0)
        triangle.addTriangle (x0 + 1.0f, y0, x0 + 7.0f, y0 + 3.5f, x0 + 1.0f, y0 + 7.0f);
    else
        triangle.addTriangle (x0, y0 + 1.0f, x0 + 7.0f, y0 + 1.0f, x0 + 3.5f, y0 + 7.0f);
    g.setColour (palette.textDim);
    g.fillPath (triangle);

    const auto c = std::min (w - cw, 34);
    const auto countArea = juce::Rectangle<float> ((float) (w - c), (float) y, (float) std::max (c - 6, 0), (float) rh);
    // The count is of the members that pass the filter, not of the whole collection.
    const auto count = tuneText (g, "skinPicker.count", countArea, juce::String (row.count), 10.5f, 0);
    g.setColour (palette.textDim);
    g.drawText (count, countArea, juce::Justification::centredRight, false);

    const auto captionArea = juce::Rectangle<float> ((float) cw, (float) y, (float) (w - cw - c), (float) rh);
    const auto caption =
        tuneText (g, "skinPicker.collection", captionArea, row.caption.toUpperCase(), 11.5f, juce::Font::bold);
    g.setColour (labelOrAccent());
    g.drawText (caption, captionArea, juce::Justification::centredLeft, true);
}

void SkinPicker::List::paintFamilyHeader (juce::Graphics& g, const Row& row, int index, int y, int rh)
{
    const auto& palette = chrome();
    const auto w = getWidth();
    if (index == owner.hoverRow)
    {
        g.setColour (palette.accent.withAlpha (0.1f));
        g.fillRect (0, y, w, rh);
    }

    constexpr int indent = 12;
    const auto inner = std::max (w - indent, 0);
    const auto bw = std::min (inner, 14);
    const auto x0 = (float) (indent + (bw - 6) / 2);
    const auto y0 = (float) y + (float) (rh - 6) / 2.0f;
    juce::Path triangle;
    if (owner.searchText.isEmpty() && collapsedGroups().count (row.key) > 0)
        triangle.addTriangle (x0, y0, x0 + 6.0f, y0 + 3.0f, x0, y0 + 6.0f);
    else
        triangle.addTriangle (x0, y0, x0 + 6.0f, y0, x0 + 3.0f, y0 + 6.0f);
    g.setColour (palette.textDim.withAlpha (0.8f));
    g.fillPath (triangle);

    const auto rest = inner - bw;
    const auto c = std::min (rest, 34);
    const auto countArea = juce::Rectangle<float> ((float) (w - c), (float) y, (float) std::max (c - 6, 0), (float) rh);
    const auto count = tuneText (g, "skinPicker.count", countArea, juce::String (row.count), 10.5f, 0);
    g.setColour (palette.textDim.withAlpha (0.8f));
    g.drawText (count, countArea, juce::Justification::centredRight, false);

    const auto room = rest - c;
    const auto x = indent + bw;
    // Measured with the same key, size and style as the caption drawn below, because the rule
    // after the caption starts where this width ends.
    const auto font = tuneRegistry().font ("skinPicker.family", 11.5f, 0);
    const auto textWidth = font.getStringWidthFloat (row.caption);
    // Caption width rounded up but held to the room left. At a list width of 236 the room is 236 -
    // 12 - 14 - 34 = 176; a text of 60.4 pixels gives 62.4 and so 63.
    const auto cap = std::min ((int) std::ceil (std::min (textWidth + 2.0f, (float) room)), room);
    const auto captionArea = juce::Rectangle<float> ((float) x, (float) y, (float) cap, (float) rh);
    const auto caption = tuneText (g, "skinPicker.family", captionArea, row.caption, 11.5f, 0);
    g.setColour (palette.textDim);
    g.drawText (caption, captionArea, juce::Justification::centredLeft, true);

    // A thin rule fills the space between caption and count, if more than 12 pixels are left. With
    // room 176 and cap 63 it starts at 26 + 63 + 6 = 95 and is 105 long, ending at 200, two pixels
    // short of the count column.
    if (room - cap > 12)
    {
        g.setColour (palette.textDim.withAlpha (0.25f));
        g.fillRect (x + cap + 6, y + rh / 2, std::max (std::max (room - cap - 6, 0) - 2, 0), 1);
    }
}

void SkinPicker::List::paintSkinRow (juce::Graphics& g, const Row& row, int index, int y, int rh)
{
    const auto& palette = chrome();
    const auto w = getWidth();
    // The selection wins over the hover tint, so a row that is both is not tinted twice.
    if (row.item == owner.selectedItem)
    {
        g.setColour (palette.accent.withAlpha (0.24f));
        g.fillRect (0, y, w, rh);
        g.setColour (palette.accent);
        g.fillRect (0, y, 3, rh);
    }
    else if (index == owner.hoverRow)
    {
        g.setColour (palette.accent.withAlpha (0.1f));
        g.fillRect (0, y, w, rh);
    }

    // familyKeys is filled just for collections that are split into families, so skins below a
    // family header, the one for items without a family included, sit deeper than those in a flat
    // collection.
    const auto indent = owner.familyKeys[(size_t) row.item].isNotEmpty() ? 14 : 6;
    const auto box = std::min (w - indent, 18);
    const auto dot = juce::Rectangle<float> (7.0f, 7.0f)
                         .withCentre ({ (float) indent + (float) box / 2.0f, (float) y + (float) rh / 2.0f });
    const auto& name = owner.items[(size_t) row.item].name;
    g.setColour (palette.accent);
    // A filled dot marks the committed skin. A ring marks the skin now applied when that is a
    // different one, which is the case during a preview.
    if (name.equalsIgnoreCase (owner.committedName))
        g.fillEllipse (dot);
    else if (name.equalsIgnoreCase (skin::currentName()))
        g.drawEllipse (dot, 1.2f);

    const auto nameArea = juce::Rectangle<float> ((float) (indent + box), (float) y,
                                                  (float) std::max (w - indent - box - 6, 0), (float) rh);
    const auto text = tuneText (g, "skinPicker.row", nameArea, row.caption, 14.0f, 0);
    g.setColour (palette.text);
    g.drawText (text, nameArea, juce::Justification::centredLeft, true);
}

//==================================================================================================
class SkinPicker::WheelStepper : public juce::MouseListener
{
public:
    explicit WheelStepper (SkinPicker& ownerToUse)
        : owner (ownerToUse)
    {
    }

    // Registered with the Desktop, so it hears wheel moves over other components too. Those over
    // the picker itself are left to the viewport's scrolling; those elsewhere in the same window
    // step the selection.
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override
    {
        auto* target = event.eventComponent;
        if (target == nullptr || !owner.isShowing() || target == &owner || owner.isParentOf (target))
            return;
        if (target->getTopLevelComponent() != owner.getTopLevelComponent())
            return;
        // Inertial events are the tail of a gesture that has ended; counting them would let the
        // selection run on after the fingers have left.
        if (wheel.isInertial || wheel.deltaY == 0.0f)
            return;

        // A notched wheel moves one skin per event, whatever the size of deltaY. A positive delta
        // goes up the list. The remainder of an earlier smooth gesture is dropped.
        if (!wheel.isSmooth)
        {
            owner.stepSelection (wheel.deltaY > 0.0f ? -1 : 1);
            accumulated = 0.0f;
            return;
        }
        // Small deltas add up and the remainder is kept. Three events of 0.15 give 0.15 (no step),
        // 0.30 (one step, 0.10 left) and 0.25 (one step, 0.05 left).
        accumulated += wheel.deltaY;
        while (accumulated >= smoothWheelStep)
        {
            owner.stepSelection (-1);
            accumulated -= smoothWheelStep;
        }
        while (accumulated <= -smoothWheelStep)
        {
            owner.stepSelection (1);
            accumulated += smoothWheelStep;
        }
    }

private:
    SkinPicker& owner;
    float accumulated = 0.0f;
};

//==================================================================================================
std::set<juce::String>& SkinPicker::collapsedGroups()
{
    static std::set<juce::String> keys;
    return keys;
}

// Sort order of the collections: built-in, "Expansion", other names, and "My skins" last. The
// comparison is case-sensitive; names of equal rank are put in alphabetical order by rebuildRows.
int SkinPicker::collectionRank (const juce::String& collection)
{
    if (collection == builtInCollection)
        return 0;
    if (collection == "Expansion")
        return 1;
    if (collection == "My skins")
        return 3;
    return 2;
}

// Order matters here: the search box and the list must exist before rebuildRows and refreshColours
// use them, and selectedItem must be set before setBounds, whose resized call scrolls the selected
// row to the middle.
SkinPicker::SkinPicker (std::vector<Item> itemsToOffer, juce::String currentName, Host hostToUse)
    : items (std::move (itemsToOffer))
    , committedName (std::move (currentName))
    , host (hostToUse)
    , clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    for (auto& item : items)
        if (item.collection.isEmpty())
            item.collection = builtInCollection;
    // Starting on the committed name leaves tick no preview to apply until the highlight moves.
    previewName = committedName;

    setOpaque (false);
    setWantsKeyboardFocus (true);

    search = std::make_unique<Search> (*this);
    search->setFont (tuneRegistry().font ("skinPicker.search", 13.5f, 0));
    search->setIndents (6, 4);
    search->setJustification (juce::Justification::centredLeft);
    search->setSelectAllWhenFocused (true);
    search->setEscapeAndReturnKeysConsumed (false);
    search->onTextChange = [this] { onSearchTextChanged(); };
    addAndMakeVisible (*search);

    list = std::make_unique<List> (*this);
    list->setWantsKeyboardFocus (false);
    list->setMouseClickGrabsKeyboardFocus (false);
    // The false leaves ownership with the list pointer; the viewport merely shows the component.
    viewport.setViewedComponent (list.get(), false);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollBarThickness (8);
    viewport.setWantsKeyboardFocus (false);
    viewport.getVerticalScrollBar().setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);

    wheelStepper = std::make_unique<WheelStepper> (*this);
    juce::Desktop::getInstance().addGlobalMouseListener (wheelStepper.get());

    // Without a break the last item wins if names repeat. No match leaves selectedItem as it was
    // initialised.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name.equalsIgnoreCase (committedName))
            selectedItem = (int) i;

    rebuildRows();
    refreshColours();
    setBounds (getX(), getY(), preferredWidth(), 296);
    startTimer (33);
}

SkinPicker::~SkinPicker()
{
    stopTimer();
    // The Desktop holds a plain pointer to the listener, so it must be removed before the member
    // is destroyed.
    juce::Desktop::getInstance().removeGlobalMouseListener (wheelStepper.get());
    if (isCurrentlyModal (false))
        exitModalState (0);
    // Detaches the list while both it and the viewport are still alive.
    viewport.setViewedComponent (nullptr, false);
    // Covers a picker destroyed in the middle of a preview. The selection runs later from the
    // message loop, when this object is gone, hence the copied name instead of a captured this.
    if (!skin::currentName().equalsIgnoreCase (committedName))
        juce::MessageManager::callAsync ([name = committedName] { skin::select (name); });
}

// The function must count in milliseconds, as tick compares its differences with previewPauseMs.
void SkinPicker::setClock (std::function<double()> nowMs)
{
    clock = std::move (nowMs);
}

juce::TextEditor& SkinPicker::getSearchBox() noexcept
{
    return *search;
}

juce::Component& SkinPicker::getList() noexcept
{
    return *list;
}

const std::vector<int>& SkinPicker::getRowTops() const noexcept
{
    return list->rowTops;
}

// The widest name plus 52 pixels for the row's other parts, held between 200 and 260. A widest
// name of 171.3 gives 172 + 52 = 224; one of 100 gives 152 and so 200. Longer names are cut short
// when painted.
int SkinPicker::preferredWidth() const
{
    const auto font = tuneRegistry().font ("skinPicker.row", 14.0f, 0);
    float widest = 0.0f;
    for (const auto& item : items)
        widest = std::max (widest, font.getStringWidthFloat (item.name));
    return juce::jlimit (200, 260, (int) std::ceil (widest) + 52);
}

// Rebuilds everything derived from the items, the search text and the folded set. Call it after
// changing one of these; row indices taken earlier are stale afterwards, while item indices stay
// valid because items is not reordered.
void SkinPicker::rebuildRows()
{
    // Read before the list is resized, which can shift the view, and set again at the end so that
    // folding a group does not make the list jump.
    const auto viewTop = viewport.getViewPositionY();
    visibleItems.clear();
    rows.clear();
    collectionKeys.assign (items.size(), {});
    familyKeys.assign (items.size(), {});

    const auto needle = searchText.toLowerCase();
    const auto matches = [&needle] (const Item& item)
    {
        return needle.isEmpty() || item.name.toLowerCase().contains (needle) ||
               item.family.toLowerCase().contains (needle) || item.collection.toLowerCase().contains (needle);
    };

    std::vector<juce::String> collections;
    for (const auto& item : items)
        if (std::find (collections.begin(), collections.end(), item.collection) == collections.end())
            collections.push_back (item.collection);
    std::stable_sort (collections.begin(), collections.end(),
                      [] (const juce::String& a, const juce::String& b)
                      {
                          const auto ra = collectionRank (a), rb = collectionRank (b);
                          return ra != rb ? ra < rb : lessIgnoringCase (a, b);
                      });

    // Folding counts just while the search is empty, so hits inside a folded group are shown.
    const auto collapsed = [this] (const juce::String& key)
    { return searchText.isEmpty() && collapsedGroups().count (key) > 0; };
    const auto byName = [this] (int a, int b)
    { return lessIgnoringCase (items[(size_t) a].name, items[(size_t) b].name); };

    for (const auto& collection : collections)
    {
        std::vector<int> members;
        // Counts the whole collection, not the hits, so narrowing a search does not switch the
        // layout between families and a flat list.
        int total = 0;
        bool anyFamily = false;
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (items[i].collection != collection)
                continue;
            ++total;
            anyFamily = anyFamily || items[i].family.isNotEmpty();
            if (matches (items[i]))
                members.push_back ((int) i);
        }
        if (members.empty())
            continue;
        // Sorted before the split into families, so each family receives its skins already in name
        // order.
        std::stable_sort (members.begin(), members.end(), byName);

        const auto collectionKey = "C:" + collection;
        const auto collectionCollapsed = collapsed (collectionKey);
        rows.push_back ({ RowKind::CollectionHeader, collection, collectionKey, -1, (int) members.size() });

        // Hidden skins get no row but still enter visibleItems. Stepping with keys or wheel can
        // therefore reach them, and highlightItem then unfolds their group.
        const auto addSkin = [&] (int item, bool hidden)
        {
            visibleItems.push_back (item);
            if (!hidden)
                rows.push_back ({ RowKind::SkinRow, items[(size_t) item].name, {}, item, 0 });
        };

        // Families appear from 13 skins on, if at least one has a family. Twelve skins, or 13
        // without one, are listed flat.
        if (total > 12 && anyFamily)
        {
            std::vector<juce::String> families;
            for (auto item : members)
            {
                const auto& family = items[(size_t) item].family;
                if (std::find (families.begin(), families.end(), family) == families.end())
                    families.push_back (family);
            }
            std::stable_sort (families.begin(), families.end(),
                              [] (const juce::String& a, const juce::String& b)
                              {
                                  // Skins without a family come last, whatever the other families
                                  // are called.
                                  if (a.isEmpty() != b.isEmpty())
                                      return b.isEmpty();
                                  return lessIgnoringCase (a, b);
                              });

            for (const auto& family : families)
            {
                std::vector<int> group;
                for (auto item : members)
                    if (items[(size_t) item].family == family)
                        group.push_back (item);
                // The collection is part of the key, so families of the same name in two
                // collections fold independently.
                const auto familyKey = "F:" + collection + "/" + family;
                const auto familyCollapsed = collapsed (familyKey);
                // A folded collection hides its family headers as well; the loop below still runs
                // to record the keys and visibleItems.
                if (!collectionCollapsed)
                {
                    const auto caption =
                        family.isNotEmpty() ? family : tunedTextOnly ("skinPicker.otherFamily", "Other");
                    rows.push_back ({ RowKind::FamilyHeader, caption, familyKey, -1, (int) group.size() });
                }
                for (auto item : group)
                {
                    collectionKeys[(size_t) item] = collectionKey;
                    familyKeys[(size_t) item] = familyKey;
                    addSkin (item, collectionCollapsed || familyCollapsed);
                }
            }
        }
        else
        {
            for (auto item : members)
            {
                collectionKeys[(size_t) item] = collectionKey;
                addSkin (item, collectionCollapsed);
            }
        }
    }

    // Running sum of the row heights. A collection header, a family header and two skins give 0,
    // 22, 44, 67, 90.
    auto& tops = list->rowTops;
    tops.assign (1, 0);
    for (const auto& row : rows)
        tops.push_back (tops.back() + (row.kind == RowKind::SkinRow ? skinRowHeight : headerHeight));

    // The old index belonged to the previous rows and could now tint another one; the next mouse
    // move sets it again.
    hoverRow = -1;
    // Eight pixels are left for the scroll bar, the thickness set in the constructor.
    list->setSize (std::max (viewport.getWidth() - 8, 40), std::max (tops.back(), rows.empty() ? emptyListHeight : 0));
    viewport.setViewPosition (0, viewTop);
    list->repaint();
}

// Returns -1 for an item that is filtered out or inside a folded group.
int SkinPicker::rowOfItem (int item) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == RowKind::SkinRow && rows[i].item == item)
            return (int) i;
    return -1;
}

// Place of the selection in visibleItems, which counts skins in folded groups as well. -1 means
// that nothing is selected or that the filter hides the selection.
int SkinPicker::positionOfSelected() const
{
    const auto found = std::find (visibleItems.begin(), visibleItems.end(), selectedItem);
    return found == visibleItems.end() ? -1 : (int) (found - visibleItems.begin());
}

// Common route for changing the selection. preview asks for the skin to be applied after the
// pause, reveal scrolls to its row. An index out of range is ignored.
void SkinPicker::highlightItem (int index, bool preview, bool reveal)
{
    if (index < 0 || index >= (int) items.size())
        return;

    if (searchText.isEmpty())
    {
        bool opened = false;
        // Either folded level would hide the row, so both keys are removed. erase stands first in
        // the expression so that it runs even when opened is already true.
        for (const auto* keys : { &collectionKeys, &familyKeys })
            if (const auto& key = (*keys)[(size_t) index]; key.isNotEmpty())
                opened = collapsedGroups().erase (key) > 0 || opened;
        if (opened)
            rebuildRows();
    }

    if (index != selectedItem)
    {
        selectedItem = index;
        list->repaint();
    }

    // Comes after the rebuild above, as a skin in a folded group has no row before it.
    if (reveal)
        revealRow (rowOfItem (index));

    // The pause restarts just when the name changes; moving the pointer within one row does not
    // delay the preview.
    if (preview && !items[(size_t) index].name.equalsIgnoreCase (previewName))
    {
        previewName = items[(size_t) index].name;
        previewRequestedAt = clock();
    }
}

void SkinPicker::timerCallback()
{
    tick();
}

void SkinPicker::tick()
{
    // While an outside press is held nothing else runs, neither focus handling nor previews. The
    // committed skin was already brought back by inputAttemptWhenModal, hence close without
    // restoring.
    if (closeOnRelease)
    {
        if (!anyMouseButtonDown())
            close (false);
        return;
    }
    // The window's own focus events may hand the focus back to where it was before the picker
    // opened (the menu's button); while the picker is up the typing belongs to its search box.
    if (isShowing() && !hasKeyboardFocus (true))
        search->grabKeyboardFocus();
    if (escapePressed())
    {
        close (true);
        return;
    }

    // With new highlights at 0, 50 and 100 ms the last one is applied at the first tick from 240
    // ms on. Once that skin is current the name comparison keeps later ticks from selecting it
    // again.
    if (previewName.isNotEmpty() && !previewName.equalsIgnoreCase (skin::currentName()) &&
        clock() - previewRequestedAt >= previewPauseMs)
    {
        skin::select (previewName);
        list->repaint();
        refreshColours();
    }
}

// Commits the skin but does not close by itself, so a click or the space bar can try several skins
// in a row; Return closes in a separate step.
void SkinPicker::chooseItem (int index)
{
    if (index < 0 || index >= (int) items.size())
        return;
    highlightItem (index, false, false);
    // Also replaces a preview still waiting for its pause, which tick would otherwise apply over
    // the choice.
    previewName = items[(size_t) index].name;
    committedName = previewName;
    if (host.onChoose)
        host.onChoose (committedName);
    else
        skin::select (committedName);
    list->repaint();
    refreshColours();
}

void SkinPicker::revertPreview()
{
    // Reset first, or the next tick would see the old preview name differ from the current skin
    // and apply it again. The highlighted row stays where it is.
    previewName = committedName;
    skin::select (committedName);
    list->repaint();
    refreshColours();
}

// Reverting comes before the test for a host callback, so without onClose the committed skin is
// restored but the picker stays open.
void SkinPicker::close (bool restore)
{
    if (closing)
        return;
    if (restore)
        revertPreview();
    if (!host.onClose)
        return;

    // Set before the modal state ends and the picker is hidden, so that the calls these trigger
    // neither close twice nor enter the modal state again through visibilityChanged. The host is
    // told last, when the timer has stopped.
    closing = true;
    stopTimer();
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
    host.onClose();
}

// Wraps round at both ends. With five skins, position 0 and delta -1 the inner remainder is -1,
// plus 5 is 4, the last one. If the selection is not among the hits, down starts at the first and
// up at the last.
void SkinPicker::stepSelection (int delta)
{
    if (visibleItems.empty())
        return;
    const auto count = (int) visibleItems.size();
    const auto position = positionOfSelected();
    if (position >= 0)
        selectVisibleAt (((position + delta) % count + count) % count);
    else
        selectVisibleAt (delta <= 0 ? count - 1 : 0);
}

// Clamps where stepSelection wraps, so paging stops at the ends: position 3 minus a page is -6 and
// becomes 0.
void SkinPicker::selectVisibleAt (int position)
{
    if (visibleItems.empty())
        return;
    position = juce::jlimit (0, (int) visibleItems.size() - 1, position);
    highlightItem (visibleItems[(size_t) position], true, true);
}

void SkinPicker::toggleGroup (const juce::String& key)
{
    // Folding has no visible effect during a search, so a click on a header is ignored then rather
    // than changing the set unseen.
    if (searchText.isNotEmpty() || key.isEmpty())
        return;
    auto& keys = collapsedGroups();
    // erase returns 0 if the key was not there, meaning the group was open and is now to be
    // folded.
    if (keys.erase (key) == 0)
        keys.insert (key);
    rebuildRows();
}

void SkinPicker::revealRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    auto first = row;
    // Takes in the headers directly above, so going to the first skin of a group brings its
    // captions into view too.
    while (first > 0 && rows[(size_t) first - 1].kind != RowKind::SkinRow)
        --first;

    const auto& tops = list->rowTops;
    const auto v = viewport.getViewPositionY();
    const auto h = viewport.getViewHeight();
    const auto t = tops[(size_t) row];
    const auto b = tops[(size_t) row + 1];
    const auto t0 = tops[(size_t) first];
    // Scrolls no further than needed. In a view 200 high at 0, a row from 205 to 228 gives 28,
    // bottom-aligned. In a view at 44, a first skin from 44 to 67 with headers from 0 gives 0. If
    // headers and row together exceed the view, the row alone goes to the top.
    auto target = b > v + h ? b - h : v;
    if (t < target || t0 < target)
        target = b - t0 > h ? t : t0;
    viewport.setViewPosition (0, std::max (target, 0));
}

void SkinPicker::onSearchTextChanged()
{
    searchText = search->getText().trim();
    rebuildRows();
    if (visibleItems.empty())
        return;
    // A selection that survives the filter is kept and just scrolled to; otherwise the first hit
    // takes over, preview included.
    if (positionOfSelected() < 0)
        highlightItem (visibleItems.front(), true, true);
    else
        revealRow (rowOfItem (selectedItem));
}

void SkinPicker::refreshColours()
{
    const auto generation = skin::generation();
    // Recolouring is skipped while the skin generation is unchanged, so callers may call this
    // freely after a possible skin change.
    if (generation == appliedGeneration)
        return;
    appliedGeneration = generation;

    const auto& palette = chrome();
    search->setColour (juce::TextEditor::backgroundColourId, palette.panel2.withAlpha (0.5f));
    search->setColour (juce::TextEditor::textColourId, palette.text);
    // Text already in the editor keeps the colour it was typed in, so it has to be recoloured
    // separately.
    search->applyColourToAllText (palette.text);
    search->setColour (juce::TextEditor::outlineColourId, palette.line);
    search->setColour (juce::TextEditor::focusedOutlineColourId, palette.accent.withAlpha (0.7f));
    search->setColour (juce::TextEditor::highlightColourId, palette.accent.withAlpha (0.35f));
    search->setColour (juce::TextEditor::highlightedTextColourId, palette.text);
    search->setColour (juce::CaretComponent::caretColourId, palette.text);
    search->setTextToShowWhenEmpty (tunedTextOnly ("skinPicker.searchHint", "Search name or family"), palette.textDim);

    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, palette.accent.withAlpha (0.55f));
    bar.setColour (juce::ScrollBar::trackColourId, palette.textDim.withAlpha (0.12f));
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000));
    repaint();
}

// The strip inside the one-pixel border, at most 26 high. At a height of 296 it starts at 294 - 26
// + 1 = 269. Painting, hover and click share it, so they stay in step.
juce::Rectangle<int> SkinPicker::footerArea() const
{
    const auto innerWidth = std::max (getWidth() - 2, 0);
    const auto innerHeight = std::max (getHeight() - 2, 0);
    const auto fh = std::min (innerHeight, 26);
    return { 1, innerHeight - fh + 1, innerWidth, fh };
}

void SkinPicker::setRevealHover (bool hovered)
{
    if (hovered == revealHover)
        return;
    revealHover = hovered;
    repaint (footerArea());
}

void SkinPicker::mouseMove (const juce::MouseEvent& event)
{
    const auto footer = footerArea();
    setRevealHover (event.x > 0 && event.x < getWidth() - 1 && event.y >= footer.getY() &&
                    event.y < footer.getBottom());
}

void SkinPicker::mouseExit (const juce::MouseEvent&)
{
    setRevealHover (false);
}

void SkinPicker::mouseUp (const juce::MouseEvent& event)
{
    const auto footer = footerArea();
    const auto inside =
        event.x > 0 && event.x < getWidth() - 1 && event.y >= footer.getY() && event.y < footer.getBottom();
    // No mouse moves arrive while a button is held, so the hover state is brought up to date at
    // the release.
    setRevealHover (inside);
    if (inside && host.onReveal)
        host.onReveal();
}

// Becomes modal once really on screen. The modal state itself takes no focus, as the search box
// grabs it next, and the picker is not deleted when the state ends.
void SkinPicker::visibilityChanged()
{
    if (!isShowing() || closing)
        return;
    if (!isCurrentlyModal (false))
        enterModalState (false, nullptr, false);
    search->grabKeyboardFocus();
}

void SkinPicker::parentHierarchyChanged()
{
    // A picker made visible before it has a parent on screen is not showing yet; this repeats the
    // check when it gets one.
    visibilityChanged();
}

void SkinPicker::paint (juce::Graphics& g)
{
    TunePaintScope scope (*this);
    const auto& palette = chrome();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto innerWidth = std::max (w - 2, 0);

    // Inset by half a pixel so that the one-pixel outline falls on whole pixels.
    const auto outline = juce::Rectangle<float> (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f);
    // Opaque, so the texts of the panel it covers do not show through the list.
    g.setColour (palette.panel.withAlpha (1.0f));
    g.fillRoundedRectangle (outline, 6.0f);
    g.setColour (palette.accent.withAlpha (0.45f));
    g.drawRoundedRectangle (outline, 6.0f, 1.0f);

    const auto footer = footerArea();
    const auto fh = footer.getHeight();
    const auto ft = footer.getY();
    g.setColour (palette.textDim.withAlpha (0.25f));
    g.fillRect (5, ft, std::max (innerWidth - 8, 0), fh >= 1 ? 1 : 0);
    const auto hoverArea = juce::Rectangle<int> (1, ft + 1, innerWidth, fh - 1);
    if (revealHover)
    {
        g.setColour (palette.accent.withAlpha (0.1f));
        g.fillRect (hoverArea);
    }

    const auto textArea =
        juce::Rectangle<float> (11.0f, (float) (ft + 1), (float) std::max (innerWidth - 16, 0), (float) (fh - 1));
    const auto text = tuneText (g, "skinPicker.reveal", textArea, "Show skins folder in Explorer", 12.5f, 0);
    g.setColour (revealHover ? palette.text : palette.textDim);
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}

// Returns true for keys it has used; false hands the key to the search box. Combinations with
// Shift, Ctrl or Alt are left to text editing.
bool SkinPicker::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    // The untrimmed length: as soon as the box holds a character, even a blank, Home, End and
    // space belong to the text again.
    const auto typed = search->getText().length();
    const auto position = positionOfSelected();
    const auto last = (int) visibleItems.size() - 1;

    if (code == juce::KeyPress::upKey)
        stepSelection (-1);
    else if (code == juce::KeyPress::downKey)
        stepSelection (1);
    else if (code == juce::KeyPress::pageUpKey)
        selectVisibleAt (position < 0 ? 0 : position - pageStep);
    else if (code == juce::KeyPress::pageDownKey)
        selectVisibleAt (position + pageStep);
    else if (code == juce::KeyPress::homeKey && typed == 0)
        selectVisibleAt (0);
    else if (code == juce::KeyPress::endKey && typed == 0)
        selectVisibleAt (last);
    else if (code == juce::KeyPress::returnKey)
    {
        // If no skin passes the filter, Return closes without choosing.
        if (position >= 0)
            chooseItem (selectedItem);
        close (false);
    }
    else if (code == juce::KeyPress::spaceKey && typed == 0)
        chooseItem (selectedItem);
    else if (code == juce::KeyPress::escapeKey)
    {
        armEscapeLatch();
        close (true);
        if (!host.onClose)
            revertPreview();
    }
    else
        return false;
    return true;
}

// Each height is limited to what is left, so a tiny picker gets empty parts instead of negative
// ones. At 296 the search box spans 6 to 32, the gap is 5 and the list runs from 37 to 267.
void SkinPicker::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto top = std::min (h, 6);
    const auto searchHeight = std::min (h - top, 26);
    search->setBounds (6, top, std::max (w - 12, 0), searchHeight);
    const auto below = top + searchHeight;
    const auto gap = juce::jlimit (0, 5, h - below);
    const auto listTop = below + gap;
    viewport.setBounds (2, listTop, std::max (w - 4, 0), std::max (h - footerHeight - listTop, 0));

    // Needs the viewport's new width, from which the list's width is taken.
    rebuildRows();
    if (const auto row = rowOfItem (selectedItem); row >= 0)
    {
        const auto viewHeight = viewport.getViewHeight();
        // Centres the selected row: with a view of 230 and a row top of 230 it scrolls to 230 -
        // 103 = 127, then limits that to the list's range. If the selection has no row, the
        // position restored by rebuildRows stays.
        const auto centred = list->rowTops[(size_t) row] - (viewHeight - skinRowHeight) / 2;
        viewport.setViewPosition (0, juce::jlimit (0, std::max (list->getHeight() - viewHeight, 0), centred));
    }
}

void SkinPicker::inputAttemptWhenModal()
{
    // A press outside only closes the picker. Leaving the modal state at the press would hand the
    // press to whatever lies under the pointer, so the picker stays modal until the button is let
    // go and closes at the next tick; the committed skin comes back at once.
    if (anyMouseButtonDown())
    {
        // Further attempts during the same press must not revert again.
        if (!closeOnRelease)
        {
            closeOnRelease = true;
            revertPreview();
        }
        return;
    }
    // With no button held there is no press to pass on, so the picker can close at once.
    close (true);
}

void SkinPicker::focusGained (FocusChangeType)
{
    // Whoever gives the picker the keyboard focus means its search box: typing filters at once.
    if (search != nullptr && search->isShowing())
        search->grabKeyboardFocus();
}

} // namespace shaper::ui
