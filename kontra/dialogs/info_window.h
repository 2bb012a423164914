#pragma once
#include <QDialog>

class QPushButton;

// A window of the Help menu: a fixed-size dialog that lives for the whole
// run and is only ever shown and hidden.  Closing it from its title bar, or
// with Escape, hides it too.
class InfoWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the window without blocking anything and brings it to the front.
    // The first showing centres it on the screen; later showings reopen it
    // where it was hidden.
    void showWindow();

protected:
    InfoWindow(const QString& caption, QSize clientSize);

    // The window's OK button: "OK" with a check-mark glyph, the default
    // button, and above every control that it overlaps.
    QPushButton* addOkButton(const QString& name, const QRect& geometry);

private:
    void centreOnScreen();

    bool shownBefore_ = false;
};
