#include "ui/skin/WordmarkReader.h"

#include "state/RegularFile.h"
#include "state/XmlReader.h"

#include <unordered_map>
#include <vector>

namespace shaper::ui::skin
{
namespace
{
    constexpr std::int64_t maxExpandedElements = 200'000;

    bool isImageElement (const juce::XmlElement& element)
    {
        return element.hasTagNameIgnoringNamespace ("image");
    }

    // Every "stroke-dasharray" declaration cut out of CSS text (a style attribute or a <style> sheet).
    juce::String withoutDashes (const juce::String& css)
    {
        static const juce::String property ("stroke-dasharray");
        juce::String result;
        int copiedFrom = 0;
        for (int at = css.indexOfIgnoreCase (property); at >= 0; at = css.indexOfIgnoreCase (copiedFrom, property))
        {
            result += css.substring (copiedFrom, at);
            int end = at + property.length();
            while (end < css.length() && css[end] != ';' && css[end] != '}')
                ++end;
            copiedFrom = end < css.length() && css[end] == ';' ? end + 1 : end;
        }
        return result + css.substring (copiedFrom);
    }

    // Removes what the SVG reader must not see: <image> elements (it decodes any href unprobed, from
    // anywhere, rescaled to any size) and dash patterns (a pattern much finer than its path makes the
    // stroker emit a dash per step, without end). Dashes are rare in wordmarks; they draw solid.
    void clean (juce::XmlElement& parent)
    {
        parent.removeAttribute ("stroke-dasharray");
        if (parent.hasAttribute ("style"))
            parent.setAttribute ("style", withoutDashes (parent.getStringAttribute ("style")));

        const bool isStyleSheet = parent.hasTagNameIgnoringNamespace ("style");
        for (auto* child = parent.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->isTextElement())
            {
                if (isStyleSheet)
                    child->setText (withoutDashes (child->getText()));
            }
            else if (isImageElement (*child))
                parent.removeChildElement (child, true);
            else
                clean (*child);
            child = next;
        }
    }

    // The ids an element refers to: an href "#id" (used by <use> and gradients) and every "url(#id)"
    // in its attributes (clip paths, fills).
    juce::StringArray referencesOf (const juce::XmlElement& element)
    {
        juce::StringArray ids;
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto name = element.getAttributeName (i);
            const auto value = element.getAttributeValue (i);
            if ((name == "xlink:href" || name == "href") && value.startsWithChar ('#'))
                ids.add (value.substring (1).trim());

            for (int at = value.indexOfIgnoreCase ("url("); at >= 0; at = value.indexOfIgnoreCase (at + 4, "url("))
            {
                const auto inside = value.substring (at + 4).upToFirstOccurrenceOf (")", false, false);
                if (inside.containsChar ('#'))
                    ids.add (inside.fromFirstOccurrenceOf ("#", false, false).trim());
            }
        }
        return ids;
    }

    // Counts the elements the SVG reader would visit with every reference expanded; refuses a
    // reference that reaches itself (the reader would recurse for ever) and expansions past the cap.
    class ReferenceCheck
    {
    public:
        explicit ReferenceCheck (const juce::XmlElement& root) { index (root); }

        bool passes (const juce::XmlElement& root)
        {
            const auto total = expandedSize (root);
            return total >= 0 && total <= maxExpandedElements;
        }

    private:
        enum class Mark
        {
            none,
            visiting,
            done
        };

        void index (const juce::XmlElement& element)
        {
            const auto id = element.getStringAttribute ("id");
            if (id.isNotEmpty() && byId.find (id) == byId.end())
                byId[id] = &element;
            for (auto* child : element.getChildIterator())
                index (*child);
        }

        // -1 for a cycle. Memoised per element, so a fan-out of references costs its size once.
        std::int64_t expandedSize (const juce::XmlElement& element)
        {
            auto& mark = marks[&element];
            if (mark == Mark::visiting)
                return -1;
            if (mark == Mark::done)
                return sizes[&element];
            mark = Mark::visiting;

            std::int64_t size = 1;
            const auto add = [&size] (std::int64_t part)
            {
                if (part < 0 || size < 0)
                    size = -1;
                else
                    size = std::min (size + part, maxExpandedElements + 1);
            };
            for (const auto& id : referencesOf (element))
                if (const auto found = byId.find (id); found != byId.end())
                    add (expandedSize (*found->second));
            for (auto* child : element.getChildIterator())
                add (expandedSize (*child));

            marks[&element] = Mark::done;
            sizes[&element] = size;
            return size;
        }

        std::unordered_map<juce::String, const juce::XmlElement*> byId;
        std::unordered_map<const juce::XmlElement*, Mark> marks;
        std::unordered_map<const juce::XmlElement*, std::int64_t> sizes;
    };
} // namespace

std::unique_ptr<juce::Drawable> WordmarkReader::read (const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, maxBytes);
    if (!bytes)
        return nullptr;
    return fromXml (XmlReader::read (bytes->getData(), bytes->getSize(), readerLimits()));
}

std::unique_ptr<juce::Drawable> WordmarkReader::parse (const juce::String& text)
{
    return fromXml (XmlReader::read (text, readerLimits()));
}

XmlReader::Limits WordmarkReader::readerLimits() noexcept
{
    // The text is parsed, never the file, so the parser opens nothing a DOCTYPE names; with the
    // DOCTYPE cut out no entity is expanded and references stay as their names (the namespace
    // entities some exporters write).
    return XmlReader::Limits{ maxNesting, maxElements, true };
}

std::unique_ptr<juce::Drawable> WordmarkReader::fromXml (XmlReader::Result result)
{
    auto xml = std::move (result.root);
    if (xml == nullptr)
        return nullptr;

    if (isImageElement (*xml))
        return nullptr;
    clean (*xml);

    ReferenceCheck references (*xml);
    if (!references.passes (*xml))
        return nullptr;

    return juce::Drawable::createFromSVG (*xml);
}

} // namespace shaper::ui::skin
