#include "plain_edit.h"

#include <QFocusEvent>

PlainEdit::PlainEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

// QLineEdit selects all its text when the focus comes by Tab, Backtab or a
// shortcut; the byte box keeps its cursor instead.
void PlainEdit::focusInEvent(QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: {
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        break;
    }
    default:
        QLineEdit::focusInEvent(event);
        break;
    }
}
