/*
 * Builds the views for a customer's or contract's dealings: single cards made of real widgets,
 * long lists painted by a delegate, and two dialogs that return a choice. For a painted list, the
 * rows sit in shared storage that the paint, button and accessibility callbacks read by index. A
 * click on a painted button is found by geometry and leaves the list as viewRequested with the row
 * number. The dialogs are coroutines: they open, wait for the dialog's end and return the stored
 * choice, or nothing when it was dismissed.
 */
#include "app/business/parties/party_transaction_views.h"

#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QAbstractListModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kestrin::business {

using backend::jsonAt;

namespace {

const QColor kTxInk("#243042");
const QColor kTxGreen("#027A48");
const QColor kTxRed("#B42318");
const QColor kTxGrey("#667085");
const QColor kTxBlue("#2563EB");

QString txAmount(const ui::Quantity &value) { return formatTwoDecimals(value); }

// Either part may be empty and is then replaced by a dash, so an empty code with the name "A"
// reads "- · A".
QString txTitle(const QString &code, const QString &name)
{
    return (code.isEmpty() ? QStringLiteral("-") : code) + QStringLiteral(" · ") + (name.isEmpty() ? QStringLiteral("-") : name);
}

// Callers cast the card's layout back to QVBoxLayout without a check, so the layout installed here
// has to stay of that type.
QWidget *txCard(const QString &key)
{
    QWidget *card = bizCard(key);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    return card;
}

QLabel *txTag(const QString &text, const QString &background, const QString &border)
{
    auto *tag = bizText(text, QStringLiteral("background:%1;border:1px solid %2;border-radius:8px;padding:2px 8px;font-size:12px;"
                                             "color:#344054;font-weight:600;")
                                  .arg(background, border));
    // The maximum policy keeps the tag at the width of its text; without it the tag could stretch
    // along the head line.
    tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return tag;
}

// The tile's background is its value colour at alpha 18 of 255, about 7 percent, so one colour
// argument sets both tint and text. The style selector uses the object name to keep the tint off
// the labels inside.
QWidget *txTile(const QString &label, const QString &value, const QColor &colour)
{
    auto *tile = new QWidget;
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setObjectName(QStringLiteral("desktop-business-amount-tile"));
    tile->setStyleSheet(QStringLiteral("#desktop-business-amount-tile{background:rgba(%1,%2,%3,18);border-radius:10px;}")
                            .arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    column->addWidget(bizText(label, QStringLiteral("font-size:12px;color:#667085;")));
    auto *v = bizText(value, QStringLiteral("font-size:14px;font-weight:700;color:%1;").arg(colour.name()));
    v->setObjectName(QStringLiteral("desktop-business-amount-value"));
    v->setWordWrap(true);
    column->addWidget(v);
    return tile;
}

// Returns a layout that has no parent yet. The caller must add it to a card's layout, which then
// takes over the layout and makes both labels children of the card.
QHBoxLayout *txHeadLine(QWidget *left, const QString &right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(left);
    // The stretch takes up the free width and so pushes the right-hand text to the edge.
    row->addStretch(1);
    row->addWidget(bizText(right, QStringLiteral("font-size:12px;color:#667085;")));
    return row;
}

QPushButton *txViewButton(QWidget *parent, const QString &key)
{
    auto *view = new QPushButton(QStringLiteral("查看"), parent);
    view->setObjectName(key);
    ui::setButtonKind(view, ui::ButtonKind::text);
    return view;
}

}  // namespace

// Absent fields get a placeholder, so a sparse record still yields a card with the same four
// lines.
QWidget *approvalRecordRow(const Json &record)
{
    QWidget *card = txCard(QStringLiteral("desktop-business-approval-row"));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    // Packs the text lines closer than the spacing of 8 that txCard sets for cards with tiles.
    column->setSpacing(4);
    auto *title = bizText(firstNonBlankText({jsonAt(record, "workflowDefName")}, QStringLiteral("合同审批")),
                          QStringLiteral("font-weight:700;color:#1D2939;"));
    column->addLayout(txHeadLine(title, optionText(jsonAt(record, "approvalStatus"), QStringLiteral("-"))));
    const QString grey = QStringLiteral("font-size:12px;color:#52627A;");
    column->addWidget(bizText(QStringLiteral("当前节点：") + textOr(jsonAt(record, "currentNodeName"), QStringLiteral("未识别节点")), grey));
    column->addWidget(bizText(QStringLiteral("处理人：") + textOr(jsonAt(record, "currentAssigneeName"), QStringLiteral("-")), grey));
    column->addWidget(bizText(QStringLiteral("最近处理：") + formatDateTimeText(jsonAt(record, "latestActionTime")), grey));
    return card;
}

// The button is present even if onOpen is empty; the test is made on the click, which then does
// nothing.
QWidget *executionDocumentCard(const ExecutionDocumentRow &row, std::function<void()> onOpen)
{
    QWidget *card = txCard(QStringLiteral("desktop-business-execution-card"));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    // The type is recognised by its display text: "订单" gets the green tag, whatever else comes
    // gets the yellow one.
    const bool order = row.typeLabel == QStringLiteral("订单");
    column->addLayout(txHeadLine(txTag(row.typeLabel, order ? QStringLiteral("#ECFDF3") : QStringLiteral("#FFF7E8"),
                                       order ? QStringLiteral("#ABEFC6") : QStringLiteral("#FEDF89")),
                                 row.statusText));
    column->addWidget(bizLine(txTitle(row.number, row.name), QStringLiteral("font-weight:700;color:#1D2939;")));
    auto *progress = bizText(row.progressText, QStringLiteral("font-size:12px;color:#667085;"));
    progress->setWordWrap(true);
    column->addWidget(progress);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addWidget(txTile(QStringLiteral("金额"), txAmount(row.amount), kTxInk), 1);
    tiles->addWidget(txTile(QStringLiteral("下一步"), row.nextStepText, kTxBlue), 1);
    column->addLayout(tiles);
    auto *view = txViewButton(card, QStringLiteral("desktop-business-execution-view"));
    QObject::connect(view, &QPushButton::clicked, card, [onOpen] {
        if (onOpen)
            onOpen();
    });
    column->addWidget(view, 0, Qt::AlignRight);
    return card;
}

// The three amounts are shown as the row supplies them; the outstanding one is not worked out here
// from the plan and the matched amount.
QWidget *receivablePlanCard(const ReceivablePlanRow &row)
{
    QWidget *card = txCard(QStringLiteral("desktop-business-plan-card"));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->addLayout(txHeadLine(bizText(QStringLiteral("第 %1 笔").arg(row.index), QStringLiteral("font-weight:700;color:#1D2939;")),
                                 row.dateText));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addWidget(txTile(QStringLiteral("计划金额"), txAmount(row.planAmount), kTxInk), 1);
    tiles->addWidget(txTile(QStringLiteral("已匹配回款"), txAmount(row.matched), kTxGreen), 1);
    tiles->addWidget(txTile(QStringLiteral("剩余待回款"), txAmount(row.outstanding), kTxRed), 1);
    column->addLayout(tiles);
    return card;
}

// ---- painted card lists ----

namespace {

// A model that knows only how many cards there are and asks callbacks for the rest. The count is
// fixed at construction and no change signals are sent, so different content needs a new list.
class CardCountModel : public QAbstractListModel {
public:
    CardCountModel(int count, PaintedCardList::HasView hasView, PaintedCardList::CardText cardText, QObject *parent)
        : QAbstractListModel(parent), m_count(count), m_hasView(std::move(hasView)), m_cardText(std::move(cardText))
    {
    }
    // A valid parent would be a card, and cards have no children; answering 0 keeps the model
    // flat.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The callbacks index straight into the row list, so an invalid or too large row has to be
        // stopped here.
        if (!index.isValid() || index.row() >= m_count)
            return {};
        // The cards are painted and contain no labels, so this role is where assistive tools get
        // their text; the description role adds the button as an available action.
        if (role == Qt::AccessibleTextRole)
            return m_cardText(index.row());
        if (role == Qt::AccessibleDescriptionRole)
            return m_hasView(index.row()) ? ui::accessibleActionsText({QStringLiteral("查看")}) : QString();
        return {};
    }

private:
    int m_count;
    PaintedCardList::HasView m_hasView;
    PaintedCardList::CardText m_cardText;
};

// Draws a card in three layers, namely frame, content from the paint callback and the optional
// button, and tests clicks against the same button rectangle. The list is its parent as well as
// the sender of the signal.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(PaintedCardList *list, int cardHeight, PaintedCardList::PaintCard paint, PaintedCardList::HasView hasView)
        : QStyledItemDelegate(list), m_list(list), m_cardHeight(cardHeight), m_paint(std::move(paint)), m_hasView(std::move(hasView))
    {
    }

