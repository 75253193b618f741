/*
 * Turns the backend's item maps into painted cards and turns mouse releases on them back into
 * signals. The model keeps the rows, the ids whose request is running and a watcher of held
 * changes; the delegate reads them through the model and keeps no state of its own.
 * preApplyCardTexts supplies both the painted texts and the accessible ones, so the two agree.
 * paint and editorEvent both call geometry, so a pill is hit exactly where it is drawn, while
 * sizeHint repeats the same sums to reserve the height and has to change together with geometry.
 */
#include "app/business/item_applications/pre_apply_list_model.h"

#include "app/backend/held_rows.h"
#include "app/business/item_applications/pre_apply_rules.h"
#include "app/business/shared/business_change_keys.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/icons/material_icons.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrin::business::preapply {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

QString preApplySummaryText(const Json &item) { return textOrFallback(jsonAt(item, "summary"), QStringLiteral("暂无申请说明")); }

}  // namespace

// The list order is the left-to-right order of the pills and also the order of the accessible
// action names. Editing does not ask for a readable id, whereas the other two address the item by
// it.
QList<PreApplyCardAction> preApplyCardActions(const Json &item)
{
    QList<PreApplyCardAction> actions;
    const bool hasId = readOptionalInt(jsonAt(item, "id")).has_value();
    if (canEditPreApply(item))
        actions.append(PreApplyCardAction::edit);
    if (hasId && canRevokePreApply(item))
        actions.append(PreApplyCardAction::revoke);
    if (hasId && canDeletePreApply(item))
        actions.append(PreApplyCardAction::remove);
    return actions;
}

QString preApplyCardActionLabel(PreApplyCardAction action)
{
    // There is no default case, so a compiler can warn when an action is added without a label;
    // the empty text below serves only values outside the enum.
    switch (action) {
    case PreApplyCardAction::edit:
        return QStringLiteral("编辑");
    case PreApplyCardAction::revoke:
        return QStringLiteral("撤回");
    case PreApplyCardAction::remove:
        return QStringLiteral("删除");
    }
    return QString();
}

PreApplyCardTexts preApplyCardTexts(const Json &item)
{
    PreApplyCardTexts texts;
    texts.typeLabel = preApplyTypeOption(normalizePreApplyType(item)).label;
    texts.status = preApplyStatusLabel(item);
    texts.title = textOrFallback(jsonAt(item, "title"), QStringLiteral("未命名申请"));
    texts.summary = preApplySummaryText(item);
    texts.meta = {{QStringLiteral("person"), textOrFallback(jsonAt(item, "applicantName"), QStringLiteral("-"))},
                  {QStringLiteral("calendar_today"), formatPreApplyDateRange(item)}};
    // The node goes last in the box, and an empty one adds no entry, so no icon is left standing
    // without a text.
    const QString node = textOrFallback(jsonAt(item, "currentNode"));
    if (!node.isEmpty())
        texts.meta.append({QStringLiteral("account_tree"), node});
    return texts;
}

// The watcher asks for a row's change key through the lambda, which reads m_items at the time of
// the call and so follows reloads. A row without a readable id gives an empty key.
PreApplyListModel::PreApplyListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_held(new backend::HeldRows(this, [this](int row) {
        const std::optional<qint64> id = readOptionalInt(jsonAt(m_items.at(row), "id"));
        return id ? businessChangeKey(u"pre-apply", *id) : QString();
    }))
{
    // The held text is part of the accessible row text, so both roles are announced. The card's
    // height does not depend on it, because the held chip shares the row of the other chips.
    connect(m_held, &backend::HeldRows::rowsChanged, this,
            [this](int first, int last) { Q_EMIT dataChanged(index(first), index(last), {HeldRole, Qt::AccessibleTextRole}); });
}

void PreApplyListModel::followChanges(std::shared_ptr<backend::ChangeLedger> ledger)
{
    m_held->follow(std::move(ledger));
}

QString PreApplyListModel::heldText(int row) const
{
    return m_held->text(row);
}

QString PreApplyListModel::heldRefusal(int row) const
{
    return m_held->refusal(row);
}

