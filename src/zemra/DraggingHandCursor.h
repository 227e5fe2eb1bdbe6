#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zemra
{

/** The cursor shown while something is grabbed and dragged. On Linux it is the pointing hand:
    JUCE 7 builds its X11 dragging hand by decoding an embedded GIF, and that decoder reads outside
    its table (juce_GIFLoader.cpp, getCode), which the sanitizer builds stop on. */
inline juce::MouseCursor draggingHandCursor()
{
#if JUCE_LINUX
    return juce::MouseCursor::PointingHandCursor;
#else
    return juce::MouseCursor::DraggingHandCursor;
#endif
}

} // namespace zemra
