#pragma once
#include <QLineEdit>

// A line edit that keeps the cursor where it was when it gets the focus,
// instead of selecting all its text.
class PlainEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PlainEdit(const QString& text, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
