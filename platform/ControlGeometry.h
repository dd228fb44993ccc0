#pragma once
// Left, Top, Width and Height of a control, each set on its own and in effect
// at once: a read right after a write returns the new value.

#include <QWidget>

namespace velkora {

inline void setLeft(QWidget* control, int left) { control->move(left, control->y()); }
inline void setTop(QWidget* control, int top) { control->move(control->x(), top); }
inline void setWidth(QWidget* control, int width) { control->resize(width, control->height()); }
inline void setHeight(QWidget* control, int height) { control->resize(control->width(), height); }

} // namespace velkora
