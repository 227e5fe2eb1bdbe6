#include "editor/KeyTracker.h"

namespace shaper::ui
{

KeyTracker::KeyTracker() = default;

KeyTracker::~KeyTracker() = default;

} // namespace shaper::ui
