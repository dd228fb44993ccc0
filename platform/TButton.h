#pragma once
// A push button that is never a default button: Enter in a field runs no
// command; a click, or Space, Return or keypad Enter while the button has the
// focus, does.

#include <QPushButton>

namespace velkora {

class TButton : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velkora
