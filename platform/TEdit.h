#pragma once
// A one-line edit field. With NumbersOnly, typed characters other than digits
// are refused; pasted or dropped text is not filtered, so any text can arrive.

#include <QLineEdit>

namespace velkora {

class TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool NumbersOnly READ numbersOnly WRITE setNumbersOnly)

public:
    explicit TEdit(QWidget* parent = nullptr);

    bool numbersOnly() const { return numbersOnly_; }
    void setNumbersOnly(bool on) { numbersOnly_ = on; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool numbersOnly_ = false;
};

} // namespace velkora
