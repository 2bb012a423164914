#include "help_window.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>

#include "notebook.h"
#include "widgets/placed.h"

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Read-only, but the operator may still scroll it and select from it.
QPlainTextEdit* guideText(const char* name, const QString& path, QWidget* page)
{
    auto* memo = placed<QPlainTextEdit>(name, {8, 8, 585, 355}, page);
    memo->setReadOnly(true);
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The guide is laid out in columns: indents and the tilde underline.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo->setPlainText(readText(path));
    return memo;
}

}  // namespace

TTabbedNotebookDlg1::TTabbedNotebookDlg1() : InfoWindow(QStringLiteral("OVLY v1.0 Help"), {612, 401})
{
    setObjectName(QStringLiteral("TabbedNotebookDlg1"));

    TabbedNotebook1 = placed<Notebook>("TabbedNotebook1", {0, 0, 612, 401}, this);
    QWidget* slovenian = TabbedNotebook1->addPage(QStringLiteral("Slovenian"));
    QWidget* english = TabbedNotebook1->addPage(QStringLiteral("English"));
    Memo1 = guideText("Memo1", QStringLiteral(":/assets/help_sl.txt"), slovenian);
    Memo2 = guideText("Memo2", QStringLiteral(":/assets/help_en.txt"), english);

    OKBtn = addOkButton(QStringLiteral("OKBtn"), {496, 42, 77, 27});
    connect(OKBtn, &QPushButton::clicked, this, &TTabbedNotebookDlg1::OKBtnClick);
}

void TTabbedNotebookDlg1::OKBtnClick()
{
    hide();
}
