#include "ui/CurveEditor.h"

namespace shaper::ui
{

CurveEditor::CurveEditor() = default;

CurveEditor::~CurveEditor() = default;

} // namespace shaper::ui
