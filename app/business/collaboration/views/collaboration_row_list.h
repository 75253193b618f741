// The collaboration record rows as model/view: a list model of painted rows (appended by page,
// updated by position, never reset) and a view that paints each row as a desktop row or a
// compact card, hit-tests its buttons and reaches them from the keyboard (Left/Right choose a
// button of the current row, Return or Space presses it). A button that leads to a change held in
// the space's ledger shows the held text in its place, faded, and a press of it is refused.
#pragma once

#include "app/business/collaboration/collaboration_rows.h"

#include "app/backend/change_ledger.h"

#include <QAbstractListModel>
#include <QListView>

namespace kestrin::backend {
class HeldRows;
}

namespace kestrin::business {

// One painted row: the desktop row's inputs, the chips' grounds for the card form, and whether
// the card shows its actions at the top (without status chip) instead of at the bottom.
struct CollaborationRowItem
{
    CollaborationRecordRow row;
    QList<QColor> buttonGrounds;
    bool actionsOnTop = false;
    // "处理中" or "结果未知，正在核对" while the change of heldButton is held; kept by the model.
    QString heldText;

    // The button whose change the row holds, or -1.
    int changeButton() const;
    int heldButton() const { return heldText.isEmpty() ? -1 : changeButton(); }
    // The labels the row's buttons show: the held text in place of a held button's.
    QStringList buttonLabels() const;
};

enum class CollaborationRowForm { desktopRow, card };

class CollaborationRowModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int ViewKeyRole = Qt::UserRole + 1;

    explicit CollaborationRowModel(QString keyPrefix, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const CollaborationRowItem &item(int row) const { return m_items[row]; }
    const QList<CollaborationRowItem> &items() const { return m_items; }

    // Rows past the current ones are inserted, rows beyond the new count removed, the rest updated
    // in place: the view keeps its current row and scroll position.
    void setItems(QList<CollaborationRowItem> items);
    void appendItems(QList<CollaborationRowItem> items);

    // The space's ledger whose entries the rows show; none shows nothing held. A change of the
    // ledger updates only the rows whose held text changed.
    void followChanges(std::shared_ptr<backend::ChangeLedger> ledger);
    // Why a press of the row's held button is refused.
    QString heldRefusal(int row) const;

private:
    // The held-key handling lives beside the painter, in collaboration_held_buttons.cpp.
    backend::HeldRows *createHeldRows();
    void takeHeldTexts(QList<CollaborationRowItem> &items) const;

    QString m_keyPrefix;
    QList<CollaborationRowItem> m_items;
    backend::HeldRows *m_held;
};

// The geometry of a painted row at a width (buttons include the "查看" stand-in when it shows).
struct CollaborationRowGeometry
{
    int height = 0;
    bool wide = false;
    QRect title, subtitle, metrics, status;
    QList<QRect> buttons;
};

// Rows from 820 wide take the one-line layout.
inline constexpr int kCollaborationWideRowWidth = 820;
CollaborationRowGeometry collaborationRowGeometry(const CollaborationRowItem &item, int width, CollaborationRowForm form);

class CollaborationRowListView : public QListView
{
    Q_OBJECT
public:
    // Not scrolling by itself: the view is as high as its rows, inside the page's scroll area.
    CollaborationRowListView(CollaborationRowModel *model, CollaborationRowForm form, QWidget *parent = nullptr);

    CollaborationRowForm form() const { return m_form; }
    CollaborationRowModel *rowModel() const { return m_model; }
    // The button of the current row Left/Right has chosen; -1 for the row itself.
    int focusedButton() const { return m_focusedButton; }
    // Presses button (or the row, for -1) of row as a click would.
    void activate(int row, int button);
    // The rectangle of a row's button in view coordinates (for tests and accessibility).
    QRect buttonRect(int row, int button) const;

    // The height of a row at the view's width (measured once per width and row).
    int measuredHeight(int row) const;

Q_SIGNALS:
    // A press of a button whose change is held: nothing ran.
    void actionRefused(const QString &reason);

public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void refit();
    // Row heights at m_heightsWidth, kept in step with the model so that appending or updating a
    // few rows measures only those.
    void remeasure(int first, int last);
    void measureAll(int width) const;

    CollaborationRowModel *m_model;
    mutable QList<int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable qint64 m_heightsTotal = 0;
    CollaborationRowForm m_form;
    int m_focusedButton = -1;
};

}  // namespace kestrin::business
