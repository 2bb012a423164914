#include "program.h"

#include <QApplication>
#include <QIcon>

#include "dialogs/secondary_windows.h"
#include "main_window.h"

int runProgram(int argc, char** argv, const std::function<void(TForm1&)>& beforeShow)
{
    // Placing windows (the main window at the top left, a secondary window
    // reopening where it was) needs X11; on a Wayland desktop that is
    // XWayland, unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MOKA v1.00   XMAT & RBNK tools"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/kontra.svg")));

    TForm1 form;
    createSecondaryWindows();
    if (beforeShow)
        beforeShow(form);
    form.show();
    const int exitCode = QApplication::exec();
    destroySecondaryWindows();
    return exitCode;
}
