#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace shaper
{

/** Replaces the target file with the bytes as a whole: they are written to a new file beside the
    target, every write is checked, the new file is flushed to disk and then renamed over the
    target. Any failure (no space, a file size limit, a folder that refuses new files) removes the
    new file and leaves the old target exactly as it was; returns whether the target now holds the
    bytes. JUCE's File::replaceWithData renames its temporary even when writing it failed, so every
    save of the system goes through this instead. A target that is a folder is refused. Any thread. */
bool replaceFileChecked (const juce::File& target, const void* data, std::size_t sizeInBytes);

/** The same for a memory block. */
bool replaceFileChecked (const juce::File& target, const juce::MemoryBlock& bytes);

} // namespace shaper
