/*
 * Builds and refills the small widgets that sales forms are assembled from: option drop-downs,
 * styled inputs and the card around one row. The drop-down helpers work as a pair: fillOptionCombo
 * stores an option's id as item data and optionComboId reads it back. The builders return widgets
 * without a parent, so the caller owns them until they go into a parent's layout. The keys passed
 * in become object names, which also serve as style sheet selectors for the card.
 */
#include "app/business/sales/forms/sales_form_fields.h"

#include "app/business/shared/business_form_page.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kestrin::business {

void fillOptionCombo(QComboBox *box, const QString &emptyLabel, const QList<SelectOption> &options,
                     std::optional<qint64> selected)
{
    // Clearing and refilling would otherwise emit currentIndexChanged several times. The block
    // lasts until return, so a caller whose other fields depend on the choice must update them
    // itself.
    const QSignalBlocker block(box);
    box->clear();
    if (!emptyLabel.isEmpty())
        box->addItem(emptyLabel, QVariant());
    for (const SelectOption &option : options)
        box->addItem(option.label, option.id);
    // findData gives -1 for an id that is not among the options: with options 3 and 5, a selected
    // 7 leaves the box without a choice instead of falling back to the empty one.
    box->setCurrentIndex(selected ? box->findData(*selected) : (emptyLabel.isEmpty() ? -1 : 0));
}

std::optional<qint64> optionComboId(const QComboBox *box)
{
    // Data is invalid both for the empty choice, stored as QVariant(), and when the index is -1,
    // so the two read alike as none.
    const QVariant data = box->currentData();
    return data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
}

QLineEdit *salesFormLineEdit(const QString &key, const QString &text, const QString &hint)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(businessInputStyleSheet());
    return edit;
}

ui::NumberField *salesFormNumberEdit(const QString &key, ui::NumberKind kind, const QString &text, const QString &hint)
{
    auto *edit = new ui::NumberField(kind, text);
    edit->setSign(ui::NumberSign::nonNegative);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(businessInputStyleSheet());
    return edit;
}

QComboBox *salesFormCombo(const QString &key)
{
    auto *box = new QComboBox;
    box->setObjectName(key);
    box->setStyleSheet(businessInputStyleSheet());
    // A long label is cut with an ellipsis instead of widening the card.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    return box;
}

QWidget *comboWithLoadingRing(QComboBox *box, const QString &ringKey)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The stretch gives the box the full width while the ring is hidden, because a hidden widget
    // takes no room in the layout.
    line->addWidget(box, 1);
    auto *ring = new ui::ProgressRing(16, row);
    ring->setObjectName(ringKey);
    ring->hide();
    line->addWidget(ring);
    return row;
}

SalesRowCardFrame salesRowCardFrame(const QString &cardKey, const QString &removeKey)
{
    SalesRowCardFrame frame;
    frame.card = new QWidget;
    frame.card->setObjectName(cardKey);
    frame.card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and background on the card itself, so the labels and fields
    // inside do not inherit them.
    frame.card->setStyleSheet(QStringLiteral("#%1{background:#F8FAFC;border:1px solid #E5EAF3;border-radius:12px;}").arg(cardKey));
    frame.column = new QVBoxLayout(frame.card);
    frame.column->setContentsMargins(12, 12, 12, 12);
    frame.column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    // Product and milestone names, people: outside text.
    frame.title = ui::plainTextLabel(QString());
    frame.title->setStyleSheet(QStringLiteral("font-weight:700;color:#101828;"));
    frame.subtitle = ui::plainTextLabel(QString());
    frame.subtitle->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    titles->addWidget(frame.title);
    titles->addWidget(frame.subtitle);
    header->addLayout(titles, 1);
    frame.remove = new QPushButton(QStringLiteral("删除"));
    frame.remove->setObjectName(removeKey);
    frame.remove->setFlat(true);
    header->addWidget(frame.remove);
    frame.column->addLayout(header);
    return frame;
}

}  // namespace kestrin::business
