/*
 * Turns a stage's kept source into a "WTSRC" tree and back, and sums it up against the grid's
 * saved frames. The three writers share one header and differ in how the samples travel: as bytes,
 * as a fingerprint to look up, or not at all. readSource settles the samples first, from the
 * pinned source, the bytes or the lookup, and then reads the settings, because frame numbers are
 * clamped to the source's frame count. The texts made by frameMapText and pickText are parsed by
 * readFrameMap and readPick, so each pair must change together.
 */
#include "parts/StageSource.h"

#include "chain/TreeValues.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace shaper::wt
{

namespace
{
    using namespace statekeys;
    // readSource looks values up under these names, so renaming one makes trees already written
    // lose that value.
    const juce::Identifier frameSizeKey{ "fs" };
    const juce::Identifier framesKey{ "nf" };
    const juce::Identifier pcmKey{ "pcm" };
    const juce::Identifier idKey{ "id" };
    const juce::Identifier amKey{ "am" };
    const juce::Identifier lpKey{ "lp" };
    const juce::Identifier skKey{ "sk" };
    const juce::Identifier slotsKey{ "slots" };
    const juce::Identifier pickKey{ "pick" };
    const juce::Identifier nameKey{ "nm" };
    const juce::Identifier dataKey{ "data" };
    const juce::Identifier refKey{ "ref" };

    juce::String hexText (std::uint64_t value)
    {
        // The cast keeps the bit pattern, so a fingerprint with its top bit set still prints as 16
        // digits that parseHex takes back.
        return juce::String::toHexString ((juce::int64) value);
    }

    /** Up to 16 hexadecimal digits; 0 for an empty text, any other character or a longer text. */
    std::uint64_t parseHex (const juce::String& text)
    {
        const auto* p = text.toRawUTF8();
        std::uint64_t value = 0;
        int digits = 0;
        for (; *p != '\0'; ++p, ++digits)
        {
            const char c = *p;
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            // The count is tested before the shift: 16 digits of 4 bits fill the value, and a 17th
            // would push the first one out.
            if (d < 0 || digits >= 16)
                return 0;
            // "1f" gives 1, then 1 x 16 + 15 = 31.
            value = (value << 4) | (std::uint64_t) d;
        }
        return value;
    }

    std::int32_t clampTo (std::int64_t value, std::int64_t low, std::int64_t high)
    {
        // std::clamp needs low not above high; raising high to low keeps that, so bounds of 0 and
        // -1 give 0. Both bounds must fit 32 bits for the narrowing to keep the value.
        return (std::int32_t) std::clamp (value, low, std::max (low, high));
    }

    // Dereferences the source without a test, so each writer checks hasSource() before calling it.
    juce::ValueTree writeHeader (int stage, const StageSource& kept)
    {
        const auto& source = *kept.source;
        juce::ValueTree tree (sourceType);
        tree.setProperty (sourceStageKey, stage, nullptr);
        tree.setProperty (frameSizeKey, source.frameSize(), nullptr);
        tree.setProperty (framesKey, source.frames(), nullptr);
        tree.setProperty (pcmKey, source.pcm16(), nullptr);
        tree.setProperty (idKey, hexText (source.fingerprint()), nullptr);
        tree.setProperty (amKey, (double) kept.am, nullptr);
        tree.setProperty (lpKey, (double) kept.lp, nullptr);
        tree.setProperty (skKey, (double) kept.sk, nullptr);
        tree.setProperty (slotsKey, frameMapText (kept.frameMap), nullptr);
        tree.setProperty (pickKey, pickText (kept.pick), nullptr);
        tree.setProperty (nameKey, kept.name, nullptr);
        return tree;
    }

    // Bytes go out low byte first whatever the machine's order, which is how decodeSamples puts
    // them together. A 16-bit -2 is 0xfffe and is stored as fe, ff.
    juce::MemoryBlock sampleBytesOf (const Source& source)
    {
        // The block starts uninitialised, so the loops must fill all of it: two bytes for a 16-bit
        // sample, four for a float.
        juce::MemoryBlock block ((size_t) source.sampleBytes(), false);
        auto* out = static_cast<std::uint8_t*> (block.getData());
        if (source.pcm16())
            for (const auto s : source.pcmSamples())
            {
                const auto w = (std::uint16_t) s;
                *out++ = (std::uint8_t) (w & 0xffu);
                *out++ = (std::uint8_t) (w >> 8);
            }
        else
            for (const auto f : source.floatSamples())
            {
                std::uint32_t w = 0;
                std::memcpy (&w, &f, sizeof (w));
                for (int shift = 0; shift < 32; shift += 8)
                    *out++ = (std::uint8_t) ((w >> shift) & 0xffu);
            }
        return block;
    }

    /** The samples of a "data" block, or none when the block and the header disagree. */
    SourcePtr decodeSamples (const juce::MemoryBlock& data, std::int64_t frameSize, std::int64_t frames, bool pcm16)
    {
        if (frameSize < 1 || frames < 2)
            return nullptr;
        // 64-bit sizes: frame size x frames x bytes may pass 32 bits in a crafted header.
        const std::uint64_t bytesPerSample = pcm16 ? 2u : 4u;
        // A huge header can wrap this product, but the next test refuses either side above 2^30
        // before the product is looked at. Within that limit even four bytes a sample stay at or
        // below 2^62.
        const std::uint64_t samples = (std::uint64_t) frameSize * (std::uint64_t) frames;
        if (frameSize > (1 << 30) || frames > (1 << 30) || samples * bytesPerSample > maxSourceBytes ||
            (std::uint64_t) data.getSize() != samples * bytesPerSample)
            return nullptr;

        // Allocated only after the block's size has matched the header, so the header alone cannot
        // cause a large allocation.
        std::vector<float> decoded ((size_t) samples);
        const auto* in = static_cast<const std::uint8_t*> (data.getData());
        for (std::size_t i = 0; i < (std::size_t) samples; ++i)
        {
            if (pcm16)
            {
                const auto w = (std::uint16_t) (in[2 * i] | (in[2 * i + 1] << 8));
                // The step through int16 restores the sign: 0x8000 becomes -32768 and then -1.0,
                // 0x4000 becomes 0.5.
                decoded[i] = (float) (std::int16_t) w * (1.0f / 32768.0f);
            }
            else
            {
                const std::uint32_t w = (std::uint32_t) in[4 * i] | ((std::uint32_t) in[4 * i + 1] << 8) |
                                        ((std::uint32_t) in[4 * i + 2] << 16) | ((std::uint32_t) in[4 * i + 3] << 24);
                float f = 0.0f;
                std::memcpy (&f, &w, sizeof (f));
                decoded[i] = f; // makeSource stores non-finite samples as 0
            }
        }
        // pcm16 samples come back exactly: x 2^-15 then x 32768 is the stored integer.
        return makeSource (decoded.data(), decoded.size(), (int) frameSize, (int) frames, pcm16);
    }

    // A text without exactly five parts leaves the pick as it came, which after readSource's reset
    // means the defaults. Each value is limited on its own: with 8 frames, "1:9:20:0:7" gives
    // first 7, last 7 and step 1.
    void readPick (const juce::String& text, int frames, SourcePick& pick)
    {
        juce::StringArray parts;
        parts.addTokens (text, ":", "");
        if (parts.size() != 5)
            return;
        const auto mode = chain::parseDecimal (parts[0]);
        // A mode outside 0-3 falls back to 0 rather than to the nearest valid one.
        pick.mode = mode >= 0 && mode <= 3 ? (std::int32_t) mode : 0;
        pick.first = clampTo (chain::parseDecimal (parts[1]), 0, frames - 1);
        pick.last = clampTo (chain::parseDecimal (parts[2]), -1, frames - 1);
        pick.step = clampTo (chain::parseDecimal (parts[3]), 1, std::numeric_limits<std::int32_t>::max());
        pick.fifth = (std::uint32_t) ((std::uint64_t) chain::parseDecimal (parts[4]) & 0xffffffffu);
    }

    // A malformed entry is skipped and the rest are still read; when a cell is named twice, the
    // later entry wins.
    void readFrameMap (const juce::String& text, int frames, FrameMap& map)
    {
        juce::StringArray entries;
        entries.addTokens (text, ",", "");
        for (const auto& entry : entries)
        {
            juce::StringArray parts;
            parts.addTokens (entry, ":", "");
            if (parts.size() != 4 || parts[0].isEmpty())
                continue;
            const auto cell = chain::parseDecimal (parts[0]);
            // A cell number of 0 counts only when its text is exactly "0", so other text that
            // parses to 0 cannot overwrite cell 0.
            if (cell < 0 || cell >= frameMapCells || (cell == 0 && parts[0] != "0"))
                continue;
            auto& slot = map[(size_t) cell];
            slot.frame = clampTo (chain::parseDecimal (parts[1]), -1, frames - 1);
            slot.fingerprint = parseHex (parts[2]);
            slot.flag = parts[3] == "1";
        }
    }
} // namespace

// The three numbers match the member initialisers and the fallbacks in readSource; keep them
// equal, so that a tree lacking a property reads like a reset stage.
void StageSource::reset()
{
    source.reset();
    frameMap = FrameMap{};
    am = -1.0f;
    lp = 0.0f;
    sk = 45.0f;
    pick = SourcePick{};
    name = {};
    notKept = false;
}

juce::String frameMapText (const FrameMap& map)
{
    juce::StringArray entries;
    for (int cell = 0; cell < frameMapCells; ++cell)
    {
        const auto& entry = map[(size_t) cell];
        // Left out because reading starts from a reset map, which already has no frame and no flag
        // here; a fingerprint in such an entry is not kept.
        if (entry.frame < 0 && !entry.flag)
            continue;
        // Cell 2 with frame 5, fingerprint 0xab and the flag set becomes "2:5:ab:1".
        entries.add (juce::String (cell) + ":" + juce::String (entry.frame) + ":" + hexText (entry.fingerprint) + ":" +
                     (entry.flag ? "1" : "0"));
    }
    return entries.joinIntoString (",");
}

// The default pick gives "0:0:-1:2:1".
juce::String pickText (const SourcePick& pick)
{
    return juce::String (pick.mode) + ":" + juce::String (pick.first) + ":" + juce::String (pick.last) + ":" +
           juce::String (pick.step) + ":" + juce::String ((juce::uint64) pick.fifth);
}

juce::ValueTree writeSource (int stage, const StageSource& kept)
{
    if (!kept.hasSource())
        return {};
    auto tree = writeHeader (stage, kept);
    tree.setProperty (dataKey, sampleBytesOf (*kept.source), nullptr);
    return tree;
}

// Such a tree can be read back without a pinned source only while findSource still knows the
// fingerprint.
juce::ValueTree writeSourceRef (int stage, const StageSource& kept)
{
    if (!kept.hasSource())
        return {};
    auto tree = writeHeader (stage, kept);
    tree.setProperty (refKey, true, nullptr);
    return tree;
}

// Reading this tree back needs a pinned source: with neither samples nor a reference, readSource
// returns false.
juce::ValueTree writeSourceHeader (int stage, const StageSource& kept)
{
    if (!kept.hasSource())
        return {};
    return writeHeader (stage, kept);
}

bool readSource (const juce::ValueTree& tree, const SourcePtr& pinned, StageSource& out)
{
    out.reset();
    if (!tree.hasType (sourceType))
        return false;

    SourcePtr source = pinned;
    if (source == nullptr)
    {
        const auto frameSize = chain::readInt64 (tree[frameSizeKey], 0);
        const auto frames = chain::readInt64 (tree[framesKey], 0);
        const bool pcm16 = chain::readInt64 (tree[pcmKey], 0) != 0;
        // Samples take precedence over a reference, and a block that fails to decode is not
        // retried through the fingerprint.
        if (const auto* data = tree[dataKey].getBinaryData())
            source = decodeSamples (*data, frameSize, frames, pcm16);
        else if (chain::readInt64 (tree[refKey], 0) != 0)
            source = findSource (parseHex (chain::readText (tree[idKey])));
        if (source == nullptr)
            return false;
    }

    // Read before the move below empties the local pointer. The count comes from the source
    // itself, not the header, so the clamps hold for a pinned source too.
    const int frames = source->frames();
    out.source = std::move (source);
    out.am = chain::readFiniteFloat (tree[amKey], -1.0f);
    out.lp = chain::readFiniteFloat (tree[lpKey], 0.0f);
    out.sk = chain::readFiniteFloat (tree[skKey], 45.0f);
    readPick (chain::readText (tree[pickKey]), frames, out.pick);
    out.name = chain::readText (tree[nameKey]);
    readFrameMap (chain::readText (tree[slotsKey]), frames, out.frameMap);
    return true;
}

StageSourceInfo sourceInfoOf (const StageSource& kept, const CellFingerprints& saved)
{
    StageSourceInfo info;
    info.notKept = kept.notKept;
    if (!kept.hasSource())
        return info;
    const auto& source = *kept.source;
    info.present = true;
    info.fingerprint = source.fingerprint();
    info.frames = source.frames();
    info.frameSize = source.frameSize();
    info.pcm16 = source.pcm16();
    info.sampleBytes = source.sampleBytes();
    info.am = kept.am;
    info.lp = kept.lp;
    info.sk = kept.sk;
    info.pick = kept.pick;
    info.name = kept.name;
    for (int cell = 0; cell < frameMapCells; ++cell)
    {
        const auto& entry = kept.frameMap[(size_t) cell];
        auto& target = info.cells[(size_t) cell];
        target.frame = entry.frame;
        const auto& print = saved[(size_t) cell];
        // The order decides: a cell without a saved frame is 0 even if the source placed one
        // there, and the flag matters only once the fingerprints match. A placed frame whose table
        // was edited since gives 3, flagged or not.
        if (!print.has_value())
            target.state = 0;
        else if (entry.frame < 0)
            target.state = 4;
        else if (*print == entry.fingerprint)
            target.state = entry.flag ? 2 : 1;
        else
            target.state = 3;
    }
    return info;
}

} // namespace shaper::wt
