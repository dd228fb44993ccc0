/*
 * Shows a form as its FormStyle and WindowState properties ask. Maximising is left to the window
 * manager where one can do it; otherwise the form is given the screen's available area by hand. On
 * xcb the X server is asked for a running window manager, on Wayland one is taken as given, and on
 * other platforms the answer is no.
 */
#include "platform/MainWindowDisplay.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>

namespace velkora {

namespace {

// The window that a property of `window` names, if the property holds one.
xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // The length counts 32-bit units, so 1 asks for a single window id of 4 bytes.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply)
        return XCB_WINDOW_NONE;
    xcb_window_t named = XCB_WINDOW_NONE;
    // A property that is absent or of another type gives a value of length 0.
    if (xcb_get_property_value_length(reply) >= 4)
        named = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    // The value lies inside the reply, so it is copied out before the reply is freed.
    std::free(reply);
    return named;
}

// An EWMH window manager names a window of its own on the root window, and
// that window names itself; a window manager that has ended leaves a stale name.
bool x11WindowManagerRuns()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it exists already; a name that no client has used yet gives
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t manager = windowProperty(connection, root, check);
    return manager != XCB_WINDOW_NONE && windowProperty(connection, manager, check) == manager;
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
    // The flag is set before the form is shown, since changing window flags hides a visible
    // widget.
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
