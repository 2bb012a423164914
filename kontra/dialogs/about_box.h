#pragma once
#include "info_window.h"

class QFrame;
class QLabel;
class PictureFrame;

// The about window: the program's name, version and date.
class TAboutBox : public InfoWindow {
    Q_OBJECT
public:
    TAboutBox();

    QFrame* Panel1;
    PictureFrame* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Label1;
    QLabel *Credit1, *Credit2, *Credit3;
    QPushButton* OKButton;

    void OKButtonClick();
};
