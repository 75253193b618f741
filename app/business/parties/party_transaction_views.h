// The views of a party's or contract's business on its detail page: approval rows, execution
// document and plan cards, the determined-business and hidden-item lists (painted cards, no
// widget per row), the chooser among several related records and the dialog of hidden items.
#pragma once

#include "app/business/parties/party_contract_detail_data.h"

#include <QCoroTask>
#include <QListView>

#include <functional>
#include <optional>

namespace kestrin::business {

QWidget *approvalRecordRow(const Json &record);
// "查看" (view key "desktop-business-execution-view") runs onOpen.
QWidget *executionDocumentCard(const ExecutionDocumentRow &row, std::function<void()> onOpen);
QWidget *receivablePlanCard(const ReceivablePlanRow &row);

// A list of painted cards: one paint per visible card, a "查看" button drawn where a card has one.
// Each card reads its texts (cardText) to assistive tools, and its "查看" button as its action.
class PaintedCardList : public QListView {
    Q_OBJECT
public:
    using PaintCard = std::function<void(QPainter &painter, const QRect &card, int row)>;
    using HasView = std::function<bool(int row)>;
    using CardText = std::function<QString(int row)>;

    PaintedCardList(int count, int cardHeight, PaintCard paint, HasView hasView, CardText cardText, QWidget *parent = nullptr);
    int cardCount() const;
    // The "查看" button of a card.
    static QRect viewButtonRect(const QRect &card);
    // The card rectangle of a row, in viewport coordinates.
    QRect cardRect(int row) const;

Q_SIGNALS:
    void viewRequested(int row);

private:
    int m_cardHeight;
};

inline constexpr int kPaintedCardGap = 10;
// Visible rows before the list scrolls by itself.
inline constexpr int kPaintedCardVisibleRows = 6;

// Determined contracts, orders and projects (view key "desktop-business-determined-list").
PaintedCardList *determinedBusinessList(QList<DeterminedBusinessRow> rows, QWidget *parent = nullptr);
// Draft and in-approval items (view key "desktop-business-hidden-list").
PaintedCardList *hiddenItemsList(QList<HiddenBusinessItem> items, QWidget *parent = nullptr);

struct UndeterminedCount
{
    QString typeLabel;
    QString statusLabel;
    int count = 0;
};
// The six fixed (type, status) pairs with their counts; other statuses count nowhere.
QList<UndeterminedCount> undeterminedCounts(const QList<HiddenBusinessItem> &items);

// The chooser among several related records (620 × 560); the chosen one, none when closed.
QCoro::Task<std::optional<RelatedRecordRef>> chooseRelatedRecord(QWidget *context, QString title, QList<RelatedRecordRef> targets);
// The dialog of hidden items (720 × 600); the item whose "查看" was pressed, none when closed.
QCoro::Task<std::optional<HiddenBusinessItem>> showHiddenItemsDialog(QWidget *context, QList<HiddenBusinessItem> items);

}  // namespace kestrin::business
