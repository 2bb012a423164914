#include "gauge.h"

#include <QStyle>
#include <QStyleOptionProgressBar>

Gauge::Gauge(int minimum, int maximum, QWidget* parent) : QProgressBar(parent)
{
    setRange(minimum, maximum);
    setValue(minimum);
}

int Gauge::progress() const
{
    return value();
}

// The address scan holds the window while it moves the gauge, so a change
// that shows is painted here and now, not at the next idle repaint.
void Gauge::setProgress(int value)
{
    if (value < minimum() || value > maximum() || value == this->value())
        return;
    setValue(value);  // Qt repaints at once when it judges the change visible
    if (isVisible() && drawing() != painted_)
        repaint();
}

void Gauge::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    painted_ = drawing();
}

Gauge::Drawing Gauge::drawing() const
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const QRect bar = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    const long long length = orientation() == Qt::Horizontal ? bar.width() : bar.height();
    const long long range = static_cast<long long>(maximum()) - minimum();
    const long long done = static_cast<long long>(value()) - minimum();
    return {range > 0 ? static_cast<int>(done * length / range) : 0,
            isTextVisible() ? text() : QString()};
}
