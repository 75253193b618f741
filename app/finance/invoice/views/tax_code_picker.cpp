/*
 * Lets the user search the tax classification records and pick one, in a centred dialog or a
 * bottom sheet. Both share one body: typing narrows TaxCatalogListModel, the delegate paints what
 * is left, and a click hands the record to a callback. That callback stores the record in a shared
 * optional and closes the surface, which lets the waiting coroutine go on and return it. Closing
 * without a pick leaves the optional empty, so the caller gets nullopt.
 */
#include "app/finance/invoice/views/tax_code_picker.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>

namespace kestrin::finance {

namespace {

// One entry: the name in bold, the secondary line or the rate column; blue when it is the current code.
class TaxCodeEntryDelegate : public QStyledItemDelegate
{
public:
    // dialogLook selects between a single row with name, code and rate in columns, and a taller
    // card with the name above the secondary line.
    TaxCodeEntryDelegate(bool dialogLook, QObject *parent) : QStyledItemDelegate(parent), m_dialogLook(dialogLook) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The height depends on the look alone and never on the entry, which the list's uniform
        // item sizes rely on. Painting works from option.rect, not from the width given here.
        return QSize(200, m_dialogLook ? 48 : 64);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool current = index.data(TaxCatalogListModel::kCurrentRole).toBool();
        // Four pixels stay free above and below, so neighbouring boxes are eight apart: a 48-pixel
        // dialog entry has a box of 40.
        const QRect box = option.rect.adjusted(0, 4, -1, -4);
        painter->setPen(current ? QColor("#1565C0") : QColor("#DDE4ED"));
        painter->setBrush(current ? QColor("#EAF2FF") : QColor(Qt::white));
        // The half-pixel inset puts the one-pixel outline on whole pixels; without it antialiasing
        // would smear the line over two.
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QFont bold = option.font;
        bold.setBold(true);
        const QRect inner = box.adjusted(12, 0, -12, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        if (m_dialogLook) {
            const int rateWidth = 72;
            const int rest = inner.width() - rateWidth;
            // The rate keeps a fixed 72 pixels, and name and code share the rest about two to one.
            // With an inner width of 600 the rest is 528: 352 for the name and 176 for the code.
            const QRect nameBox(inner.left(), inner.top(), rest * 2 / 3, inner.height());
            // QRect::right() is the last column inside the rectangle, hence the + 1. Subtracting
            // the name's width gives the code the pixels that the integer division dropped.
            const QRect codeBox(nameBox.right() + 1, inner.top(), rest - nameBox.width(), inner.height());
            painter->setFont(bold);
            painter->setPen(QColor("#1D2939"));
            // Eliding eight pixels early leaves a gap between a long name and the code.
            painter->drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(name, Qt::ElideRight, nameBox.width() - 8));
            painter->setFont(option.font);
            painter->setPen(QColor("#475467"));
            painter->drawText(codeBox, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::UserRole).toString());
            painter->drawText(QRect(inner.right() - rateWidth, inner.top(), rateWidth, inner.height()),
                              Qt::AlignVCenter | Qt::AlignRight, index.data(TaxCatalogListModel::kRateRole).toString());
        } else {
            painter->setFont(bold);
            painter->setPen(QColor("#1D2939"));
            // The two lines hang from the top and the bottom edge of the same box, so each elides
            // on its own and neither needs the other's height.
            painter->drawText(inner.adjusted(0, 8, 0, 0), Qt::AlignTop | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(name, Qt::ElideRight, inner.width()));
            painter->setFont(option.font);
            painter->setPen(QColor("#667085"));
            painter->drawText(inner.adjusted(0, 0, 0, -8), Qt::AlignBottom | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(index.data(TaxCatalogListModel::kSecondaryRole).toString(),
                                                                Qt::ElideRight, inner.width()));
        }
        painter->restore();
    }

private:
    bool m_dialogLook;
};

struct TaxCodePickerBody
{
    QWidget *widget;
    QLineEdit *search;
};

