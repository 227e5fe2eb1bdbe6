#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace shaper::ui
{

// The panel in which the user browses and chooses a skin: every installed skin grouped by
// collection (a large collection also by family), filtered by a search text. The highlighted skin
// is previewed on the whole editor after a short pause; only a click, Enter or Space commits one.
// Escape, a click outside or destruction with an uncommitted preview bring the committed skin
// back. While it is open the wheel over the rest of the window steps through the skins.
// Message thread only.
class SkinPicker : public juce::Component, private juce::Timer
{
public:
    /** One offered skin. */
    struct Item
    {
        juce::String name;
        juce::String collection;
        juce::String family;
    };

    /** What the picker calls out to. */
    struct Host
    {
        /** A skin was chosen; when empty the picker selects the skin itself. */
        std::function<void (const juce::String&)> onChoose;
        /** Reveal the skins folder; when empty the footer does nothing. */
        std::function<void()> onReveal;
        /** The picker has hidden itself and may be deleted; when empty it stays visible. */
        std::function<void()> onClose;
    };

    enum class RowKind
    {
        CollectionHeader = 0,
        FamilyHeader = 1,
        SkinRow = 2
    };

    /** One drawn row. */
    struct Row
    {
        RowKind kind = RowKind::SkinRow;
        juce::String caption;
        juce::String key;
        int item = -1;
        int count = 0;
    };

    SkinPicker (std::vector<Item> items, juce::String currentName, Host host);
    ~SkinPicker() override;

    /** Hides the picker (restoring the committed skin first when restore is set). */
    void close (bool restore);

    /** Sort rank of a collection: the built-in one first, "My skins" last. */
    static int collectionRank (const juce::String& collection);

    /** Group keys that are collapsed, kept for the life of the process. */
    static std::set<juce::String>& collapsedGroups();

    /** Replaces the millisecond clock the preview pause is measured with (tests). */
    void setClock (std::function<double()> nowMs);

    /** One timer step: the Escape poll, then the due preview. The timer runs it every 33 ms. */
    void tick();

    void highlightItem (int index, bool preview, bool reveal);
    void chooseItem (int index);
    void revertPreview();
    void stepSelection (int delta);
    void selectVisibleAt (int position);
    void toggleGroup (const juce::String& key);
    void revealRow (int row);
    int rowOfItem (int item) const;

    const std::vector<Item>& getItems() const noexcept { return items; }
    const std::vector<int>& getVisibleItems() const noexcept { return visibleItems; }
    const std::vector<Row>& getRows() const noexcept { return rows; }
    const std::vector<int>& getRowTops() const noexcept;
    int getSelectedItem() const noexcept { return selectedItem; }
    const juce::String& getCommittedName() const noexcept { return committedName; }
    const juce::String& getPreviewName() const noexcept { return previewName; }
    bool isClosing() const noexcept { return closing; }
    juce::TextEditor& getSearchBox() noexcept;
    juce::Component& getList() noexcept;
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The footer link's area: the bottom 26 pixels inside the border, its top line included. */
    juce::Rectangle<int> footerArea() const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void inputAttemptWhenModal() override;
    void focusGained (FocusChangeType cause) override;

    /** True from a press outside the picker until the release that closes it. */
    bool isClosingOnRelease() const noexcept { return closeOnRelease; }

private:
    class Search;
    class List;
    class WheelStepper;

    void timerCallback() override;
    int preferredWidth() const;
    void rebuildRows();
    void onSearchTextChanged();
    void refreshColours();
    void setRevealHover (bool hovered);
    int positionOfSelected() const;

    std::vector<Item> items;
    std::vector<int> visibleItems;
    std::vector<Row> rows;
    std::vector<juce::String> collectionKeys, familyKeys;
    juce::String committedName;
    juce::String previewName;
    juce::String searchText;
    Host host;
    int selectedItem = -1;
    int hoverRow = -1;
    bool revealHover = false;
    bool closing = false;
    bool closeOnRelease = false;
    double previewRequestedAt = 0.0;
    int appliedGeneration = -1;
    std::function<double()> clock;
    std::unique_ptr<Search> search;
    std::unique_ptr<List> list;
    juce::Viewport viewport;
    std::unique_ptr<WheelStepper> wheelStepper;
};

} // namespace shaper::ui
