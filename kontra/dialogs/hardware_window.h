#pragma once
#include "info_window.h"

class Notebook;
class PictureFrame;

// The hardware window: the serial-port bus interface and the wiring of the
// two modules to the PC.
class TTabbedNotebookDlg : public InfoWindow {
    Q_OBJECT
public:
    TTabbedNotebookDlg();

    Notebook* Hardware;
    PictureFrame* Image1;  // interface schematic
    PictureFrame* Image2;  // wiring of XMAT and RBNK
    QPushButton* OKBtn;

    void OKBtnClick();
};
