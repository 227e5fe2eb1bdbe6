#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace shaper
{

/** Moves a file or folder to a new path in the same file system, never replacing anything that
    exists there, also when it appears after the caller looked: renameat2 with RENAME_NOREPLACE,
    and where the file system refuses that flag, a hard link and unlink for files. JUCE's
    File::moveFileTo deletes an existing target first. Returns whether the item is now at the
    target; on failure both paths are as they were. Any thread. */
bool moveWithoutReplacing (const juce::File& from, const juce::File& to);

/** Test seam: when set, called just before the move is attempted, so a test can put something at
    the target between a caller's existence check and the move. Message thread; empty in use. */
extern std::function<void()> beforeNoReplaceMove;

} // namespace shaper
