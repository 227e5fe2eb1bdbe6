/*
 * Decides whether bytes, strings, values and trees hold strictly well-formed UTF-8, and replaces
 * what does not. All of it rests on one decoder that measures a single character: the validity
 * checks stop at its first refusal, while mending writes a replacement character and moves on by
 * one byte. The tree functions apply these string checks recursively, and mending a tree first
 * runs the full check so that valid trees are left untouched.
 */
#include "state/ValidText.h"

#include <cstdint>
#include <cstring>

namespace shaper
{
namespace
{
    constexpr std::uint32_t highestCodePoint = 0x10ffff;
    constexpr std::uint32_t firstSurrogate = 0xd800;
    constexpr std::uint32_t lastSurrogate = 0xdfff;
    constexpr juce::juce_wchar replacementCharacter = 0xfffd;

    /** The length of the well-formed character that starts at bytes[0], or 0 when none does. */
    std::size_t characterLength (const std::uint8_t* bytes, std::size_t available) noexcept
    {
        // Reads a byte before looking at available, so callers must pass at least one; their loops
        // do, by running only while the position is below the size.
        const auto lead = bytes[0];
        if (lead == 0)
            return 0;
        if (lead < 0x80)
            return 1;

        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t shortestAbove = 0; // the least code point that needs this many bytes
        // The lead byte's high bits give the length and its low bits start the code point. A stray
        // continuation byte such as 0x82 matches none of the patterns and is refused.
        if ((lead & 0xe0) == 0xc0)
        {
            length = 2;
            codePoint = lead & 0x1fu;
            shortestAbove = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            length = 3;
            codePoint = lead & 0x0fu;
            shortestAbove = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            length = 4;
            codePoint = lead & 0x07u;
            shortestAbove = 0x10000;
        }
        else
            return 0;

        // Must come before the loop below, which would otherwise read past the end of a character
        // cut short.
        if (available < length)
            return 0;
        for (std::size_t i = 1; i < length; ++i)
        {
            if ((bytes[i] & 0xc0) != 0x80)
                return 0;
            // Each continuation byte adds six bits. For E2 82 AC the code point goes from 0x2 to
            // 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (bytes[i] & 0x3fu);
        }
        // These forms have correct bit patterns but are still refused: C0 80 decodes to 0, below
        // 0x80; ED A0 80 decodes to 0xD800, a surrogate; F4 90 80 80 decodes to 0x110000, above
        // the highest code point.
        if (codePoint < shortestAbove || codePoint > highestCodePoint ||
            (codePoint >= firstSurrogate && codePoint <= lastSurrogate))
            return 0;
        return length;
    }

    bool isValidName (const juce::Identifier& name) noexcept
    {
        return isValidUtf8 (name.toString());
    }

    juce::var mendedValue (const juce::var& value)
    {
        if (value.isString())
            return mendedUtf8 (value.toString());
        if (const auto* items = value.getArray())
        {
            // Builds a new array with the same number and order of items, so the array held by the
            // original value is not modified.
            juce::Array<juce::var> mended;
            for (const auto& item : *items)
                mended.add (mendedValue (item));
            return mended;
        }
        return value;
    }

