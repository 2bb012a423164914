#include "secondary_windows.h"

#include "about_box.h"
#include "hardware_window.h"
#include "help_window.h"

TAboutBox* AboutBox = nullptr;
TTabbedNotebookDlg* TabbedNotebookDlg = nullptr;
TTabbedNotebookDlg1* TabbedNotebookDlg1 = nullptr;

void createSecondaryWindows()
{
    AboutBox = new TAboutBox;
    TabbedNotebookDlg = new TTabbedNotebookDlg;
    TabbedNotebookDlg1 = new TTabbedNotebookDlg1;
}

void destroySecondaryWindows()
{
    delete TabbedNotebookDlg1;
    delete TabbedNotebookDlg;
    delete AboutBox;
    TabbedNotebookDlg1 = nullptr;
    TabbedNotebookDlg = nullptr;
    AboutBox = nullptr;
}
