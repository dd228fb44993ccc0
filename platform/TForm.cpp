/*
 * Turns a form whose properties and children are already in place into a working window.
 * finishCreation sets the order: colour, scaling, label sizes, binding of handlers, then OnCreate.
 * Handler names come from dynamic properties, are checked against the meta-object and are later
 * invoked by name inside runGuarded. Key presses arrive in two ways, through the event filter on
 * the children and through the form's own keyPressEvent, and both end in keyPressed.
 */
#include "platform/TForm.h"

#include "platform/ErrorReport.h"
#include "platform/RasterCanvas.h"
#include "platform/TButton.h"
#include "platform/TLabel.h"
#include "platform/TPaintBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QScreen>

#include <stdexcept>

namespace velkora {

namespace {

// An unset property gives an invalid QVariant and so an empty name, which the callers take as "no
// handler".
QByteArray handlerName(const QObject* object, const char* event)
{
    return object->property(event).toString().toUtf8();
}

// Multiplies and divides with the result rounded half away from zero.
int mulDiv(int value, int numerator, int denominator)
{
    // The product is formed in 64 bits, so it cannot overflow before the division. From 96 to 120
    // dpi, 10 becomes (1200 + 48) / 96 = 13 and -10 becomes -13: 12.5 goes away from zero on both
    // sides.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent) {}

void TForm::setColor(Color color)
{
    color_ = color;
    setPalette(lightPaletteFor(RasterCanvas::toQColor(color)));
    setAutoFillBackground(true);
}

QPalette TForm::lightPaletteFor(const QColor& formColor)
{
    // The style's own light palette, every role set, so that nothing of a
    // desktop theme's palette shows through: a fixed colour with fixed text colours.
    const QPalette standard = QApplication::style()->standardPalette();
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(g, r, standard.brush(g, r));
        }
    }
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, formColor);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    // Disabled controls get the form's background too, but their text roles keep the style's own
    // colours.
    palette.setColor(QPalette::Disabled, QPalette::Window, formColor);
    return palette;
}

void TForm::setKeyPreview(bool on)
{
    keyPreview_ = on;
    // Reaches the children that exist now, at any depth; a control added later needs another call.
    // Repeating the call is harmless, as Qt keeps one entry per filter object.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (on)
            child->installEventFilter(this);
        else
            child->removeEventFilter(this);
    }
}

// Works from the current geometry, so it may run once per form: a second call at 120 dpi would
// take a width of 200 to 250 and then to 313.
void TForm::scaleFromDesign(int pixelsPerInch)
{
    if (pixelsPerInch == designPixelsPerInch)
        return;
    auto scaled = [pixelsPerInch](int v) { return mulDiv(v, pixelsPerInch, designPixelsPerInch); };
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = child->geometry();
        child->setGeometry(scaled(r.x()), scaled(r.y()), scaled(r.width()), scaled(r.height()));
    }
    resize(scaled(width()), scaled(height()));
}

void TForm::finishCreation()
{
    const QVariant storedColor = property("Color");
    if (storedColor.isValid())
        setColor(Color{storedColor.toUInt()});
    // Positions and sizes first, then each label to its text, which the
    // screen's resolution already draws at its size: scaled once, not twice.
    if (QScreen* screen = this->screen())
        scaleFromDesign(qRound(screen->logicalDotsPerInch()));
    for (TLabel* label : findChildren<TLabel*>())
        label->adjustSize();
    runGuarded([this] { bindHandlers(); });
    const QByteArray onCreate = handlerName(this, "OnCreate");
    if (!onCreate.isEmpty())
        callHandler(onCreate, this);
}

// Looks up each name before binding it, so that a misspelt one shows at creation and not at the
// first click. The exception ends the binding there: controls that come later in the order stay
// unbound.
void TForm::bindHandlers()
{
    onKeyPress_ = handlerName(this, "OnKeyPress");
    auto requireHandler = [this](const QByteArray& name, const char* signature) {
        // indexOfMethod compares signatures as text, hence the normalised form; it gives -1 where
        // no invokable method has that name and these parameters.
        if (metaObject()->indexOfMethod(QMetaObject::normalizedSignature(name + signature)) < 0)
            throw std::runtime_error("Handler " + name.toStdString() + " not found");
    };
    if (!onKeyPress_.isEmpty())
        requireHandler(onKeyPress_, "(QObject*,char&)");
    for (TButton* button : findChildren<TButton*>()) {
        const QByteArray name = handlerName(button, "OnClick");
        if (name.isEmpty())
            continue;
        requireHandler(name, "(QObject*)");
        // Name and button are captured by value, since the loop's variables are gone when the
        // click comes. With the form as context object, the connection ends when the form does.
        connect(button, &QPushButton::clicked, this, [this, name, button] { callHandler(name, button); });
    }
    for (TPaintBox* box : findChildren<TPaintBox*>()) {
        const QByteArray name = handlerName(box, "OnPaint");
        if (name.isEmpty())
            continue;
        requireHandler(name, "(QObject*)");
        // This handler runs in the middle of a paint event, hence afterEvent in place of the
        // default timing.
        box->setPaintHandler([this, name, box] { callHandler(name, box, ReportTiming::afterEvent); });
    }
    const QByteArray onCreate = handlerName(this, "OnCreate");
    if (!onCreate.isEmpty())
        requireHandler(onCreate, "(QObject*)");
}

void TForm::callHandler(const QByteArray& name, QObject* sender, ReportTiming timing)
{
    // The direct connection runs the handler within this call, so runGuarded still surrounds it.
    runGuarded([&] { QMetaObject::invokeMethod(this, name.constData(), Qt::DirectConnection, Q_ARG(QObject*, sender)); },
               timing);
}

void TForm::keyPressed(QObject* sender, QKeyEvent* event)
{
    if (onKeyPress_.isEmpty())
        return;
    // Handlers get one Latin-1 character: Escape is 27 and ä is 0xE4. Keys without text, such as
    // the arrows, and characters from 0x100 on, such as the euro sign, leave 0 and call nothing.
    char key = 0;
    if (event->key() == Qt::Key_Escape)
        key = 27;
    else if (event->text().size() == 1 && event->text().front().unicode() < 0x100)
        key = static_cast<char>(event->text().front().unicode());
    if (key == 0)
        return;
    runGuarded([&] {
        QMetaObject::invokeMethod(this, onKeyPress_.constData(), Qt::DirectConnection, Q_ARG(QObject*, sender),
                                  Q_ARG(char&, key));
    });
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (keyPreview_ && event->type() == QEvent::KeyPress)
        keyPressed(watched, static_cast<QKeyEvent*>(event));
    return false; // the key goes on to the control
}

// A key that a focused child ignores travels up to the form after the filter has reported it;
// without the focusWidget() test its handler would run twice.
void TForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that no control took, or that reach the form without one in focus.
    if (keyPreview_ && event->spontaneous() && !focusWidget())
        keyPressed(this, event);
    QWidget::keyPressEvent(event);
}

} // namespace velkora
