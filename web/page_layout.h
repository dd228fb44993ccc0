#pragma once
// The room of each of the page's pictures (see picture.h). The activity
// chart is the window's drawing, its texts of a fixed size at fixed offsets:
// from its minimum on, its title and its time axis's title stand inside the
// box and the title clear of the defaults' curve, and its box has the
// minimum's proportions. The half-life chart and the map choose their ticks
// and labels from the room they have, and so need less.

#include "web/picture.h"

namespace velkora::web::page_layout {

inline constexpr PictureRoom activityChart{{640, 400}, {1100, 688}};
inline constexpr PictureRoom halfLifeChart{{280, 220}, {760, 560}};
inline constexpr PictureRoom map{{300, 240}, {1000, 600}};

} // namespace velkora::web::page_layout
