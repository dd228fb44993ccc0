#include "platform/MainWindowDisplay.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>

namespace velkora {

namespace {

// An EWMH window manager announces itself on the root window.
bool x11WindowManagerRuns()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const bool known = atom->atom != XCB_ATOM_NONE;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (!known)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!property)
        return false;
    const bool runs = xcb_get_property_value_length(property) >= 4;
    std::free(property);
    return runs;
}

} // namespace

bool windowManagerMaximizes()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return x11WindowManagerRuns();
    return platform.startsWith(QLatin1String("wayland"));
}

void showAsDescribed(QWidget* form)
{
    const QString style = form->property("FormStyle").toString();
    if (style == QLatin1String("fsSystemStayOnTop") || style == QLatin1String("fsStayOnTop"))
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (form->property("WindowState").toString() != QLatin1String("wsMaximized")) {
        form->show();
        return;
    }
    if (windowManagerMaximizes()) {
        form->showMaximized();
        return;
    }
    if (QScreen* screen = form->screen())
        form->setGeometry(screen->availableGeometry());
    form->show();
}

} // namespace velkora
