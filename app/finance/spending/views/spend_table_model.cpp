/*
 * Keeps the spend documents as list rows and draws each as a line of columns with two clickable
 * areas. Documents enter through setDocuments, which compares old and new by spendRowKey and
 * announces each change to the views as it makes it. The delegate does not go through the roles:
 * it reads the whole document from the model by documentAt, so its indexes must belong to a
 * SpendTableModel directly. Header labels, painting, clicks and tooltips take their geometry from
 * spendColumns and agree only while they are given the same width. A click ends in the hit signal,
 * which carries a row number.
 */
#include "app/finance/spending/views/spend_table_model.h"

#include "app/finance/spending/views/spend_list_rules.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/icons/material_icons.h"

#include <QAbstractItemView>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kestrin::finance {

namespace {

// The fixed widths and both margins take 490 pixels (2 x 16 + 112 + 112 + 138 + 96); spendColumns
// shares out the rest. paint repeats 112 and 138 as literals, so a width changed here must be
// changed there too.
constexpr int kTablePadding = 16;
constexpr int kAmountWidth = 112;
constexpr int kStatusWidth = 112;
constexpr int kSubmitWidth = 138;
constexpr int kActionsWidth = 96;

// A title of only spaces counts as missing, and the scene's title takes its place both in the
// painted row and in the model's text roles.
QString documentTitle(const SpendDocument &document)
{
    const QString title = document.title.trimmed();
    return title.isEmpty() ? spendSceneTitle(document.scene) : title;
}

QString documentSubtitle(const SpendDocument &document)
{
    return spendSceneBadge(document.scene) + QStringLiteral(" · ") + document.documentNo;
}

QString amountText(const SpendDocument &document) { return QStringLiteral("¥") + ui::formatAmount(document.amount); }

// Used for the pencil's tooltip and for the accessible action list, so both name the action alike.
QString reopenTip(const SpendDocument &document)
{
    const QString label = spendReopenLabel(document);
    return label.isEmpty() ? QStringLiteral("编辑") : label;
}

// The key is trimmed and lowercased before the lookup, so " Paid" comes out green; entries added
// to these lists must therefore be lowercase. A key found nowhere gets the neutral grey at the
// end.
QColor statusTone(const QString &statusKey)
{
    const QString status = statusKey.trimmed().toLower();
    static const QStringList green{QStringLiteral("paid"), QStringLiteral("completed"), QStringLiteral("cleared")};
    static const QStringList blue{QStringLiteral("approval"), QStringLiteral("finance-review"),
                                  QStringLiteral("awaiting-payment"), QStringLiteral("active"),
                                  QStringLiteral("partially-offset")};
    static const QStringList red{QStringLiteral("rejected"), QStringLiteral("payment-failed")};
    if (green.contains(status))
        return QColor("#2E7D32");
    if (blue.contains(status))
        return QColor("#1F4B8F");
    if (red.contains(status))
        return QColor("#E53935");
    if (status == QLatin1String("revoked"))
        return QColor("#8A94A6");
    return QColor("#667085");
}

struct SceneLook
{
    QString icon;
    QColor colour;
};

// There is no default case: a scene added to the enum without a look here falls through to an
// empty icon name and an invalid colour.
SceneLook sceneLook(FinanceSpendScene scene)
{
    switch (scene) {
    case FinanceSpendScene::personalAdvance:
        return {QStringLiteral("wallet"), QColor("#2F6FDB")};
    case FinanceSpendScene::paymentRequest:
        return {QStringLiteral("payments"), QColor("#E07B22")};
    case FinanceSpendScene::expenseReimbursement:
        return {QStringLiteral("receipt_long"), QColor("#2E9D5B")};
    }
    return {};
}

QFont rowFont(int pixelSize, int weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Measures with the painter's current font, so the font has to be set before the call or the text
// is cut at the wrong place.
void drawElided(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment align)
{
    painter.drawText(rect, int(align | Qt::AlignVCenter), painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

// The cast is unchecked, so an index from a proxy model must not reach it. The reference points
// into the model's list and is good only until the documents change.
const SpendDocument &documentAt(const QModelIndex &index)
{
    return static_cast<const SpendTableModel *>(index.model())->documents().at(index.row());
}

}  // namespace

// Rows exist only under the invalid root index; a row has no children of its own.
int SpendTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_documents.size());
}

QVariant SpendTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_documents.size())
        return {};
    const SpendDocument &document = m_documents.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return documentTitle(document);
    // Node and assignee are included at any width, so they can still be read out when the narrow
    // layout drops their column.
    case Qt::AccessibleTextRole:
        return ui::accessibleRowText({documentTitle(document), documentSubtitle(document), document.applicant,
                                      document.department, amountText(document), document.statusLabel,
                                      trimmedOrDash(document.currentNode), trimmedOrDash(document.currentAssigneeName),
                                      formatSubmitTime(document.submitTime)});
    case Qt::AccessibleDescriptionRole: {
        QStringList actions{QStringLiteral("查看")};
        if (canReopenSpendDocument(document))
            actions << reopenTip(document);
        return ui::accessibleActionsText(actions);
    }
    case RowKeyRole:
        return spendRowKey(document);
    case StatusKeyRole:
        return QStringLiteral("desktop-spend-status-") + spendSceneValueName(document.scene) + QLatin1Char('-') +
               QString::number(document.id);
    default:
        return {};
    }
}