// The list is flat: a valid parent is a card, and cards have no children.
int PreApplyListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant PreApplyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Json &entry = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return textOrFallback(jsonAt(entry, "title"), QStringLiteral("未命名申请"));
    case Qt::AccessibleTextRole: {
        // Title and summary, the chips, then the meta box.
        const PreApplyCardTexts texts = preApplyCardTexts(entry);
        QStringList parts{texts.title, texts.summary, texts.typeLabel, texts.status, heldText(index.row())};
        for (const auto &entryMeta : texts.meta)
            parts << entryMeta.second;
        return ui::accessibleRowText(parts);
    }
    case Qt::AccessibleDescriptionRole: {
        QStringList labels;
        for (PreApplyCardAction action : preApplyCardActions(entry))
            labels << preApplyCardActionLabel(action);
        return ui::accessibleActionsText(labels);
    }
    case BusyRole:
        return isBusy(index.row());
    case HeldRole:
        return heldText(index.row());
    default:
        return {};
    }
}

// The busy ids are left alone here, which is how an item that returns at another row keeps its
// disabled pills.
void PreApplyListModel::setItems(QList<Json> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void PreApplyListModel::appendItems(const QList<Json> &items)
{
    // An empty insert would give beginInsertRows a last row before the first, which Qt forbids.
    // With 20 rows held and 5 new ones the range is 20 to 24.
    if (items.isEmpty())
        return;
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
}

// Busy is a set and not a counter: one call with false clears the id however often it was set. The
// loop does not stop at the first match, so each row with the id is repainted; a row without a
// readable id never matches.
void PreApplyListModel::setBusy(qint64 id, bool busy)
{
    if (busy)
        m_busyIds.insert(id);
    else
        m_busyIds.remove(id);
    for (int row = 0; row < m_items.size(); ++row)
        if (readOptionalInt(jsonAt(m_items.at(row), "id")) == id)
            Q_EMIT dataChanged(index(row), index(row), {BusyRole});
}

bool PreApplyListModel::isBusy(int row) const
{
    if (row < 0 || row >= m_items.size())
        return false;
    const std::optional<qint64> id = readOptionalInt(jsonAt(m_items.at(row), "id"));
    return id && m_busyIds.contains(*id);
}

namespace {

QFont preApplyFont(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Shared by geometry and sizeHint, so a change here moves the painted parts and the reserved
// height together.
constexpr int kPreApplyChipHeight = 22;
constexpr int kPreApplyActionHeight = 28;
constexpr int kPreApplyMetaHeight = 32;

// One or two lines, decided by the unwrapped width of the text; anything longer is cut by paint.
// With a line height of 17, a text 480 wide in a width of 400 gets 34. The font must be the one
// paint uses for the summary.
int preApplySummaryHeight(const Json &item, int width)
{
    const QFontMetrics metrics(preApplyFont(13, false));
    const QString summary = preApplySummaryText(item);
    const int oneLine = metrics.height();
    return metrics.horizontalAdvance(summary) > width ? oneLine * 2 : oneLine;
}

// A plain chip has fixed greys and ignores color, so its caller may pass an invalid one. Otherwise
// the one color serves the text in full, the fill at 10% and the outline at 18%.
void paintPreApplyChip(QPainter &painter, const QRect &rect, const QString &text, const QColor &color, bool plain)
{
    QColor fill = plain ? QColor("#F8FAFC") : color;
    QColor outline = plain ? QColor("#E6EAF2") : color;
    if (!plain) {
        fill.setAlphaF(0.10);
        outline.setAlphaF(0.18);
    }
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the outline sharp
    // and inside rect.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2.0, rect.height() / 2.0);
    painter.setPen(plain ? QColor("#52627A") : color);
    painter.setFont(preApplyFont(11, true));
    painter.drawText(rect, Qt::AlignCenter, text);
}

// Leaves 8 pixels on each side of the text; it has to measure the same font that paintPreApplyChip
// draws with.
int preApplyChipWidth(const QString &text) { return QFontMetrics(preApplyFont(11, true)).horizontalAdvance(text) + 16; }

}  // namespace

// Stacks the parts from the top, with y as the running upper edge of the next one. The pills come
// last and take space only when the item has actions. It depends on nothing but the item and the
// row rect, so painting and hit testing get equal results.
PreApplyCardGeometry PreApplyCardDelegate::geometry(const Json &item, const QRect &rowRect)
{
    PreApplyCardGeometry g;
    g.card = rowRect.adjusted(0, 0, -6, -kCardGap);  // clear of the scroll bar
    const QRect inner = g.card.adjusted(14, 13, -14, -12);
    int y = inner.top();
    g.chips = QRect(inner.left(), y, inner.width(), kPreApplyChipHeight);
    y += kPreApplyChipHeight + 12;
    g.title = QRect(inner.left(), y, inner.width(), QFontMetrics(preApplyFont(15, true)).height());
    y += g.title.height() + 6;
    g.summary = QRect(inner.left(), y, inner.width(), preApplySummaryHeight(item, inner.width()));
    y += g.summary.height() + 12;
    g.meta = QRect(inner.left(), y, inner.width(), kPreApplyMetaHeight);
    y += kPreApplyMetaHeight;
    const QList<PreApplyCardAction> actions = preApplyCardActions(item);
    if (!actions.isEmpty()) {
        y += 8;
        const QFontMetrics metrics(preApplyFont(13, true));
        // QRect::right() is the last pixel inside, so one is added to get an exclusive edge. The
        // pills are placed from the right in reverse and prepended, which restores their order.
        // From an edge of 380, a pill 54 wide starts at 326 and the next one ends before 318,
        // leaving a gap of 8.
        int right = inner.right() + 1;
        for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
            const int width = metrics.horizontalAdvance(preApplyCardActionLabel(*it)) + 28;
            g.actions.prepend({*it, QRect(right - width, y, width, kPreApplyActionHeight)});
            right -= width + 8;
        }
    }
    return g;
}

QSize PreApplyCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, here as in paint and editorEvent: the view must be given a
    // PreApplyListModel directly, without a proxy model between.
    const Json &item = static_cast<const PreApplyListModel *>(index.model())->item(index.row());
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = qMax(240, view ? view->viewport()->width() : option.rect.width());
    // The 34 pixels are geometry's side insets: 6 beside the card plus 14 on each side within it.
    // A different figure could make the summary wrap here but not there.
    const int inner = width - 34;
    // Adds up geometry's steps plus the bottom inset. With a title line of 20 and a summary line
    // of 17 this is 146; pills raise it to 182, and the gap below the card makes 192.
    int height = 13 + kPreApplyChipHeight + 12 + QFontMetrics(preApplyFont(15, true)).height() + 6 +
                 preApplySummaryHeight(item, inner) + 12 + kPreApplyMetaHeight + 12;
    if (!preApplyCardActions(item).isEmpty())
        height += 8 + kPreApplyActionHeight;
    return QSize(width, height + kCardGap);
}

void PreApplyCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const PreApplyListModel *>(index.model());
    const Json &item = model->item(index.row());
    // Busy while its request runs or its change is held: the pills are drawn faded.
    const bool busy = model->isBusy(index.row()) || !model->heldText(index.row()).isEmpty();
    const PreApplyCardGeometry g = geometry(item, option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor("#E6EAF2"), 1));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);

    const PreApplyCardTexts texts = preApplyCardTexts(item);
    const QString &typeLabel = texts.typeLabel;
    // The chips run left to right, each starting 9 past the previous right(), an inclusive edge,
    // so 8 pixels stay free between them.
    QRect chip(g.chips.left(), g.chips.top(), preApplyChipWidth(typeLabel), g.chips.height());
    paintPreApplyChip(*painter, chip, typeLabel, QColor(), true);
    const QString &status = texts.status;
    const QRect statusChip(chip.right() + 9, chip.top(), preApplyChipWidth(status), chip.height());
    paintPreApplyChip(*painter, statusChip, status, preApplyStatusColor(item), false);
    if (const QString held = model->heldText(index.row()); !held.isEmpty())
        paintPreApplyChip(*painter, QRect(statusChip.right() + 9, chip.top(), preApplyChipWidth(held), chip.height()), held,
                          QColor("#B45309"), false);
    painter->drawPixmap(g.chips.right() - 17, g.chips.top() + 2,
                        ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#98A2B3"), 18));

    painter->setFont(preApplyFont(15, true));
    painter->setPen(QColor("#1D2939"));
    const QString &title = texts.title;
    painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, g.title.width()));

    painter->setFont(preApplyFont(13, false));
    painter->setPen(QColor("#6B7588"));
    const QString &summary = texts.summary;
    // geometry has already chosen between one and two lines, and its height is the sign of that
    // choice. The summary font must be set on the painter before this comparison.
    if (g.summary.height() > painter->fontMetrics().height()) {
        // Two lines: break where the first line fills, cut the rest with an ellipsis.
        const QFontMetrics metrics = painter->fontMetrics();
        // Starting at 1 gives the first line at least one character even when the width is too
        // small for it.
        int cut = 1;
        while (cut < summary.size() && metrics.horizontalAdvance(summary.left(cut + 1)) <= g.summary.width())
            ++cut;
        const int lineHeight = metrics.height();
        painter->drawText(QRect(g.summary.left(), g.summary.top(), g.summary.width(), lineHeight), Qt::AlignLeft,
                          summary.left(cut));
        painter->drawText(QRect(g.summary.left(), g.summary.top() + lineHeight, g.summary.width(), lineHeight),
                          Qt::AlignLeft, metrics.elidedText(summary.mid(cut), Qt::ElideRight, g.summary.width()));
    } else {
        painter->drawText(g.summary, Qt::AlignLeft | Qt::AlignVCenter, summary);
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor("#F8FAFC"));
    painter->drawRoundedRect(g.meta, 12, 12);
    painter->setFont(preApplyFont(12, false));
    int x = g.meta.left() + 10;
    // This is the x coordinate where text must end, not a width. An entry with less than 40 pixels
    // left is dropped along with those after it, so a long applicant name can push out the dates.
    const int available = g.meta.right() - 10;
    for (const auto &[icon, text] : texts.meta) {
        if (x + 40 > available)
            break;
        painter->drawPixmap(x, g.meta.center().y() - 7,
                            ui::materialPixmap(icon, ui::IconStyle::outlined, QColor("#98A2B3"), 14));
        x += 18;
        const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, available - x);
        painter->setPen(QColor("#667085"));
        painter->drawText(QRect(x, g.meta.top(), available - x, g.meta.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += painter->fontMetrics().horizontalAdvance(shown) + 12;
    }

    painter->setFont(preApplyFont(13, true));
    for (const auto &[action, rect] : g.actions) {
        QColor color(action == PreApplyCardAction::remove ? "#B42318" : "#315B9A");
        if (busy)
            color.setAlphaF(0.4);
        // The fill takes the hue of the text but sets its own alpha, replacing the 0.4 of a busy
        // pill rather than multiplying with it.
        QColor fill = color;
        fill.setAlphaF(busy ? 0.04 : 0.08);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignCenter, preApplyCardActionLabel(action));
    }
    painter->restore();
}

bool PreApplyCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // Only a release counts as a click; other events keep the base class handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto *list = static_cast<const PreApplyListModel *>(index.model());
    const PreApplyCardGeometry g = geometry(list->item(index.row()), option.rect);
    const QPoint point = mouse->position().toPoint();
    // The strip beside the card and the gap below it belong to the row but not to the card, so a
    // release there does nothing.
    if (!g.card.contains(point))
        return false;
    for (const auto &[action, rect] : g.actions) {
        if (rect.contains(point)) {
            // The held change is asked first because it has a reason to tell; a pill that is
            // merely busy swallows the click. In each case the event ends here, so a disabled pill
            // does not open the card behind it.
            if (const QString refusal = list->heldRefusal(index.row()); !refusal.isEmpty())
                Q_EMIT actionRefused(index.row(), refusal);
            else if (!list->isBusy(index.row()))
                Q_EMIT actionClicked(index.row(), action);
            return true;
        }
    }
    Q_EMIT cardClicked(index.row());
    return true;
}

}  // namespace kestrin::business::preapply
