#include "chain/FrameBank.h"

#include <cstring>
#include <type_traits>

namespace shaper
{

static_assert (std::is_trivially_copyable<FrameBank>::value, "a bank is filled by straight table copies");

std::unique_ptr<FrameBank> FrameBank::create()
{
    // A bank is a plain record: value-initialising it zeroes every byte before the fields are set.
    auto bank = std::make_unique<FrameBank>();
    std::memset (static_cast<void*> (bank.get()), 0, sizeof (FrameBank));
    resetFrameTables (bank->frames);
    CurveTable::makeBlank (bank->ghostTable);
    bank->ghostCell = -1;
    return bank;
}

StageCurveTables& makeStageCurveTables (StageCurveTables& holder)
{
    holder = std::make_unique<CurveTable[]> (stageCurveTableCount);
    for (int i = 0; i < stageCurveTableCount; ++i)
        CurveTable::makeBlank (holder[i]);
    return holder;
}

} // namespace shaper
