#include "scope/PeriodDetector.h"

namespace scope::kit
{

PeriodDetector::PeriodDetector (double low, double high, float minimumClarity, int samplesPerStep)
    : minHz (low)
    , maxHz (high)
    , clarityMin (minimumClarity)
    , decimation (samplesPerStep)
{
}

void PeriodDetector::setMaxLag (int n) { maxLag = n; }
PeriodDetector::Result PeriodDetector::detect (const float*, int, double) noexcept { return {}; }

} // namespace scope::kit