    // The gap between cards is part of each item's height and lies at its bottom, so paint and the
    // click test both have to cut it off again.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), m_cardHeight + kPaintedCardGap);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // This trimming is repeated in editorEvent and cardRect. Change all three together, or the
        // button will be drawn in one place and react in another.
        const QRect card = option.rect.adjusted(0, 0, -1, -kPaintedCardGap);
        // The view uses one painter for many items, so pen, brush and font must be restored before
        // the next item is drawn.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor("#E3E9F2"));
        painter->setBrush(Qt::white);
        // The half pixel inset centres the one pixel outline on pixel centres, which keeps it
        // sharp with antialiasing on.
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Sets the base font for the callback, whose helpers take the painter's font and change
        // just size and weight.
        painter->setFont(option.font);
        m_paint(*painter, card, index.row());
        if (m_hasView(index.row())) {
            const QRect button = PaintedCardList::viewButtonRect(card);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor("#EEF4FF"));
            painter->drawRoundedRect(button, 8, 8);
            painter->setPen(kTxBlue);
            // Starts again from the item's font, because the paint callback has left its own size
            // and weight on the painter.
            QFont font = option.font;
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->drawText(button, Qt::AlignCenter, QStringLiteral("查看"));
        }
        painter->restore();
    }

    // There is no button widget to receive the click, so a left release inside the button's
    // rectangle counts as one. Returning true marks the event as handled; other events get false.
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        // This test must come before the cast below, since other kinds of event arrive here that
        // are not mouse events.
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect card = option.rect.adjusted(0, 0, -1, -kPaintedCardGap);
        if (mouse->button() == Qt::LeftButton && m_hasView(index.row())
            && PaintedCardList::viewButtonRect(card).contains(mouse->position().toPoint())) {
            Q_EMIT m_list->viewRequested(index.row());
            return true;
        }
        return false;
    }

