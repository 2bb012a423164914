#include "placed.h"

#include <QLabel>

void showAsPanelTitle(QLabel* label)
{
    QFont title = label->font();
    title.setPixelSize(19);
    title.setBold(true);
    label->setFont(title);
    label->setStyleSheet(QStringLiteral("color: grey"));
}
