#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace shaper
{

// A walk through a folder and its subfolders for library listings. Folder links are followed,
// but no folder is entered twice (a folder is known by its device and inode, so a link loop or two
// links to one folder end there) and nothing deeper than the depth cap is entered. Only regular
// files are reported: FIFOs, devices and sockets are skipped without being opened. Any thread.
class FolderWalk
{
public:
    /** Folders below the start folder that the walk enters at most; deeper ones are skipped. */
    static constexpr int defaultMaxDepth = 32;

    /** Every regular file below the folder (links followed) whose name the filter accepts, in the
        order the walk meets them; empty when the folder is not a folder. */
    static std::vector<juce::File> regularFiles (const juce::File& folder,
                                                 const std::function<bool (const juce::String& fileName)>& accept,
                                                 int maxDepth = defaultMaxDepth);
};

} // namespace shaper