// The search field over the list (or the empty text); a click on an entry calls onChosen.
TaxCodePickerBody taxCodePickerBody(QList<TaxClassificationRecord> records, QString currentCode, bool dialogLook,
                                    std::function<void(const TaxClassificationRecord &)> onChosen)
{
    // Created without a parent: the dialog's layout or the sheet panel it is handed to takes it
    // over. The model and the widgets below are its descendants and go with it.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("invoice-tax-code-picker"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(dialogLook ? 16 : 0, dialogLook ? 12 : 0, dialogLook ? 16 : 0, dialogLook ? 12 : 0);
    column->setSpacing(12);
    auto *search = new QLineEdit(body);
    search->setObjectName(QStringLiteral("invoice-tax-code-search"));
    if (dialogLook) {
        compactFieldDecoration(search, QStringLiteral("搜索税编、名称或说明"));
        search->setMaxLength(kFinanceLineTextMax);
        search->addAction(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, QColor("#667085"), 18),
                          QLineEdit::TrailingPosition);
    } else {
        outlinedFieldDecoration(search, QStringLiteral("搜索税编、名称或说明"));
        search->setMaxLength(kFinanceLineTextMax);
        search->setAccessibleName(QStringLiteral("税编搜索"));
    }
    column->addWidget(search);
    // The model trims the current code itself, so it is passed on as it came.
    auto *model = new TaxCatalogListModel(std::move(records), currentCode, body);
    auto *list = new QListView(body);
    list->setObjectName(QStringLiteral("invoice-tax-code-list"));
    list->setModel(model);
    // A view does not own its delegate, so the list is given as its parent to have it deleted.
    list->setItemDelegate(new TaxCodeEntryDelegate(dialogLook, list));
    list->setFrameShape(QFrame::NoFrame);
    // The view may measure one entry and use that for the rest, which keeps a long catalogue quick
    // to lay out.
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // In the sheet the list stops growing at 420 pixels, about six and a half entries of 64, and
    // scrolls beyond that.
    if (!dialogLook)
        list->setMaximumHeight(420);
    QLabel *empty = ui::plainTextLabel(dialogLook ? QStringLiteral("未找到匹配的税收分类编码") : QStringLiteral("未找到匹配税编。"), body);
    empty->setObjectName(QStringLiteral("invoice-tax-code-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color:#8B98A9;"));
    auto *stack = new QWidget(body);
    auto *stacked = new QStackedLayout(stack);
    stacked->addWidget(list);
    stacked->addWidget(empty);
    column->addWidget(stack, 1);
    // The query has to be applied before the rows are counted, or the choice between list and
    // empty text would follow the previous search. With body as context, the connection ends when
    // the body goes.
    QObject::connect(search, &QLineEdit::textChanged, body, [model, stacked, list, empty](const QString &text) {
        model->setQuery(text);
        stacked->setCurrentWidget(model->rowCount() > 0 ? static_cast<QWidget *>(list) : empty);
    });
    // The row is a position in the filtered list, not in the full catalogue. The callback is
    // captured by value because clicks come long after this function has returned.
    QObject::connect(list, &QListView::clicked, body, [model, onChosen](const QModelIndex &index) {
        onChosen(model->recordAt(index.row()));
    });
    return {body, search};
}

}  // namespace

TaxCatalogListModel::TaxCatalogListModel(QList<TaxClassificationRecord> records, QString currentCode, QObject *parent)
    : QAbstractListModel(parent), m_records(std::move(records)), m_currentCode(currentCode.trimmed())
{
    // m_searchTexts runs parallel to m_records, and m_shown holds indices into both. Building the
    // texts once leaves only a substring test per record for each keystroke.
    m_searchTexts.reserve(m_records.size());
    for (const TaxClassificationRecord &record : m_records)
        m_searchTexts.append(taxCatalogSearchText(record));
    // An empty query shows everything, so the list starts with all indices in catalogue order.
    m_shown.reserve(m_records.size());
    for (int i = 0; i < m_records.size(); ++i)
        m_shown.append(i);
}

void TaxCatalogListModel::setQuery(const QString &query)
{
    // The query is lower-cased but the stored texts are not touched here, so a match needs
    // taxCatalogSearchText to supply lower-case text.
    const QString q = query.trimmed().toLower();
    // Typing a space after a word ends here, as the trimmed query is unchanged.
    if (q == m_query)
        return;
    m_query = q;
    QList<int> shown;
    for (int i = 0; i < m_searchTexts.size(); ++i)
        if (q.isEmpty() || m_searchTexts[i].contains(q))
            shown.append(i);
    // When a longer query still matches the same entries the reset is skipped, since a reset would
    // cost the view its selection and current index.
    if (shown == m_shown)
        return;
    // m_shown may change only between these two calls; otherwise the view would hold indexes to
    // rows that no longer exist.
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

// A flat list: an entry has no children, so a valid parent reports no rows.
int TaxCatalogListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant TaxCatalogListModel::data(const QModelIndex &index, int role) const
{
    // The bound is the filtered count, because recordAt is asked for a shown row.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const TaxClassificationRecord &record = recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return record.name;
    case Qt::UserRole:
        return record.code;
    case kCurrentRole:
        // The empty check keeps records with a blank code from being marked when no code is set.
        // Both sides are trimmed, so surrounding spaces do not hide the current entry.
        return !m_currentCode.isEmpty() && record.code.trimmed() == m_currentCode;
    case kSecondaryRole:
        return taxCodeSecondaryLine(record);
    case kRateRole:
        return formatTaxRatePercent(record.taxRate);
    case Qt::AccessibleTextRole:
        // Screen readers get the name and the details in one text, as the delegate only paints
        // them.
        return record.name + QStringLiteral("，") + taxCodeSecondaryLine(record);
    }
    return {};
}

