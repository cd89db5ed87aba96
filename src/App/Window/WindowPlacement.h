#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a new main window goes, reckoned before it is shown (on X11; a Wayland compositor places
// windows itself). Frames are in global device-independent pixels, a window's frame being its
// geometry grown by the window manager's decoration. Any thread: pure geometry.
namespace Tessary::WindowPlacement {

// How far a new window is set off from the one it was asked from, right and down, as window
// managers cascade: about a title bar's height.
inline constexpr int cascadeStep = 32;

// Room for the decoration of a window whose decoration cannot be known yet: a title bar above
// and some room at the right.
inline constexpr QMargins assumedFrameMargins{0, 40, 20, 0};

// The frame of a new window asked from the window whose frame is `from`, on the screen whose
// available area is `available`; the decoration adds `margins` to the window's own geometry.
// Its size: `size` (the window's wanted size, without the decoration) shrunk to what the area
// holds, never below `minimum`. Its place: cascadeStep right of and below `from`'s top-left, or,
// when the frame would not lie wholly within the area there, the area's top-left.
QRect cascadedFrame(const QRect &from, const QRect &available, const QSize &size, const QSize &minimum,
                    const QMargins &margins);

} // namespace Tessary::WindowPlacement