    /** Mends the properties of one tree, not its type or children. */
    bool mendProperties (juce::ValueTree& tree)
    {
        bool mended = false;
        // The index advances only when a property stays in place. Removing one shifts the next
        // into the same index, so stepping on there would skip it.
        for (int i = 0; i < tree.getNumProperties();)
        {
            const auto name = tree.getPropertyName (i);
            const auto& value = tree[name];
            if (isValidName (name) && holdsOnlyValidText (value))
            {
                ++i;
                continue;
            }
            // Computed before any change to the tree, because value refers to what the tree itself
            // holds.
            const auto newValue = mendedValue (value);
            mended = true;
            if (isValidName (name))
            {
                // Setting an existing name replaces the value where it stands, so the index can
                // move past it.
                tree.setProperty (name, newValue, nullptr);
                ++i;
                continue;
            }
            // A renamed property cannot keep its place; the loop meets it again at the end, valid.
            tree.removeProperty (name, nullptr);
            tree.setProperty (juce::Identifier (mendedUtf8 (name.toString())), newValue, nullptr);
        }
        return mended;
    }
} // namespace

bool isValidUtf8 (const void* bytes, std::size_t sizeInBytes) noexcept
{
    // A size of 0 is valid and reads nothing. A NUL fails like any malformed byte, so the size
    // must leave out a string's terminator.
    const auto* data = static_cast<const std::uint8_t*> (bytes);
    for (std::size_t at = 0; at < sizeInBytes;)
    {
        const auto length = characterLength (data + at, sizeInBytes - at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::size_t byteOrderMarkLength (const void* bytes, std::size_t sizeInBytes) noexcept
{
    constexpr std::size_t markLength = 3;
    // The size is tested first so that memcmp never reads beyond a shorter input.
    return sizeInBytes >= markLength && std::memcmp (bytes, "\xef\xbb\xbf", markLength) == 0 ? markLength : 0;
}

bool isValidUtf8 (const juce::String& text) noexcept
{
    const auto* bytes = text.toRawUTF8();
    return isValidUtf8 (bytes, std::strlen (bytes));
}

juce::String mendedUtf8 (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (text.toRawUTF8());
    const auto size = std::strlen (text.toRawUTF8());
    juce::MemoryOutputStream out;
    for (std::size_t at = 0; at < size;)
    {
        // Skipping one byte after a refusal lets decoding resume at the next good character. A
        // truncated E2 82 therefore becomes two replacement characters, since neither byte begins
        // a character, and an "A" after it is kept.
        if (const auto length = characterLength (bytes + at, size - at); length > 0)
        {
            out.write (bytes + at, length);
            at += length;
        }
        else
        {
            out.appendUTF8Char (replacementCharacter);
            ++at;
        }
    }
    return out.toUTF8();
}

bool holdsOnlyValidText (const juce::var& value)
{
    if (value.isString())
        return isValidUtf8 (value.toString());
    if (const auto* items = value.getArray())
    {
        for (const auto& item : *items)
            if (!holdsOnlyValidText (item))
                return false;
        return true;
    }
    if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            if (!isValidName (property.name) || !holdsOnlyValidText (property.value))
                return false;
    }
    // Reached by objects whose properties all passed and by values that are no string, array or
    // object, such as numbers.
    return true;
}

bool holdsOnlyValidText (const juce::ValueTree& tree)
{
    if (!isValidName (tree.getType()))
        return false;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (!isValidName (name) || !holdsOnlyValidText (tree[name]))
            return false;
    }
    for (const auto& child : tree)
        if (!holdsOnlyValidText (child))
            return false;
    return true;
}

bool mendInvalidText (juce::ValueTree& tree)
{
    // The recursion below runs this check again for each child, so valid subtrees are left as they
    // are and keep their identity.
    if (!tree.isValid() || holdsOnlyValidText (tree))
        return false;

    if (!isValidName (tree.getType()))
    {
        // A tree's type cannot change: a copy under the mended type takes its place.
        juce::ValueTree renamed (juce::Identifier (mendedUtf8 (tree.getType().toString())));
        // Copies the children too, so handles to the old tree or its descendants no longer refer
        // to what the parent holds.
        renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
        auto parent = tree.getParent();
        if (parent.isValid())
        {
            // The index is taken before removal so that the copy lands in the same place among its
            // siblings.
            const int index = parent.indexOf (tree);
            parent.removeChild (index, nullptr);
            parent.addChild (renamed, index, nullptr);
        }
        // Points the caller's handle at the copy. For a tree without a parent this is the only way
        // the result reaches the caller, and the steps below must work on the copy as well.
        tree = renamed;
    }

    mendProperties (tree);
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        // A child whose type needs mending is swapped at its own index, so the count and the
        // loop's position stay right even though this local handle is reassigned.
        auto child = tree.getChild (i);
        mendInvalidText (child);
    }
    return true;
}

} // namespace shaper
