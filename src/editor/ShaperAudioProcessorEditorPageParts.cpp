// The saved pads, TAME pads and banks that the algorithm page lists and loads, and its save button.
// Lists are read afresh on every call; an index refers to the list as it is when the action runs,
// so a file deleted meanwhile makes a late action do nothing.

#include "editor/ShaperAudioProcessorEditor.h"

#include "parts/PartFiles.h"
#include "parts/PartKinds.h"

namespace shaper
{
namespace
{
    constexpr int tamePad = 6;

    // TAME and other numbers fail this test, so callers leave the selected warp pad alone for
    // them.
    bool isWarpPad (int pad) noexcept
    {
        return pad >= 0 && pad <= 3;
    }

    /** Runs the action later on the message thread while the editor still exists. */
    void postToEditor (ShaperAudioProcessorEditor& editor, std::function<void (ShaperAudioProcessorEditor&)> action)
    {
        // The editor may be closed before the queued call runs. The safe pointer then reads null
        // and the action is dropped.
        juce::Component::SafePointer<ShaperAudioProcessorEditor> self (&editor);
        juce::MessageManager::callAsync (
            [self, action = std::move (action)]
            {
                if (self != nullptr)
                    action (*self);
            });
    }
} // namespace

std::vector<ShaperAudioProcessorEditor::SavedPart> ShaperAudioProcessorEditor::savedParts (int kind)
{
    std::vector<SavedPart> listed;
    // The order is that of listPartFiles, which applySavedPart indexes again, so a position in
    // this list can be passed there as it stands.
    for (const auto& file : parts::listPartFiles (kind))
        listed.push_back ({ file.getFileNameWithoutExtension(), parts::readPartFile (file) });
    return listed;
}

std::vector<ShaperAudioProcessorEditor::SavedPart> ShaperAudioProcessorEditor::savedBankPads (int bank)
{
    std::vector<SavedPart> listed;
    const auto banks = parts::listPartFiles (parts::warpBank);
    if (bank < 0 || bank >= banks.size())
        return listed;
    const auto part = parts::readPartFile (banks[bank]);
    // The number of pads comes from the part itself: the loop ends at the first index without a
    // valid sub part. An entry's position is therefore also the sub index that applySavedBankPad
    // expects.
    for (int pad = 0;; ++pad)
    {
        auto sub = parts::extractSubPart (part, pad);
        if (!sub.isValid())
            break;
        listed.push_back ({ padHostLabel (pad), std::move (sub) });
    }
    return listed;
}

void ShaperAudioProcessorEditor::applySavedPart (int pad, int kind, int index)
{
    postToEditor (*this,
                  [pad, kind, index] (ShaperAudioProcessorEditor& editor)
                  {
                      // Listed again inside the queued action, so the index is checked against the
                      // files present now and not those shown earlier.
                      const auto files = parts::listPartFiles (kind);
                      if (index < 0 || index >= files.size())
                          return;
                      // Selected before the address is built, because partAddressFor takes its
                      // warp pad from the current selection.
                      if (isWarpPad (pad))
                          editor.setSelectedPad (pad);
                      auto target = editor.partAddressFor (kind);
                      // Sets the asked pad outright, since partAddressFor would give the selected
                      // pad, clamped to 0-3, for a kind other than TAME.
                      target.pad = pad;
                      editor.applyPartFile (files[index], target);
                  });
}

void ShaperAudioProcessorEditor::applySavedBankPad (int pad, int bank, int sub)
{
    postToEditor (*this,
                  [pad, bank, sub] (ShaperAudioProcessorEditor& editor)
                  {
                      const auto banks = parts::listPartFiles (parts::warpBank);
                      if (bank < 0 || bank >= banks.size())
                          return;
                      if (isWarpPad (pad))
                          editor.setSelectedPad (pad);
                      auto target = editor.partAddressFor (parts::warpPad);
                      target.pad = pad;
                      // The sub part is cut from the bank file read at this moment and applied as
                      // a tree, because a single pad of a bank has no file of its own.
                      editor.applyPartTree (parts::extractSubPart (parts::readPartFile (banks[bank]), sub), target);
                  });
}

void ShaperAudioProcessorEditor::loadSavedBank (int bank)
{
    postToEditor (*this,
                  [bank] (ShaperAudioProcessorEditor& editor)
                  {
                      const auto banks = parts::listPartFiles (parts::warpBank);
                      if (bank < 0 || bank >= banks.size())
                          return;
                      // The whole bank at the strip's own address; the pad dialog asks which pads.
                      auto target = editor.partAddressFor (parts::warpBank);
                      // A bank covers no curve segments, so the segment fields are cleared before
                      // the address is used.
                      target.segment = 0;
                      target.segments.clear();
                      target.layoutPads = 15;
                      target.valuePads = 15;
                      editor.applyPartFileAsking (banks[bank], target);
                  });
}

void ShaperAudioProcessorEditor::saveFromPage (int pad)
{
    postToEditor (*this,
                  [pad] (ShaperAudioProcessorEditor& editor)
                  {
                      if (isWarpPad (pad))
                          editor.setSelectedPad (pad);
                      // TAME goes straight to the save prompt. A warp pad is first asked whether
                      // it or the whole bank is meant, and its address relies on the selection
                      // made just above.
                      if (pad == tamePad)
                          editor.promptSavePart (parts::tame, editor.partAddressFor (parts::tame));
                      else
                          editor.promptSavePadOrBank (editor.partAddressFor (parts::warpPad));
                  });
}

} // namespace shaper
