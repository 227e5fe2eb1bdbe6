#pragma once

#include "support/FreshTempFolder.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::test
{

// A fresh folder for one test, removed with everything in it at the end.
class LibraryTestFolder
{
public:
    LibraryTestFolder()
        : folder (makeFreshTempFolder ("quorvanel-library-test"))
    {
    }
    ~LibraryTestFolder() { folder.deleteRecursively (false); }
    LibraryTestFolder (const LibraryTestFolder&) = delete;
    LibraryTestFolder& operator= (const LibraryTestFolder&) = delete;

    const juce::File& root() const noexcept { return folder; }

    /** Writes the text to a file at the relative path, creating its folders. */
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    /** The names of the items directly in a folder, hidden ones included, sorted, between blanks. */
    static juce::String namesIn (const juce::File& where)
    {
        juce::StringArray names;
        for (const auto& item : where.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (item.getFileName());
        names.sort (false);
        return names.joinIntoString (" ");
    }

private:
    juce::File folder;
};

/** The bytes of a value tree in JUCE's binary form. */
inline juce::MemoryBlock treeBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** A small state tree of the given type with one child and one property. */
inline juce::ValueTree smallState (const char* type = "ZEMRA")
{
    juce::ValueTree root (type);
    root.setProperty ("version", 4, nullptr);
    root.appendChild (juce::ValueTree ("PARAMSX"), nullptr);
    return root;
}

} // namespace shaper::test
