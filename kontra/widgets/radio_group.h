#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A column of radio buttons that may have no selection (-1).  clicked() is
// raised on every real change to an item, by the operator or by
// setItemIndex(); picking the selected item again, or clearing the selection
// with setItemIndex(-1), raises nothing.  Items are laid out in equal rows
// over the group's height, and each item answers a click anywhere in its row.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QRadioButton* item(int index) const;

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();
    QButtonGroup* buttons_;
    int index_ = -1;
};
