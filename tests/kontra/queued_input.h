#pragma once
// What the operator and the desktop do, queued as the window system queues
// it: taken when the program's event loop next looks, not delivered at once as
// QTest's input is.

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace queued {

using Later = QWindowSystemInterface::AsynchronousDelivery;

inline void click(QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint centre = widget->rect().center();
    const QPointF local = widget->mapTo(window, centre);
    const QPointF global = widget->mapToGlobal(centre);
    QWindowSystemInterface::handleMouseEvent<Later>(window->windowHandle(), local, global, Qt::LeftButton,
                                                    Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Later>(window->windowHandle(), local, global, Qt::NoButton,
                                                    Qt::LeftButton, QEvent::MouseButtonRelease);
}

// Another window moved off the widget: the window system asks for its area
// to be painted again.
inline void uncover(QWidget* widget)
{
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QWindowSystemInterface::handleExposeEvent<Later>(window->windowHandle(), QRegion(area));
}

// The window manager's close button.
inline void closeRequest(QWidget* window)
{
    QWindowSystemInterface::handleCloseEvent<Later>(window->windowHandle());
}

// A key with modifiers, typed while the window has the focus.
inline void keyClick(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<Later>(window->windowHandle(), type, key, modifiers);
}

// Another program's window takes the focus.
inline void focusToAnotherProgram()
{
    QWindowSystemInterface::handleWindowActivated<Later>(nullptr);
}

}  // namespace queued
