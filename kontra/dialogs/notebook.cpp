#include "notebook.h"

#include <QStackedWidget>

namespace {

const QPoint pageOrigin(5, 26);

}  // namespace

Notebook::Notebook(QWidget* parent) : QTabWidget(parent), pages_(new QStackedWidget(this))
{
    connect(this, &QTabWidget::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

QWidget* Notebook::addPage(const QString& caption)
{
    auto* page = new QWidget;
    pages_->addWidget(page);
    addTab(new QWidget, caption);
    return page;
}

QWidget* Notebook::page(int index) const
{
    return pages_->widget(index);
}

void Notebook::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    // As far from the right and bottom edges as from the left one.
    const QSize margins(2 * pageOrigin.x(), pageOrigin.y() + pageOrigin.x());
    pages_->setGeometry(QRect(pageOrigin, size() - margins));
    pages_->raise();
}
