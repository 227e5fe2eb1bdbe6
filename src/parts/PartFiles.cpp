/*
 * Turns captured payloads into part trees and moves those trees to and from the library folders. A
 * capture runs the kind's table function on a state tree, and buildPartTree wraps the result with
 * its META. Saving can merge metadata into a copy first, then writes the file and raises the
 * revision counter. Reading lets a tree through only when its kind is known, and prunes it before
 * returning it. Functions taking a kind number index the table with it unchecked, so it must be
 * 0-5.
 */
#include "parts/PartFiles.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/FileNames.h"
#include "state/PresetFiles.h"
#include "state/PresetMeta.h"
#include "state/Settings.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

namespace shaper::parts
{

using namespace statekeys;

juce::String partName (const juce::ValueTree& part)
{
    return part.getChildWithName (metaType).getProperty (metaNameKey).toString();
}

juce::File partFolder (int kind)
{
    // Tame parts sit one level inside the warpPad folder, so the two kinds share a branch of the
    // library.
    const auto parts = settings::presetFolder().getChildFile ("Parts");
    if (kind == tame)
        return parts.getChildFile (kindInfo (warpPad).id).getChildFile ("Tame");
    return parts.getChildFile (kindInfo (kind).id);
}

juce::Array<juce::File> listPartFiles (int kind)
{
    const auto folder = partFolder (kind);
    if (!folder.isDirectory())
        return {};
    // The search is not recursive: a warpPad listing would otherwise pick up the files in its Tame
    // subfolder.
    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + partFileExtension,
                                        juce::File::FollowSymlinks::noCycles);
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

juce::File newPartFile (int kind, const juce::String& name)
{
    const auto base = presets::sanitizeFileName (name, "Untitled");
    const auto folder = partFolder (kind);
    auto candidate = folder.getChildFile (base + partFileExtension);
    // With "Lead" and "Lead 2" taken this gives "Lead 3". Nothing is created here, so the name
    // stays free only until something else writes it.
    for (int n = 2; candidate.getFullPathName().isNotEmpty() && candidate.exists(); ++n)
        candidate = folder.getChildFile (base + " " + juce::String (n) + partFileExtension);
    return candidate;
}

juce::ValueTree buildPartTree (int kind, const juce::String& name, const juce::String& tags, int sourceStage,
                               const juce::ValueTree& payload)
{
    juce::ValueTree root (partRootType);
    root.setProperty ("formatVersion", 1, nullptr);

    juce::ValueTree meta (metaType);
    meta.setProperty (partKindKey, juce::String (kindInfo (kind).id), nullptr);
    meta.setProperty ("formatVersion", 1, nullptr);
    meta.setProperty (metaNameKey, name, nullptr);
    meta.setProperty ("tags", tags, nullptr);
    meta.setProperty ("sourceStage", sourceStage, nullptr);
    root.appendChild (meta, nullptr);

    juce::ValueTree holder (partPayloadType);
    // A tree node can have only one parent, so the payload is copied and the caller's tree keeps
    // its own. The holder is appended even when empty.
    if (payload.isValid())
        holder.appendChild (payload.createCopy(), nullptr);
    root.appendChild (holder, nullptr);
    return root;
}

juce::ValueTree capturePart (ShaperAudioProcessor& processor, const juce::ValueTree& state, int kind,
                             const Address& address, const juce::String& name, const juce::String& tags)
{
    const auto& row = kindInfo (kind);
    const auto payload = row.capture != nullptr ? row.capture (processor, state, address) : juce::ValueTree();
    return buildPartTree (kind, name, tags, address.stage, payload);
}

juce::ValueTree capturePartFromProcessor (ShaperAudioProcessor& processor, int kind, const Address& address,
                                          const juce::String& name, const juce::String& tags)
{
    return capturePart (processor, stateForParts (processor), kind, address, name, tags);
}

juce::ValueTree stateForParts (ShaperAudioProcessor& processor)
{
    return processor.stateCodec().buildStateTree (false, true, false);
}

juce::MemoryBlock treeToBlock (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

juce::ValueTree readPartFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};
    // The library reader takes only regular files under the cap and checks that the bytes are one
    // whole value tree before JUCE parses them.
    auto tree = presets::readLibraryTree (file);
    // A kind of -1 stops here, so callers may pass the kind of a returned valid tree to kindInfo.
    if (kindOf (tree) < 0)
        return {};
    slot::dropUnusableInstances (tree);
    return tree;
}

bool savePartFile (const juce::File& file, const juce::ValueTree& part, const presets::PresetInfo* metadata)
{
    if (!part.hasType (partRootType))
        return false;

    file.getParentDirectory().createDirectory();

    auto toWrite = part;
    if (metadata != nullptr)
    {
        // Copying a ValueTree handle shares its data, so without this deep copy setMeta would
        // change the caller's part.
        toWrite = part.createCopy();
        auto info = *metadata;
        if (info.name.trim().isEmpty())
            info.name = partName (part);
        info = presets::mergeMetaForSave (info, file, juce::Time::currentTimeMillis());
        presets::setMeta (toWrite, info);
    }

    const bool written = presets::writeLibraryTree (file, toWrite);
    // Raised after the write, so a view that sees the new value lists the folder as the write left
    // it.
    ++libraryRevision;
    return written;
}

juce::ValueTree extractSubPart (const juce::ValueTree& part, int index)
{
    const int kind = kindOf (part);
    if (kind < 0)
        return {};
    const auto& row = kindInfo (kind);
    // The function pointer decides whether there are sub-parts, not subKind: rows without any hold
    // 0 there, which is also the value of curve.
    if (row.extractSub == nullptr)
        return {};

    const auto holder = part.getChildWithName (partPayloadType);
    const auto payload = holder.getNumChildren() > 0 ? holder.getChild (0) : juce::ValueTree();
    const auto sub = row.extractSub (payload, index);
    if (!sub.isValid())
        return {};

    const auto meta = part.getChildWithName (metaType);
    const int sourceStage = meta.getProperty ("sourceStage", 1);
    const auto tags = meta.getProperty ("tags").toString();
    // Index 0 of a bank named "Wide" becomes "Wide pad 1", with the bank's tags and source stage
    // carried over.
    return buildPartTree (row.subKind, partName (part) + " pad " + juce::String (index + 1), tags, sourceStage, sub);
}

int subPartCount (const juce::ValueTree& part)
{
    // Counts up to the first index that yields nothing, so an extract function must return an
    // invalid tree past its last sub-part or this loop would not end.
    int count = 0;
    while (extractSubPart (part, count).isValid())
        ++count;
    return count;
}

} // namespace shaper::parts
