#pragma once

namespace zemra
{

// The drag feel of an XY control: axis rules, pixel scales and the drag speed curve. A plain
// value; its fields come with the XY control's drag handling.
struct DualXYConfig
{
};

} // namespace zemra
