#pragma once
#include <QTabWidget>

class QStackedWidget;

// A tabbed notebook, tabs on top, whose pages place their contents from the
// page area's origin: 5 px right of and 26 px below the notebook's top left
// corner, wherever the style puts its own page rectangle.
class Notebook : public QTabWidget {
    Q_OBJECT
public:
    explicit Notebook(QWidget* parent = nullptr);

    // A new page with this tab caption; the contents go onto the page returned.
    QWidget* addPage(const QString& caption);
    QWidget* page(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Laid over the style's page rectangle, whose own pages stay empty.
    QStackedWidget* pages_;
};
