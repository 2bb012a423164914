#include "spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

// A whole number (blanks around it allowed) clamped into the bounds; any
// other text reads as the minimum.  Digits beyond the range of a long long
// still name a number far out of range.
int readValue(const QString& text, int minimum, int maximum)
{
    const QString t = text.trimmed();
    const bool sign = t.startsWith(u'+') || t.startsWith(u'-');
    const QStringView digits = QStringView(t).mid(sign ? 1 : 0);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return minimum;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok)
        return t.startsWith(u'-') ? minimum : maximum;
    return static_cast<int>(std::clamp<long long>(n, minimum, maximum));
}

}  // namespace

SpinEdit::SpinEdit(int minimum, int maximum, int step, int value, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum), step_(step),
      last_(std::clamp(value, minimum, maximum))
{
    lineEdit()->setText(QString::number(last_));
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::noteValue);
}

int SpinEdit::value() const
{
    return readValue(text(), minimum_, maximum_);
}

void SpinEdit::setValue(int value)
{
    lineEdit()->setText(QString::number(std::clamp(value, minimum_, maximum_)));
}

void SpinEdit::setTypingAllowed(bool allowed)
{
    // The box's own read-only mode would stop the arrows too.
    lineEdit()->setReadOnly(!allowed);
}

// From a bound that is off the increment's grid (1, 10000 with step 500) the
// step goes to 501 and 9500: steps count from the value, then stop at the bounds.
void SpinEdit::stepBy(int steps)
{
    const long long next = static_cast<long long>(value()) + static_cast<long long>(steps) * step_;
    setValue(static_cast<int>(std::clamp<long long>(next, minimum_, maximum_)));
}

QValidator::State SpinEdit::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

void SpinEdit::fixup(QString& input) const
{
    input = QString::number(readValue(input, minimum_, maximum_));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    const int v = value();
    StepEnabled enabled = StepNone;
    if (v < maximum_)
        enabled |= StepUpEnabled;
    if (v > minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    // The page keys step once, as the arrow keys do, not ten times.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        const bool up = event->key() == Qt::Key_PageUp;
        if (stepEnabled() & (up ? StepUpEnabled : StepDownEnabled))
            stepBy(up ? 1 : -1);
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

// A wheel turned while the pointer merely crosses the box would change the
// bus delay, or restart a running scan.
void SpinEdit::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    QString text = lineEdit()->text();
    fixup(text);
    lineEdit()->setText(text);
}

void SpinEdit::noteValue()
{
    const int v = value();
    if (v == last_)
        return;
    last_ = v;
    emit changed();
}
