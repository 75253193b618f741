// The two panels of the invoice workbench and their parts: the row that stands them side by side
// (9 : 11) from 920 or stacks them, a titled card with a 254-high body, the body's message, empty
// text and card list, and the loading skeleton drawn in the same frame.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace kestrin::finance {

class WorkbenchPanelsRow : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-invoice-workbench-panels"; pending on the left.
    WorkbenchPanelsRow(QWidget *pending, QWidget *results, QWidget *parent = nullptr);
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    QBoxLayout *m_layout;
};

// A FinanceSectionCard with the title, the trailing view and the body in a 254-high box.
QWidget *workbenchPanel(const QString &title, const QString &key, QWidget *body, QWidget *trailing);
// The text button "查看全部".
QPushButton *panelViewAllButton(const QString &key);
// The view centred in the body.
QWidget *panelMessageBody(QWidget *view);
// Centred grey text (12, #8B98A9).
QWidget *panelEmptyText(const QString &text);
// The cards in a scrolling list with 20-high divider lines between them.
QWidget *panelCardList(const QList<QWidget *> &cards);

// View key "desktop-invoice-workbench-loading-skeleton".
QWidget *InvoiceWorkbenchSkeleton(QWidget *parent = nullptr);

}  // namespace kestrin::finance
