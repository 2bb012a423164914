#pragma once
// What the window's bus log shows, top to bottom.

#include <QListWidget>
#include <QStringList>

#include "main_window.h"

inline QStringList busLog(const TForm1& form)
{
    QStringList lines;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        lines << form.ListBox1->item(i)->text();
    return lines;
}
