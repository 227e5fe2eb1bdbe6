#pragma once

#include "ui/ZemraLookAndFeel.h"

namespace shaper::ui
{

// The look-and-feel of menus with icons; its item drawing comes with the settings menu. Owned by the
// editor, which gives it the skin's chrome palette; message thread.
class MenuIconLnF final : public ZemraLookAndFeel
{
};

} // namespace shaper::ui
