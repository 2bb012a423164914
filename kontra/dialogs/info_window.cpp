#include "info_window.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

InfoWindow::InfoWindow(const QString& caption, QSize clientSize)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(clientSize);
}

void InfoWindow::showWindow()
{
    if (!shownBefore_) {
        shownBefore_ = true;
        centreOnScreen();
    }
    show();
    raise();
    activateWindow();
}

void InfoWindow::centreOnScreen()
{
    // The window whose menu opened this one shows the screen to use and,
    // having been framed already, the window manager's border: the window
    // manager frames this window alike, but only once it is shown.
    const QWidget* opener = QApplication::activeWindow();
    QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize border = opener ? opener->frameGeometry().size() - opener->size() : QSize();
    const QRect frame = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size() + border,
                                            screen->availableGeometry());
    move(frame.topLeft());
}

QPushButton* InfoWindow::addOkButton(const QString& name, const QRect& geometry)
{
    auto* button = new QPushButton(QIcon(QStringLiteral(":/assets/ok.svg")), tr("OK"), this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setDefault(true);
    button->raise();
    return button;
}