private:
    PaintedCardList *m_list;
    int m_cardHeight;
    PaintedCardList::PaintCard m_paint;
    PaintedCardList::HasView m_hasView;
};

// Uses only the left, top and height of the rectangle; callers pass a width of 0. The width is
// that of the text plus 8 px on each side, so a text of 24 px gives a tag of 40 px.
void paintTxTag(QPainter &p, const QRect &rect, const QString &text, const QColor &background, const QColor &border)
{
    QFont font = p.font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    const int w = QFontMetrics(font).horizontalAdvance(text) + 16;
    const QRect tag(rect.left(), rect.top(), w, rect.height());
    p.setPen(border);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(tag).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(QColor("#344054"));
    p.drawText(tag, Qt::AlignCenter, text);
}

// Text too long for the rectangle ends in an ellipsis. It is measured with the font that draws it,
// so size and weight must be set first. Font and pen stay changed on the painter afterwards.
void paintTxText(QPainter &p, const QRect &rect, const QString &text, int pixelSize, const QColor &colour, bool bold,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

// The painted twin of txTile, with the same tint. In a tile 50 px high the inner area is 38 px:
// the label takes the first 16, and the value starts at 18 and fills the last 20.
void paintTxTile(QPainter &p, const QRect &rect, const QString &label, const QString &value, const QColor &colour)
{
    QColor tint = colour;
    tint.setAlpha(18);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(rect, 10, 10);
    const QRect inner = rect.adjusted(10, 6, -10, -6);
    paintTxText(p, QRect(inner.left(), inner.top(), inner.width(), 16), label, 12, kTxGrey, false);
    paintTxText(p, QRect(inner.left(), inner.top() + 18, inner.width(), 20), value, 14, colour, true);
}

// Must leave room for the button under the tiles: these end 142 px down the card (12 + 30 + 24 +
// 26 + 50), and the button starts at 155 (196 - 1 - 12 - 28).
constexpr int kDeterminedCardHeight = 196;
constexpr int kHiddenCardHeight = 80;

// The texts a business card paints: its type tag and status on top, the title, the related
// contract line and the amount tiles (label, value).
struct TxCardTexts
{
    QString tag;
    QString status;
    QString title;
    QString relation;
    QList<std::pair<QString, QString>> tiles;
};

// Feeds both the painting and the accessible text, so the two cannot drift apart. The paint
// callback reads exactly three tiles and colours them by position, so their number and order are
// fixed.
TxCardTexts determinedCardTexts(const DeterminedBusinessRow &row)
{
    return {row.typeLabel,
            row.statusText,
            txTitle(row.number, row.name),
            QStringLiteral("关联合同：") + row.relationText,
            {{QStringLiteral("金额"), txAmount(row.amount)},
             {QStringLiteral("已回款"), txAmount(row.received)},
             {QStringLiteral("未回款"), txAmount(row.outstanding)}}};
}

TxCardTexts hiddenCardTexts(const HiddenBusinessItem &item)
{
    return {item.typeLabel, item.statusText, txTitle(item.number, item.name), {}, {}};
}

// Title, related contract, type and status, then the amounts.
QString txCardAccessibleText(const TxCardTexts &texts)
{
    QStringList parts{texts.title, texts.relation, texts.tag, texts.status};
    for (const auto &[label, value] : texts.tiles)
        parts << label + QLatin1Char(' ') + value;
    return ui::accessibleRowText(parts);
}

}  // namespace

