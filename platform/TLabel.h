#pragma once
// A caption that takes the size of its text in its font (AutoSize) and lets the
// form's colour show behind it (Transparent).

#include <QLabel>

namespace velkora {

class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString& caption);
};

} // namespace velkora
