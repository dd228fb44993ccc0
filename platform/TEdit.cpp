/*
 * Sifts key presses by their first character while NumbersOnly is set, and leaves the rest to
 * QLineEdit.
 */
#include "platform/TEdit.h"

#include "model/field_texts.h"

#include <QKeyEvent>

namespace velkora {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    if (numbersOnly_ && !event->text().isEmpty()) {
        const QChar typed = event->text().front();
        // Control characters (Ctrl+V, Backspace, ...) keep their function.
        if (typed.isPrint() && !numbersOnlyAccepts(QString(typed).toStdString())) {
            // An accepted key goes no further, so the parent widget does not get it either.
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace velkora
