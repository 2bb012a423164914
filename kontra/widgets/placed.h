#pragma once
#include <QRect>
#include <QString>
#include <utility>

class QLabel;
class QWidget;

// A new control on parent, named as the window's design names it, at its
// place in parent's coordinates.
template <typename Control, typename... Args>
Control* placed(const char* name, const QRect& place, QWidget* parent, Args&&... args)
{
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

// Large grey letters naming a panel.
void showAsPanelTitle(QLabel* label);
