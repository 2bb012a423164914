#pragma once
// The three secondary windows of the Help menu.  Each exists once, from the
// program's start to its end, and is only ever shown and hidden.

class TAboutBox;
class TTabbedNotebookDlg;
class TTabbedNotebookDlg1;

extern TAboutBox* AboutBox;                      // about window
extern TTabbedNotebookDlg* TabbedNotebookDlg;    // hardware window
extern TTabbedNotebookDlg1* TabbedNotebookDlg1;  // help window

// Creates the three windows hidden, in the order about, hardware, help.
void createSecondaryWindows();
// Destroys them; the program does this as it ends.
void destroySecondaryWindows();
