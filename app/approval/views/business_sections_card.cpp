/*
 * Builds the card of a business document from nested factory functions: the card holds one view
 * per section, a section holds its title, field grid and item list, and the grid holds one cell
 * per field. The functions keep no link to the data after building, so changed data needs a new
 * card. Value texts and the test for long-text labels come from business_value_texts, and item
 * widgets from newBusinessEntryView.
 */
#include "app/approval/views/business_sections_card.h"

#include "app/approval/views/approval_detail_panel.h"
#include "app/approval/views/approval_field_grid.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/business_entry_view.h"
#include "app/approval/views/business_value_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

// Created without a parent; the layout it is added to gives it one. A plain child QWidget doesn't
// paint its palette background by itself, hence autoFillBackground.
QWidget *businessDivider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(style::kSectionDivider));
    line->setPalette(palette);
    return line;
}

class BusinessFieldCellView : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The cell's bottom border, on its last pixel row: y 45 for a cell of the minimum height
        // 46.
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(style::kCardBorder));
    }
};

class BusinessTitleBar : public QWidget
{
public:
    explicit BusinessTitleBar(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(16, 4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(style::kSectionBar));
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

}  // namespace

// index goes into the object name and nowhere else.
QWidget *newBusinessFieldCell(const BusinessCardField &field, int index, QWidget *parent)
{
    auto *cell = new BusinessFieldCellView(parent);
    cell->setObjectName(QStringLiteral("desktop-approval-business-field-") + QString::number(index));
    cell->setMinimumHeight(46);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(4);
    QLabel *label = approvalLabel(field.label + QStringLiteral("："), 12.5, 400, style::kTextFaint, cell);
    // A fixed label width starts the values of stacked cells at the same x, however long their
    // labels are.
    label->setFixedWidth(112);
    row->addWidget(label, 0, Qt::AlignTop);
    const QString text = businessFieldValueText(field);
    // A missing value is shown faint even in an emphasized field, though that field keeps its 13.5
    // size and 700 weight.
    const bool dash = text == QStringLiteral("—");
    QLabel *value = approvalLabel(text, field.emphasized ? 13.5 : 13, field.emphasized ? 700 : 400,
                                  dash ? style::kTextFaint : (field.emphasized ? style::kAccent : style::kTextStrong), cell);
    value->setObjectName(QStringLiteral("desktop-approval-business-field-value"));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1, Qt::AlignTop);
    return cell;
}

QWidget *newBusinessFieldGrid(const QList<BusinessCardField> &fields, QWidget *parent)
{
    // Given as a function of the width, so the grid can switch between one and two columns as its
    // width changes.
    auto *grid = new ApprovalFieldGrid([](int width) { return width >= style::kFormGridTwoColumnWidth ? 2 : 1; }, 16, 0,
                                       parent);
    grid->setObjectName(QStringLiteral("desktop-approval-business-fields-grid"));
    for (int i = 0; i < fields.size(); ++i)
        grid->addCell(newBusinessFieldCell(fields[i], i), isLongTextLabel(fields[i].label));
    return grid;
}

QWidget *newBusinessSectionView(const BusinessCardSection &section, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("desktop-approval-business-section"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(new BusinessTitleBar(view), 0, Qt::AlignVCenter);
    titleLine->addWidget(approvalLabel(section.title, 13, 800, style::kTextTitle, view), 1);
    column->addLayout(titleLine);
    column->addSpacing(12);
    if (!section.fields.isEmpty()) {
        column->addWidget(newBusinessFieldGrid(section.fields, view));
        // The gap belongs to the items below; a section with fields alone ends right after its
        // grid.
        if (!section.items.isEmpty())
            column->addSpacing(10);
    }
    if (section.items.isEmpty()) {
        // The placeholder appears only when the section has neither fields nor items.
        if (section.fields.isEmpty()) {
            QLabel *empty = approvalLabel(section.emptyText.value_or(QStringLiteral("暂无明细")), 12, 400, style::kTextQuiet, view);
            empty->setObjectName(QStringLiteral("desktop-approval-business-section-empty"));
            column->addWidget(empty);
        }
        return view;
    }
    // One decision for the whole section, taken from its title: "合同附件" turns each of its items
    // into a tile, whatever the items hold.
    const bool attachments = section.title.contains(QStringLiteral("附件"));
    for (int i = 0; i < section.items.size(); ++i) {
        // Dividers go between items, so three items get two.
        if (i > 0) {
            column->addSpacing(10);
            column->addWidget(businessDivider());
            column->addSpacing(10);
        }
        column->addWidget(newBusinessEntryView(section.items[i], attachments, view));
    }
    return view;
}

// A document without sections gives a card with empty content.
QWidget *newBusinessSectionsCard(const ApprovalBusinessCard &card, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < card.sections.size(); ++i) {
        if (i > 0) {
            column->addSpacing(16);
            column->addWidget(businessDivider());
            column->addSpacing(14);
        }
        column->addWidget(newBusinessSectionView(card.sections[i], content));
    }
    // The card gets no title of its own because the sections carry theirs.
    auto *sectionCard = new ApprovalSectionCard(QString(), content, parent);
    sectionCard->setObjectName(QStringLiteral("desktop-approval-business-card"));
    return sectionCard;
}

}  // namespace kestrin::approval