PaintedCardList::PaintedCardList(int count, int cardHeight, PaintCard paint, HasView hasView, CardText cardText, QWidget *parent)
    : QListView(parent), m_cardHeight(cardHeight)
{
    // The model needs its own copy of hasView, and it must be made before the next statement moves
    // the original into the delegate. The list is the model's parent and deletes it, as setModel
    // does not take ownership.
    setModel(new CardCountModel(count, hasView, std::move(cardText), this));
    setItemDelegate(new CardDelegate(this, cardHeight, std::move(paint), std::move(hasView)));
    // Holds because sizeHint gives the same height for every row; the view can then lay out long
    // lists without asking for each size.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    viewport()->setAutoFillBackground(false);
}

int PaintedCardList::cardCount() const { return model()->rowCount(); }

// Places a 64 by 28 px button 14 px from the right and 12 px from the bottom. QRect's right and
// bottom are the last pixels inside, so a card at 0,0 of 400 by 196 gives x = 399 - 78 = 321 and y
// = 195 - 40 = 155.
QRect PaintedCardList::viewButtonRect(const QRect &card) { return QRect(card.right() - 14 - 64, card.bottom() - 12 - 28, 64, 28); }

// Gives the card in viewport coordinates, so it moves with scrolling; passing it to viewButtonRect
// finds the row's button.
QRect PaintedCardList::cardRect(int row) const
{
    return visualRect(model()->index(row, 0)).adjusted(0, 0, -1, -kPaintedCardGap);
}

