#pragma once

namespace shaper
{

// The view a closing editor leaves for the next editor of the same processor: not saved with the
// state, all zero or false in a new processor. Written by the editor's destructor and read by its
// constructor, on the message thread.
struct EditorViewState
{
    bool valid = false;
    int editedStage = 0;
    int detailView = 0; // -1 a stage, 0 the input detail view, 1 the output detail view
    bool preSideShown = false;
    float typeMix = 0.0f;
    float eqDisplayRange = 0.0f;
    bool waterfall = false;
    bool spectrumFront = false;
    float scrollLineWidth = 0.0f;
    float scrollTraceCrossfade = 0.0f;
    int scopeMode = 0;
    bool freeWindow = false;
    float windowMs = 0.0f;
    int traceASource = 0;
    int traceBSource = 0;
    int traceAChannel = 0;
    int traceBChannel = 0;
    float centralSpan = 0.0f;
    int beatsIndex = 0;
};

} // namespace shaper
