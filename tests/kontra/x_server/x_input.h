#pragma once
// The operator's hands on a real X server: pointer and keys through the X
// test extension, as the server gets them from a mouse and a keyboard, and
// the close button as a window manager asks a window to close.

#include <string>

class QWidget;
struct _XDisplay;

class XInput {
public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    void press(QWidget* widget);  // the left button, on the widget's centre
    void release();
    void click(QWidget* widget);
    void key(const std::string& name);  // pressed and let go, by its X name ("space")
    void closeButton(QWidget* window);

    // Whether a window manager has taken the screen, waited for a while.
    bool windowManagerRuns();

private:
    _XDisplay* display_;
};