PaintedCardList *determinedBusinessList(QList<DeterminedBusinessRow> rows, QWidget *parent)
{
    // The callbacks live on in the model and delegate after this function returns. Sharing the
    // rows keeps them alive for as long as a callback exists, without a copy for each.
    auto shared = std::make_shared<QList<DeterminedBusinessRow>>(std::move(rows));
    auto paint = [shared](QPainter &p, const QRect &card, int index) {
        const DeterminedBusinessRow &row = (*shared)[index];
        const TxCardTexts texts = determinedCardTexts(row);
        const QRect inner = card.adjusted(14, 12, -14, -12);
        paintTxTag(p, QRect(inner.left(), inner.top(), 0, 22), texts.tag, QColor("#F5F7FB"), QColor("#E3E9F2"));
        // The first 120 px of the line are left to the tag; the status is aligned right in the
        // rest.
        paintTxText(p, QRect(inner.left() + 120, inner.top(), inner.width() - 120, 22), texts.status, 12, kTxGrey, false,
                    Qt::AlignRight | Qt::AlignVCenter);
        int y = inner.top() + 30;
        paintTxText(p, QRect(inner.left(), y, inner.width(), 22), texts.title, 14, QColor("#1D2939"), true);
        y += 24;
        paintTxText(p, QRect(inner.left(), y, inner.width(), 18), texts.relation, 12, kTxGrey, false);
        y += 26;
        // Two gaps of 10 px are taken off before dividing: an inner width of 600 gives (600 - 20)
        // / 3 = 193, and the rounding leaves 1 px free at the right.
        const int tileWidth = (inner.width() - 20) / 3;
        // Red marks money still owed, so an outstanding amount of zero or less is shown in grey.
        const QColor tileColours[] = {kTxInk, kTxGreen, row.outstanding.isPositive() ? kTxRed : kTxGrey};
        for (int i = 0; i < 3; ++i)
            paintTxTile(p, QRect(inner.left() + i * (tileWidth + 10), y, tileWidth, 50), texts.tiles[i].first, texts.tiles[i].second,
                        tileColours[i]);
    };
    const int count = int(shared->size());
    auto *list = new PaintedCardList(
        count, kDeterminedCardHeight, paint, [shared](int index) { return (*shared)[index].target.has_value(); },
        [shared](int index) { return txCardAccessibleText(determinedCardTexts((*shared)[index])); }, parent);
    list->setObjectName(QStringLiteral("desktop-business-determined-list"));
    // The list is as tall as its cards up to the visible limit and scrolls inside beyond that;
    // with no rows its height is 0.
    list->setFixedHeight(qMin(count, kPaintedCardVisibleRows) * (kDeterminedCardHeight + kPaintedCardGap));
    return list;
}

// Sets no height of its own, unlike the determined list, so the surrounding layout decides how
// much of it is visible.
PaintedCardList *hiddenItemsList(QList<HiddenBusinessItem> items, QWidget *parent)
{
    auto shared = std::make_shared<QList<HiddenBusinessItem>>(std::move(items));
    auto paint = [shared](QPainter &p, const QRect &card, int index) {
        const HiddenBusinessItem &item = (*shared)[index];
        const TxCardTexts texts = hiddenCardTexts(item);
        const QRect inner = card.adjusted(14, 12, -14, -12);
        paintTxTag(p, QRect(inner.left(), inner.top(), 0, 22), texts.tag, QColor("#F5F7FB"), QColor("#E3E9F2"));
        paintTxText(p, QRect(inner.left() + 120, inner.top(), inner.width() - 120, 22), texts.status, 12, kTxGrey, false,
                    Qt::AlignRight | Qt::AlignVCenter);
        // On this low card the title and the button share the same height. With a target the title
        // gives up 84 px, 64 for the button and about 20 for space between them.
        paintTxText(p, QRect(inner.left(), inner.top() + 30, inner.width() - (item.target ? 84 : 0), 24), texts.title, 14,
                    QColor("#1D2939"), true);
    };
    auto *list = new PaintedCardList(
        int(shared->size()), kHiddenCardHeight, paint, [shared](int index) { return (*shared)[index].target.has_value(); },
        [shared](int index) { return txCardAccessibleText(hiddenCardTexts((*shared)[index])); }, parent);
    list->setObjectName(QStringLiteral("desktop-business-hidden-list"));
    return list;
}

