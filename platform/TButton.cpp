#include "platform/TButton.h"

namespace velkora {

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
}

} // namespace velkora
