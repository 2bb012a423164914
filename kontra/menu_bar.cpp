// The menu bar: File, Tools and Help.
#include <QAction>
#include <QMenuBar>

#include "dialogs/about_box.h"
#include "dialogs/hardware_window.h"
#include "dialogs/help_window.h"
#include "dialogs/secondary_windows.h"
#include "main_window.h"

void TForm1::createMenuBar()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    QMenu* file = MainMenu1->addMenu(tr("&File"));
    Exit2 = file->addAction(tr("E&xit"));
    Exit2->setObjectName("Exit2");
    QMenu* tools = MainMenu1->addMenu(tr("Tools"));
    FindI2Ccircuits1 = tools->addAction(tr("&Find I2C circuits"));
    FindI2Ccircuits1->setObjectName("FindI2Ccircuits1");
    QMenu* help = MainMenu1->addMenu(tr("&Help"));
    Eng1 = help->addAction(tr("&Help"));
    Eng1->setObjectName("Eng1");
    Hard1 = help->addAction(tr("Hard&ware"));
    Hard1->setObjectName("Hard1");
    Hardware1 = help->addAction(tr("&About"));
    Hardware1->setObjectName("Hardware1");
}

void TForm1::connectMenuBar()
{
    connect(Exit2, &QAction::triggered, this, &TForm1::Exit2Click);
    connect(FindI2Ccircuits1, &QAction::triggered, this, &TForm1::FindI2Ccircuits1Click);
    connect(Eng1, &QAction::triggered, this, &TForm1::Eng1Click);
    connect(Hard1, &QAction::triggered, this, &TForm1::Hard1Click);
    connect(Hardware1, &QAction::triggered, this, &TForm1::Hardware1Click);
}

void TForm1::Exit2Click()
{
    endProgram();  // as Quit
}

void TForm1::FindI2Ccircuits1Click()
{
    Button5Click();  // the address scan
}

void TForm1::Eng1Click()
{
    TabbedNotebookDlg1->showWindow();
}

void TForm1::Hard1Click()
{
    TabbedNotebookDlg->showWindow();
}

void TForm1::Hardware1Click()
{
    AboutBox->showWindow();
}
