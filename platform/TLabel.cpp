/*
 * Shows its caption as plain text, so that tags in it stay literal, and resizes with each
 * setCaption.
 */
#include "platform/TLabel.h"

namespace velkora {

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
    setMargin(0);
}

void TLabel::setCaption(const QString& caption)
{
    setText(caption);
    adjustSize();
}

} // namespace velkora
