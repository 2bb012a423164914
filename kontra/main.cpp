#include <QApplication>
#include <QIcon>

#include "dialogs/secondary_windows.h"
#include "main_window.h"

int main(int argc, char** argv)
{
    // Placing windows (the main window at the top left, a secondary window
    // reopening where it was) needs X11; on a Wayland desktop that is
    // XWayland, unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MOKA v1.00   XMAT & RBNK tools"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/kontra.svg")));

    int exitCode = 0;
    {
        TForm1 form;
        createSecondaryWindows();
        form.show();
        exitCode = QApplication::exec();
        destroySecondaryWindows();
    }
    return exitCode;
}
