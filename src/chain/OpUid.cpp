/*
 * Mints op uids from one atomic counter, raises that counter past uids met elsewhere, and rewrites
 * the uids stored in a state tree. A remint walks the top-level curves and the curves inside their
 * frames, and sends each positive uid, whether it sits in a chain's header text or on a child
 * entry, through one shared map. References that agreed before therefore still agree afterwards.
 * Zero and negative uids are not replaced.
 */
#include "chain/OpUid.h"

#include "chain/TreeValues.h"
#include "state/StateTreeKeys.h"

#include <atomic>
#include <map>
#include <vector>

namespace shaper::chain
{

namespace
{
    // Starts at 1, so 0 stays free to mean "no uid".
    std::atomic<std::uint32_t> opUidCounter{ 1 };
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);

    using namespace statekeys;

    class UidMap
    {
    public:
        // Keyed by the full 64-bit stored value, so two old uids that share their low 32 bits
        // still get different new ones.
        std::uint32_t replace (std::int64_t oldUid)
        {
            const auto found = map.find (oldUid);
            if (found != map.end())
                return found->second;
            const auto fresh = mintOpUid();
            map.emplace (oldUid, fresh);
            return fresh;
        }

        int size() const noexcept { return (int) map.size(); }

    private:
        std::map<std::int64_t, std::uint32_t> map;
    };

    // With the counter at 40, "7:a 9:b 7:a" becomes "40:a 41:b 40:a". A token without a colon is
    // read as a bare uid and gains a colon.
    juce::String remintHeader (const juce::String& header, UidMap& uids)
    {
        juce::StringArray tokens;
        tokens.addTokens (header, " ", {});
        if (header.isEmpty())
            tokens.add ({});

        for (auto& token : tokens)
        {
            const int colon = token.indexOfChar (':');
            const auto uidText = colon < 0 ? token : token.substring (0, colon);
            const auto idText = colon < 0 ? juce::String() : token.substring (colon + 1);
            std::int64_t uid = parseDecimal (uidText);
            if (uid > 0)
                uid = uids.replace (uid);
            token = juce::String (uid) + ":" + idText;
        }

        return tokens.joinIntoString (" ");
    }

    // The tree handle is passed by value but shares its data with the caller's state, so the edits
    // land there; the null undo manager keeps them out of any undo history.
    void remintChain (juce::ValueTree chain, UidMap& uids)
    {
        // A header that is not a text reads as no header at all; it is left as it is.
        if (chain[chainHeaderKey].isString())
            chain.setProperty (chainHeaderKey, remintHeader (readText (chain[chainHeaderKey]), uids), nullptr);

        for (auto child : chain)
        {
            if (!child.hasType (chainEntryType) && !child.hasType (chainSegmentType))
                continue;

            std::int64_t uid = readInt64 (child[opUidKey], 0);
            if (uid > 0)
                uid = uids.replace (uid);
            child.setProperty (opUidKey, juce::var ((juce::int64) uid), nullptr);
        }
    }
} // namespace

std::uint32_t mintOpUid() noexcept
{
    return opUidCounter.fetch_add (1);
}

void observeOpUid (std::uint32_t uid) noexcept
{
    if (uid > maxStoredOpUid)
        return;

    // uid + 1 cannot wrap here, so the loop ends as soon as the counter is past uid.
    auto current = opUidCounter.load();
    // A failed exchange reloads current, so the loop also ends when another thread has moved the
    // counter past uid. From 5, uid 9 raises it to 10; uid 3 then changes nothing.
    while (current <= uid && !opUidCounter.compare_exchange_weak (current, uid + 1))
    {
    }
}

std::uint32_t storedOpUid (std::int64_t value) noexcept
{
    // For example 0x100000005 gives 5, while -1 gives 0 because its low half is 0xffffffff.
    const auto low = (std::uint32_t) ((std::uint64_t) value & 0xffffffffu);
    return low <= maxStoredOpUid ? low : 0u;
}

int remintTreeUids (juce::ValueTree& state)
{
    UidMap uids;

    // Curves nest through their frame snapshots; an explicit stack keeps a deeply nested (or
    // crafted) tree from exhausting the call stack.
    std::vector<juce::ValueTree> pending;
    // Pushed last to first, so the stack pops the curves in tree order.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (curveType))
            pending.push_back (state.getChild (i));

    while (!pending.empty())
    {
        const auto curve = pending.back();
        pending.pop_back();

        const auto chain = curve.getChildWithName (chainType);
        if (chain.isValid())
            remintChain (chain, uids);

        const auto frames = curve.getChildWithName (framesType);
        for (int f = frames.getNumChildren(); --f >= 0;)
        {
            const auto frame = frames.getChild (f);
            for (int c = frame.getNumChildren(); --c >= 0;)
                if (frame.getChild (c).hasType (curveType))
                    pending.push_back (frame.getChild (c));
        }
    }

    return uids.size();
}

} // namespace shaper::chain
