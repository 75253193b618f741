/*
 * Builds the whole card once, in the constructor: rows and dividers go into one column, and that
 * column becomes the content of a SurfaceCard. Nothing is kept for later updates, so changed
 * fields need a new list widget. An empty list yields a card without rows.
 */
#include "app/messaging/views/profile_field_list.h"

#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/surface_card.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

constexpr QRgb kFieldLabel = 0xFF8A94A6;
constexpr QRgb kFieldValue = 0xFF1D2939;
constexpr QRgb kFieldDivider = 0xFFEEF1F5;
constexpr int kFieldLabelWidth = 84;

// Makes both halves of a row, which differ only in colour here; size and alignment are set by the
// caller.
QLabel *fieldLabel(const QString &text, QRgb colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // values come from the server
    label->setFont(style::messageViewFont(13));
    // palette() gives the current palette to copy from, so the change takes effect only once it is
    // set back on the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(palette);
    return label;
}

}  // namespace

ProfileFieldList::ProfileFieldList(const QList<ProfileField> &fields, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profile-field-list"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < fields.size(); ++i) {
        // Dividers go before every row but the first, so three rows get two lines and none touches
        // the card's edge.
        if (i > 0) {
            auto *divider = new QFrame(body);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(kFieldDivider).name()));
            column->addWidget(divider);
        }
        auto *row = new QWidget(body);
        row->setObjectName(QStringLiteral("profile-field-") + QString::number(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(12);
        auto *label = fieldLabel(fields.at(i).label, kFieldLabel, row);
        label->setObjectName(QStringLiteral("profile-field-label"));
        // The same fixed width in every row makes the values line up as a column.
        label->setFixedWidth(kFieldLabelWidth);
        // Top alignment keeps the label beside the first line when a long value wraps.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *value = fieldLabel(fields.at(i).value, kFieldValue, row);
        value->setObjectName(QStringLiteral("profile-field-value"));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(label);
        // The stretch factor hands all remaining width to the value.
        line->addWidget(value, 1);
        column->addWidget(row);
    }
    outer->addWidget(new SurfaceCard(body, QMargins(16, 6, 16, 6), this));
}

}  // namespace kestrin::messaging
