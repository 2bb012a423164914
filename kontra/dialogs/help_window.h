#pragma once
#include "info_window.h"

class QPlainTextEdit;
class Notebook;

// The help window: the operator's guide in Slovenian and in English.
class TTabbedNotebookDlg1 : public InfoWindow {
    Q_OBJECT
public:
    TTabbedNotebookDlg1();

    Notebook* TabbedNotebook1;
    QPlainTextEdit* Memo1;  // Slovenian
    QPlainTextEdit* Memo2;  // English
    QPushButton* OKBtn;

    void OKBtnClick();
};