QString taxCodeSecondaryLine(const TaxClassificationRecord &record)
{
    // Code, name and rate are always present, with a text of its own for a missing rate. Code "A",
    // name "B" and no rate give "A · B · 无税率"; description and label follow only when there is
    // something to show.
    QStringList parts{record.code, record.name,
                      record.taxRate.isEmpty() ? QStringLiteral("无税率") : QStringLiteral("税率 ") + formatTaxRatePercent(record.taxRate)};
    if (!record.description.trimmed().isEmpty())
        parts.append(record.description);
    // A tag without a scenario label adds nothing, so no bare "标签" appears.
    if (const QString label = scenarioLabelOfTag(record.specialTag); !label.isEmpty())
        parts.append(QStringLiteral("标签 ") + label);
    return parts.join(QStringLiteral(" · "));
}

QWidget *pickerDialogHeader(const QString &title, std::function<void()> onClose, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("invoice-picker-header"));
    bar->setFixedHeight(54);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#invoice-picker-header{border-bottom:1px solid #E8EDF4;}"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 8, 0);
    QLabel *label = ui::plainTextLabel(title, bar);
    label->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"));
    row->addWidget(label, 1);
    auto *close = new QPushButton(bar);
    close->setObjectName(QStringLiteral("invoice-picker-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor("#475467"), 20));
    close->setToolTip(QStringLiteral("关闭"));
    ui::setButtonKind(close, ui::ButtonKind::icon);
    // The bar is the context object, so the callback is dropped together with the header.
    QObject::connect(close, &QPushButton::clicked, bar, std::move(onClose));
    row->addWidget(close);
    return bar;
}

QCoro::Task<std::optional<TaxClassificationRecord>> showTaxCodePickerDialog(QWidget *context, QString currentCode,
                                                                            QList<TaxClassificationRecord> records)
{
    // Shared between the click callback and this coroutine, so the pick is still there after the
    // dialog and its widgets are gone.
    auto chosen = std::make_shared<std::optional<TaxClassificationRecord>>();
    QWidget *window = context ? context->window() : nullptr;
    // The dialog should be 610 pixels high, expressed as a share of the window: 0.61 in a window
    // of 1000, and capped at 1.0 in one of 500. Without a usable window height 0.82 is used.
    const double heightFactor = window && window->height() > 0 ? std::min(1.0, 610.0 / window->height()) : 0.82;
    // Capturing by reference works here because records and currentCode are by-value parameters,
    // which live in the coroutine's frame while it waits.
    co_await ui::showCenteredDialog(
        context,
        [&](ui::CenteredDialog *dialog) {
            auto *content = new QWidget(dialog);
            content->setObjectName(QStringLiteral("desktop-invoice-tax-code-dialog"));
            content->setFixedHeight(610);
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // The callbacks hold a guarded pointer, so one that runs after the dialog was deleted
            // does nothing.
            QPointer<ui::CenteredDialog> guard = dialog;
            column->addWidget(pickerDialogHeader(QStringLiteral("选择税收分类编码"), [guard] {
                if (guard)
                    guard->closeWith({});
            }, content));
            // The record is stored before the dialog closes, since closing ends the wait and the
            // result is read right after it.
            TaxCodePickerBody body = taxCodePickerBody(records, currentCode, true, [guard, chosen](const TaxClassificationRecord &r) {
                *chosen = r;
                if (guard)
                    guard->closeWith(true);
            });
            column->addWidget(body.widget, 1);
            return content;
        },
        680, heightFactor);
    // The outcome is read from the shared value, not from what the dialog was closed with; the
    // close button leaves it empty.
    co_return *chosen;
}

QCoro::Task<std::optional<TaxClassificationRecord>> showTaxCodePickerSheet(QWidget *anchor, QString currentCode,
                                                                           QList<TaxClassificationRecord> records)
{
    auto chosen = std::make_shared<std::optional<TaxClassificationRecord>>();
    // The body and its callback must exist before the sheet that shows them, so the callback gets
    // an empty holder that is filled once the sheet is up.
    auto sheetRef = std::make_shared<QPointer<ui::BottomSheet>>();
    TaxCodePickerBody body = taxCodePickerBody(std::move(records), currentCode, false, [chosen, sheetRef](const TaxClassificationRecord &r) {
        *chosen = r;
        if (*sheetRef)
            (*sheetRef)->dismiss();
    });
    auto *panel = new ui::SheetPanel(body.widget, QStringLiteral("选择税收编码"), nullptr, 0.8);
    QPointer<ui::BottomSheet> sheet = ui::BottomSheet::show(anchor, panel);
    *sheetRef = sheet;
    // If no sheet could be shown there is nothing to wait for, and the answer is the same as for a
    // cancelled pick.
    if (!sheet)
        co_return std::nullopt;
    co_await ui::untilSheetClosed(sheet);
    // Dismissing the sheet without a click leaves this empty.
    co_return *chosen;
}

}  // namespace kestrin::finance
