#pragma once
// How wide the error box of either window grows: its text up to about
// kErrorTextWidth before it wraps, and never narrower than its title plus
// the room the title bar's icon and buttons take beside it.
inline constexpr int kErrorTextWidth = 420;
inline constexpr int kTitleBarRoom = 120;
