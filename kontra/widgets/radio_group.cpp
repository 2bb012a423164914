#include "radio_group.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>

namespace {

// The output columns have blank captions, so Qt's own hit area would be the
// small indicator only: the whole row answers a click instead.
class RowButton : public QRadioButton {
public:
    RowButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

constexpr int leftMargin = 8;
constexpr int rightMargin = 2;

}  // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i)
        buttons_->addButton(new RowButton(items[i], this), i);
    // Operator picks, arrow keys and setItemIndex() all end here; the group
    // itself refuses to uncheck its checked item, so a repeated pick is silent.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || id == index_)
            return;
        index_ = id;
        emit clicked();
    });
    arrange();
}

int RadioGroup::itemIndex() const
{
    return index_;
}

void RadioGroup::setItemIndex(int index)
{
    if (index == index_ || index < -1 || index >= count())
        return;
    if (index >= 0) {
        buttons_->button(index)->setChecked(true);
        return;
    }
    // An exclusive group keeps one item checked; lift that while clearing.
    QAbstractButton* checked = buttons_->button(index_);
    index_ = -1;
    buttons_->setExclusive(false);
    checked->setChecked(false);
    buttons_->setExclusive(true);
}

int RadioGroup::count() const
{
    return static_cast<int>(buttons_->buttons().size());
}

QRadioButton* RadioGroup::item(int index) const
{
    return static_cast<QRadioButton*>(buttons_->button(index));
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    arrange();
}

void RadioGroup::changeEvent(QEvent* event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrange();
}

// Equal rows below the caption line, the spare pixels split above and below,
// so that groups of different item counts but proportional heights (the input
// names and the output columns beside them) line up row by row.
void RadioGroup::arrange()
{
    const int n = count();
    if (n == 0)
        return;
    const int fontHeight = fontMetrics().height();
    const int usable = height() - fontHeight - 5;
    const int rowHeight = usable / n;
    const int top = fontHeight + 1 + (usable - rowHeight * n) / 2;
    for (int i = 0; i < n; ++i)
        item(i)->setGeometry(leftMargin, top + i * rowHeight, width() - leftMargin - rightMargin,
                             rowHeight);
}