// Returns the same six pairs in the same order whatever the items are, so a pair without items is
// still listed. Type and status must both match exactly; an item with another status, such as
// "已关闭", is not counted.
QList<UndeterminedCount> undeterminedCounts(const QList<HiddenBusinessItem> &items)
{
    QList<UndeterminedCount> counts{{QStringLiteral("订单"), QStringLiteral("草稿")}, {QStringLiteral("订单"), QStringLiteral("审批中")},
                                    {QStringLiteral("项目"), QStringLiteral("草稿")}, {QStringLiteral("项目"), QStringLiteral("立项中")},
                                    {QStringLiteral("合同"), QStringLiteral("草稿")}, {QStringLiteral("合同"), QStringLiteral("审批中")}};
    for (const HiddenBusinessItem &item : items)
        for (UndeterminedCount &count : counts)
            if (count.typeLabel == item.typeLabel && count.statusLabel == item.statusText)
                ++count.count;
    return counts;
}

// ---- dialogs ----

namespace {

// The dialog deletes itself once closed, so a result must be kept outside it. A null context is
// allowed and gives a dialog without a parent window.
ui::BarrierDialog *txDialog(QWidget *context, const QString &key, QSize size)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ui::BarrierDialog(window, 18, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(key);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Takes the window's size less 64 px, but at least 320 and at most the wanted size. For a
    // wanted width of 620, a window of 600 gives 536, one of 1200 gives 620 and one of 300 gives
    // 320.
    if (window)
        dialog->resize(qBound(320, window->width() - 64, size.width()), qBound(320, window->height() - 64, size.height()));
    else
        dialog->resize(size);
    return dialog;
}

QHBoxLayout *txDialogHeader(QDialog *dialog, const QString &title)
{
    auto *row = new QHBoxLayout;
    row->addWidget(bizText(title, QStringLiteral("font-size:17px;font-weight:800;color:#1D2939;")), 1);
    auto *close = new QPushButton(dialog);
    close->setObjectName(QStringLiteral("desktop-business-dialog-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor("#52627A"), 18));
    ui::setButtonKind(close, ui::ButtonKind::icon);
    // Closing this way rejects the dialog without storing a choice, so the waiting coroutine
    // returns an empty result.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    return row;
}

}  // namespace

// The title and targets are taken by value because a coroutine may outlast its caller's
// temporaries while it waits for the user.
QCoro::Task<std::optional<RelatedRecordRef>> chooseRelatedRecord(QWidget *context, QString title, QList<RelatedRecordRef> targets)
{
    auto *dialog = txDialog(context, QStringLiteral("desktop-business-related-chooser"), QSize(620, 560));
    // Held jointly by the coroutine and the row handlers, so the choice can still be read after
    // the dialog has deleted itself.
    auto chosen = std::make_shared<std::optional<RelatedRecordRef>>();
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addLayout(txDialogHeader(dialog, title));
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const RelatedRecordRef target = targets[i];
        // The choice is stored before accept, because accepting ends the dialog and lets the
        // coroutine read the result. Each handler keeps its own copy of the target.
        auto *row = new TapArea([dialog, chosen, target] {
            *chosen = target;
            dialog->accept();
        });
        // The index makes the name unique, so the style below applies to this row and not to the
        // widgets within it.
        row->setObjectName(QStringLiteral("desktop-business-related-row-%1").arg(i));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#desktop-business-related-row-%1{background:#F5F8FD;border:1px solid #E3E9F2;border-radius:12px;}").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 12, 14, 12);
        auto *icon = new QLabel(row);
        // Rendering at the row's pixel ratio keeps the icon sharp on scaled displays.
        icon->setPixmap(ui::materialPixmap(QStringLiteral("open_in_new"), ui::IconStyle::outlined, QColor("#1D4ED8"), 18, row->devicePixelRatioF()));
        line->addWidget(icon);
        line->addWidget(bizLine(target.title, QStringLiteral("font-weight:700;color:#1D2939;")), 1);
        auto *chevron = new QLabel(row);
        chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#8B98A9"), 18, row->devicePixelRatioF()));
        line->addWidget(chevron);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // open returns at once and the coroutine is suspended on the next line, so the event loop
    // keeps running while the user decides.
    dialog->open();
    co_await ui::dialogEnd(dialog);
    co_return *chosen;
}

// Shows the counts above the list of the same items and returns the one whose view button was
// pressed. Opening the record is left to the caller.
QCoro::Task<std::optional<HiddenBusinessItem>> showHiddenItemsDialog(QWidget *context, QList<HiddenBusinessItem> items)
{
    auto *dialog = txDialog(context, QStringLiteral("desktop-business-hidden-dialog"), QSize(720, 600));
    auto chosen = std::make_shared<std::optional<HiddenBusinessItem>>();
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addLayout(txDialogHeader(dialog, QStringLiteral("未确定事项明细")));
    auto *note = bizText(QStringLiteral("这里展示草稿和审批中的合同、订单、项目，便于核对为什么未进入客户交易明细。"),
                         QStringLiteral("font-size:12px;color:#667085;"));
    note->setWordWrap(true);
    column->addWidget(note);
    auto *chips = new QGridLayout;
    chips->setSpacing(8);
    const QList<UndeterminedCount> counts = undeterminedCounts(items);
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const UndeterminedCount &c = counts[i];
        // The colour follows the type alone, so the two status chips of one type look alike; "合同"
        // is the remaining case.
        const QString background = c.typeLabel == QStringLiteral("订单")   ? QStringLiteral("#E0F2FE")
                                   : c.typeLabel == QStringLiteral("项目") ? QStringLiteral("#FEF3C7")
                                                                          : QStringLiteral("#F3E8FF");
        auto *chip = new QWidget(dialog);
        chip->setObjectName(QStringLiteral("desktop-business-hidden-count-%1").arg(i));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#desktop-business-hidden-count-%1{background:%2;border-radius:12px;}").arg(i).arg(background));
        auto *line = new QHBoxLayout(chip);
        line->setContentsMargins(12, 8, 12, 8);
        line->addWidget(bizText(c.typeLabel, QStringLiteral("font-size:12px;font-weight:700;color:#344054;")));
        line->addWidget(bizText(c.statusLabel, QStringLiteral("font-weight:700;color:#1D2939;")));
        line->addStretch(1);
        auto *number = bizText(QStringLiteral("%1 条").arg(c.count), QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;"));
        number->setObjectName(QStringLiteral("desktop-business-hidden-count-value"));
        line->addWidget(number);
        // Fills two columns: chip 3 lands in row 1, column 1. As the counts come in pairs by type,
        // each grid row holds one type with its drafts on the left.
        chips->addWidget(chip, int(i / 2), int(i % 2));
    }
    column->addLayout(chips);
    PaintedCardList *list = hiddenItemsList(items, dialog);
    // The handler has its own copy of the items, in the order given to the list, so the row number
    // fits both. The bounds are tested before the item is read, and an item without a target
    // cannot be chosen.
    QObject::connect(list, &PaintedCardList::viewRequested, dialog, [dialog, chosen, items](int row) {
        if (row >= 0 && row < items.size() && items[row].target) {
            *chosen = items[row];
            dialog->accept();
        }
    });
    // The stretch gives the list the height left over by the header, note and chips.
    column->addWidget(list, 1);
    dialog->open();
    co_await ui::dialogEnd(dialog);
    co_return *chosen;
}

}  // namespace kestrin::business
