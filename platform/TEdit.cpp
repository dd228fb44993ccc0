#include "platform/TEdit.h"

#include <QKeyEvent>

namespace velkora {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    if (numbersOnly_ && !event->text().isEmpty()) {
        const QChar typed = event->text().front();
        // Control characters (Ctrl+V, Backspace, ...) keep their function.
        if (typed.isPrint() && !(typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace velkora