// Emits the smallest steps it can find instead of a reset, so views can keep their state for rows
// that stay. From A B C D to C A E: D and then B are removed, C moves from row 1 to row 0, A
// already matches, and E is inserted at row 2.
void SpendTableModel::setDocuments(const QList<SpendDocument> &documents)
{
    // Rows are matched by kind and id: gone ones leave in blocks, the rest move into place, new
    // ones arrive in blocks, changed ones repaint.
    const auto keyOf = [](const SpendDocument &document) { return spendRowKey(document); };
    QSet<QString> incoming;
    for (const SpendDocument &document : documents)
        incoming.insert(keyOf(document));
    // Goes from the bottom up, so that removing a block leaves the numbers of the rows still to be
    // checked unchanged.
    for (int row = int(m_documents.size()) - 1; row >= 0;) {
        if (incoming.contains(keyOf(m_documents.at(row)))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !incoming.contains(keyOf(m_documents.at(first - 1))))
            --first;
        beginRemoveRows({}, first, row);
        m_documents.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Keys that survived the removal; in the loop below they tell a document that has to move from
    // one that has to be inserted.
    QHash<QString, int> present;
    for (const SpendDocument &document : std::as_const(m_documents))
        present.insert(keyOf(document), 0);
    // Before each pass, the rows above row already equal the new list, so a mismatch is settled by
    // looking further down only.
    for (int row = 0; row < documents.size();) {
        const QString key = keyOf(documents.at(row));
        if (row < m_documents.size() && keyOf(m_documents.at(row)) == key) {
            if (!(m_documents.at(row) == documents.at(row))) {
                m_documents[row] = documents.at(row);
                Q_EMIT dataChanged(index(row), index(row));
            }
            ++row;
            continue;
        }
        int from = row + 1;
        if (present.contains(key))
            while (from < m_documents.size() && keyOf(m_documents.at(from)) != key)
                ++from;
        // The source always lies below the target, so row can be given as the destination without
        // the shift that a downward move needs in beginMoveRows.
        if (present.contains(key) && from < m_documents.size()) {
            beginMoveRows({}, from, from, {}, row);
            m_documents.move(from, row);
            endMoveRows();
            continue;  // compared again at its new place
        }
        // The block grows only over keys not present before. A present key with no row left
        // further down, such as a second copy in the new list, goes in as a single row.
        int last = row;
        while (!present.contains(key) && last + 1 < documents.size() && !present.contains(keyOf(documents.at(last + 1))))
            ++last;
        beginInsertRows({}, row, last);
        for (int at = row; at <= last; ++at)
            m_documents.insert(at, documents.at(at));
        endInsertRows();
        row = last + 1;
    }
}

// At width 1000 the flexible part is 510: 255 for the document, 127 for the applicant and 128 for
// the node, so the actions start at 888 and end at 984, one margin from the edge.
SpendColumns spendColumns(int width)
{
    SpendColumns columns;
    columns.wide = width >= kSpendTableWideWidth;
    const int fixed = kAmountWidth + kStatusWidth + kSubmitWidth + kActionsWidth;
    // Below 490 pixels this stays at 0 instead of going negative; the fixed columns then run past
    // the right edge.
    const int flexible = qMax(0, width - 2 * kTablePadding - fixed);
    const int weights = columns.wide ? 28 + 14 + 14 : 28 + 14;
    columns.documentWidth = flexible * 28 / weights;
    columns.applicantWidth = flexible * 14 / weights;
    // The node takes the remainder, not its own 14 parts, so pixels lost to integer division are
    // not left over when wide. When narrow it is 0, and submit starts where node does.
    columns.nodeWidth = columns.wide ? flexible - columns.documentWidth - columns.applicantWidth : 0;
    int x = kTablePadding;
    columns.document = x;
    x += columns.documentWidth;
    columns.applicant = x;
    x += columns.applicantWidth;
    columns.amount = x;
    x += kAmountWidth;
    columns.status = x;
    x += kStatusWidth;
    columns.node = x;
    x += columns.nodeWidth;
    columns.submit = x;
    x += kSubmitWidth;
    columns.actions = x;
    return columns;
}

// The labels must follow the order in which spendColumns lays out x. Using its wide flag switches
// the node label together with the column: six labels at 979, seven at 980.
QStringList spendTableHeaderLabels(int width)
{
    QStringList labels{QStringLiteral("单据信息"), QStringLiteral("申请人 / 部门"), QStringLiteral("金额"),
                       QStringLiteral("状态")};
    if (spendColumns(width).wide)
        labels << QStringLiteral("当前节点 / 处理人");
    labels << QStringLiteral("提交时间") << QStringLiteral("操作");
    return labels;
}

// Computed from the row alone, so paint and the mouse handlers get the same rectangle without
// storing it.
QRect SpendRowDelegate::viewRect(const QRect &row)
{
    const SpendColumns columns = spendColumns(row.width());
    return QRect(row.left() + columns.actions + 6, row.top() + (row.height() - 28) / 2, 44, 28);
}

// QRect::right() is the last pixel inside, so adding 5 leaves a gap of 4. The area is returned
// whether or not the document can be reopened; callers check canReopenSpendDocument themselves.
QRect SpendRowDelegate::reopenRect(const QRect &row)
{
    const QRect view = viewRect(row);
    return QRect(view.right() + 5, view.top(), 28, 28);
}

void SpendRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SpendDocument &document = documentAt(index);
    const QRect rect = option.rect;
    const SpendColumns columns = spendColumns(rect.width());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, QColor("#F7F9FC"));
    if (index.row() + 1 < index.model()->rowCount())
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), QColor("#EEF1F5"));
    // Takes x relative to the row and gives up 8 pixels on the right, which keeps elided or
    // right-aligned text off the next column.
    const auto cell = [&](int x, int width) { return QRect(rect.left() + x, rect.top(), width - 8, rect.height()); };
    const int top = rect.top();
    const int half = rect.height() / 2;

    // Document: the kind's icon, the title over the badge and number.
    const SceneLook look = sceneLook(document.scene);
    QColor tint = look.colour;
    tint.setAlphaF(0.12);
    const QRect iconBox(rect.left() + columns.document, top + (rect.height() - 36) / 2, 36, 36);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(iconBox, 9, 9);
    painter->drawPixmap(iconBox.adjusted(8, 8, -8, -8),
                        ui::materialPixmap(look.icon, ui::IconStyle::outlined, look.colour, 20, painter->device()->devicePixelRatioF()));
    // The 46 is the 36-pixel icon box plus a gap of 10, taken from the width as well so the text
    // still ends inside its column.
    const QRect documentText = cell(columns.document + 46, columns.documentWidth - 46);
    painter->setPen(QColor("#1D2939"));
    painter->setFont(rowFont(14, QFont::DemiBold));
    drawElided(*painter, documentText.adjusted(0, 10, 0, -half), documentTitle(document), Qt::AlignLeft);
    painter->setPen(QColor("#667085"));
    painter->setFont(rowFont(12));
    drawElided(*painter, documentText.adjusted(0, half, 0, -10), documentSubtitle(document), Qt::AlignLeft);

    // Applicant over department.
    const QRect applicant = cell(columns.applicant, columns.applicantWidth);
    painter->setPen(QColor("#1D2939"));
    painter->setFont(rowFont(13));
    drawElided(*painter, applicant.adjusted(0, 10, 0, -half), document.applicant, Qt::AlignLeft);
    painter->setPen(QColor("#667085"));
    painter->setFont(rowFont(12));
    drawElided(*painter, applicant.adjusted(0, half, 0, -10), document.department, Qt::AlignLeft);

    painter->setPen(QColor("#1D2939"));
    painter->setFont(rowFont(14, QFont::DemiBold));
    drawElided(*painter, cell(columns.amount, 112), amountText(document), Qt::AlignRight);

    // The status chip, tinted by its tone.
    const QColor tone = statusTone(document.statusKey);
    painter->setFont(rowFont(12, QFont::DemiBold));
    // Text plus 10 pixels a side, held between 58 and 104: a 60-pixel label gives a chip of 80,
    // set 16 into the 112-pixel column. The upper limit keeps the chip inside the column, and
    // longer labels are elided.
    const int chipWidth = qBound(58, painter->fontMetrics().horizontalAdvance(document.statusLabel) + 20, 104);
    const QRect chip(rect.left() + columns.status + (112 - chipWidth) / 2, top + (rect.height() - 24) / 2, chipWidth, 24);
    QColor fill = tone;
    fill.setAlphaF(0.10);
    QColor outline = tone;
    outline.setAlphaF(0.24);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(fill);
    // The half-pixel inset puts the centre of the 1-pixel outline on pixel centres, so
    // antialiasing does not smear its straight edges over two pixels.
    painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->setPen(tone);
    drawElided(*painter, chip.adjusted(6, 0, -6, 0), document.statusLabel, Qt::AlignHCenter);

    if (columns.wide) {
        const QRect node = cell(columns.node, columns.nodeWidth);
        painter->setPen(QColor("#1D2939"));
        painter->setFont(rowFont(13));
        drawElided(*painter, node.adjusted(0, 10, 0, -half), trimmedOrDash(document.currentNode), Qt::AlignLeft);
        painter->setPen(QColor("#667085"));
        painter->setFont(rowFont(12));
        drawElided(*painter, node.adjusted(0, half, 0, -10), trimmedOrDash(document.currentAssigneeName), Qt::AlignLeft);
    }

    painter->setPen(QColor("#475467"));
    painter->setFont(rowFont(13));
    drawElided(*painter, cell(columns.submit, 138), formatSubmitTime(document.submitTime), Qt::AlignLeft);

    painter->setPen(QColor("#245493"));
    painter->setFont(rowFont(13, QFont::DemiBold));
    painter->drawText(viewRect(rect), Qt::AlignCenter, QStringLiteral("查看"));
    // The same condition guards the click and the tooltip, so the pencil responds only where it is
    // drawn.
    if (canReopenSpendDocument(document))
        painter->drawPixmap(reopenRect(rect).adjusted(5, 5, -5, -5),
                            ui::materialPixmap(QStringLiteral("edit"), ui::IconStyle::outlined, QColor("#245493"), 18,
                                               painter->device()->devicePixelRatioF()));
    painter->restore();
}

QSize SpendRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kRowHeight);
}

// Acts on the left button's release and returns false for everything else, which leaves those
// events to the view. A click on the pencil area of a document that cannot be reopened counts as a
// click on the row.
bool SpendRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    SpendRowHit where = SpendRowHit::row;
    if (viewRect(option.rect).contains(at))
        where = SpendRowHit::view;
    else if (canReopenSpendDocument(documentAt(index)) && reopenRect(option.rect).contains(at))
        where = SpendRowHit::reopen;
    // Comes last because a receiver may change the documents, after which documentAt's reference
    // and the row number no longer hold.
    Q_EMIT hit(index.row(), where);
    return true;
}

// Only the pencil has a tooltip of its own; elsewhere the base class decides.
bool SpendRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && canReopenSpendDocument(documentAt(index)) &&
        reopenRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), reopenTip(documentAt(index)), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace kestrin::finance
