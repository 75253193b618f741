/*
 * Builds the two report tables and the statement detail dialog out of ordinary widgets. In the
 * statement table the columns share the width by stretch factors, and a click on a row passes that
 * row's JSON to the caller's callback; the dialog takes such a row and shows its closing balance
 * and tiles. The analysis table instead gives each column a fixed width, asks detailCellLook() how
 * each body text should appear, and sits in a sideways scroll area inside a card.
 */
#include "app/finance/reports/views/report_tables.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/reports/analysis_rules.h"
#include "app/finance/reports/report_style.h"
#include "app/finance/reports/statement_rules.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>

namespace kestrin::finance::reports {

namespace {

constexpr int kDialogInset = 80;  // 40 from each window edge
const QString kStatementCellPadding = QStringLiteral("padding:0 6px;");
const QString kDetailCellPadding = QStringLiteral("padding:0 10px;");

// The Ignored policy makes the layout disregard the text's own width, so columns follow the
// stretch factors given to addWidget() and line up between header and rows even with long texts.
QLabel *cellLabel(const QString &text, int flexWidth, const QString &css, Qt::Alignment alignment, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(css);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Q_UNUSED(flexWidth);
    return label;
}

class TappableRow : public QFrame
{
public:
    explicit TappableRow(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // The tap counts on release and within the row, so pressing and then dragging off the row
        // cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

QWidget *statementDetailTable(const Json &rows, std::function<void(const Json &)> onOpen, QWidget *parent)
{
    // The numbers are stretch factors that add up to 114: the name column gets 22/114 of the width
    // the cells share, about 19%. The order must match statementDetailCells(), since texts are
    // paired with columns by position.
    static const QList<QPair<QString, int>> columns{{QStringLiteral("科目编码"), 12}, {QStringLiteral("科目名称"), 22}, {QStringLiteral("期初余额"), 14},
                                                   {QStringLiteral("本期增加"), 14}, {QStringLiteral("本期减少"), 14}, {QStringLiteral("期末余额"), 14},
                                                   {QStringLiteral("账龄/说明"), 16}, {QStringLiteral("操作"), 8}};
    auto *table = new QFrame(parent);
    table->setObjectName(QStringLiteral("desktop-statement-detail-table"));
    table->setStyleSheet(style::panelCss(table->objectName(), style::kWhite, style::kTableBorder, 8));
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *header = new QFrame(table);
    header->setStyleSheet(style::fillCss(style::kTableHeaderSurface));
    header->setMinimumHeight(42);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 8, 8);
    for (const auto &[title, flex] : columns)
        headerRow->addWidget(cellLabel(title, flex, style::textCss(11, 600, style::kSlate) + kStatementCellPadding, Qt::AlignLeft, header), flex);
    column->addWidget(header);
    int index = 0;
    for (const Json &row : listOfMaps(rows)) {
        // Both captures are copies, so a row can still be opened after this function has returned
        // and the caller's JSON is gone.
        auto *line = new TappableRow([onOpen, row] { if (onOpen) onOpen(row); }, table);
        line->setObjectName(QStringLiteral("desktop-statement-detail-row"));
        // The selector by object name keeps the fill on the row itself and off its labels. Rows 0,
        // 2 and 4 are white, 1, 3 and 5 striped.
        line->setStyleSheet(QStringLiteral("#%1{%2}").arg(line->objectName(), style::fillCss(index % 2 ? style::kRowStripe : style::kWhite)));
        line->setMinimumHeight(42);
        auto *cells = new QHBoxLayout(line);
        cells->setContentsMargins(8, 8, 8, 8);
        const QStringList texts = statementDetailCells(row);
        // texts must hold at least eight entries, one per column, because it is indexed without a
        // fallback.
        for (int c = 0; c < columns.size(); ++c) {
            // Columns 2 to 5 hold the four amounts and align right; the name (1) and the closing
            // balance (5) are heavier. Column 7 looks like a link, but the click is handled by the
            // whole row.
            const bool right = c >= 2 && c <= 5;
            const bool emphasis = c == 1 || c == 5;
            const bool link = c == 7;
            const QString css = style::textCss(12, emphasis || link ? 600 : 400, link ? style::kLink : style::kInk) + kStatementCellPadding;
            cells->addWidget(cellLabel(texts[c], columns[c].second, css, right ? Qt::AlignRight : Qt::AlignLeft, line), columns[c].second);
        }
        line->setAccessibleName(texts.join(QLatin1Char(' ')));
        column->addWidget(line);
        ++index;
    }
    return table;
}

// The row and type are taken by value because a coroutine's reference parameters could dangle once
// it suspends. context is read before the suspension and not after it.
QCoro::Task<> showStatementDetailDialog(QWidget *context, Json row, QString detailType)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ui::BarrierDialog(window, 12, style::kWhite, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-statement-detail-dialog"));
    // The dialog deletes itself on closing, so nothing here may touch it after the final co_await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A 1000 by 600 window gives 720 by 520: the width meets its cap, the height is the window's
    // less 80. Without a window no size is set here.
    if (window)
        dialog->resize(std::min(window->width() - kDialogInset, 720), std::min(window->height() - kDialogInset, 560));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QFrame(dialog);
    header->setObjectName(QStringLiteral("statement-dialog-header"));
    header->setStyleSheet(style::bottomRuleCss(header->objectName(), style::kTableBorder));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 12, 14);
    auto *titles = new QVBoxLayout;
    QLabel *title = ui::plainTextLabel(trimmedOr(backend::jsonAt(row, "subjectName"), QStringLiteral("财务明细")), header);
    title->setStyleSheet(style::textCss(16, 700, style::kInk));
    titles->addWidget(title);
    QLabel *subtitle = ui::plainTextLabel(statementDetailCategory(detailType) + QStringLiteral(" · 查看账面余额与本期发生额"), header);
    subtitle->setStyleSheet(style::textCss(12, style::kGrey));
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("desktop-statement-detail-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, style::kGrey, 20));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 20, 20, 20);
    bodyColumn->setSpacing(14);
    auto *highlight = new QFrame(body);
    highlight->setObjectName(QStringLiteral("statement-dialog-highlight"));
    highlight->setStyleSheet(style::panelCss(highlight->objectName(), style::kHighlightSurface, style::kTableBorder, 8));
    auto *highlightRow = new QHBoxLayout(highlight);
    auto *closing = new QVBoxLayout;
    QLabel *caption = ui::plainTextLabel(QStringLiteral("期末余额"), highlight);
    caption->setStyleSheet(style::textCss(12, style::kGrey));
    closing->addWidget(caption);
    QLabel *closingValue = ui::plainTextLabel(formatAmountText(backend::jsonAt(row, "closingBalance")), highlight);
    closingValue->setObjectName(QStringLiteral("desktop-statement-detail-closing"));
    closingValue->setStyleSheet(style::textCss(22, 700, style::kInk));
    closing->addWidget(closingValue);
    highlightRow->addLayout(closing, 1);
    // One flag picks both wording and colour, so the two cannot disagree.
    const bool netIncrease = statementNetIncrease(row);
    QLabel *netPill = InvoiceStatusPill(netIncrease ? QStringLiteral("本期净增") : QStringLiteral("本期净减"), netIncrease ? style::kGreen : style::kRed, highlight);
    netPill->setObjectName(QStringLiteral("desktop-statement-detail-net-pill"));
    highlightRow->addWidget(netPill, 0, Qt::AlignVCenter);
    bodyColumn->addWidget(highlight);
    QList<QWidget *> tiles;
    for (const CaptionedValue &tile : statementDetailTiles(row, detailType)) {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("statement-dialog-tile"));
        frame->setStyleSheet(style::panelCss(frame->objectName(), style::kWhite, style::kTableBorder, 8));
        frame->setAccessibleName(tile.caption + QLatin1Char(' ') + tile.value);
        auto *tileColumn = new QVBoxLayout(frame);
        tileColumn->setContentsMargins(12, 12, 12, 12);
        QLabel *tileCaption = ui::plainTextLabel(tile.caption, frame);
        tileCaption->setStyleSheet(style::textCss(11, style::kLightGrey));
        tileColumn->addWidget(tileCaption);
        QLabel *tileValue = ui::plainTextLabel(tile.value, frame);
        tileValue->setStyleSheet(style::textCss(12, 600, style::kInk));
        tileColumn->addWidget(tileValue);
        tiles.append(frame);
    }
    bodyColumn->addWidget(financeCardGrid(tiles, 190, 3, QStringLiteral("desktop-statement-detail-grid"), body));
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // open() shows the dialog window-modal and returns at once, unlike exec(), so the waiting is
    // left to the co_await.
    dialog->open();
    co_await ui::dialogEnd(dialog);
}

// Decides in order: a risk word becomes a pill and ends there; other texts get their alignment
// from being a number, their weight from the column and their colour from a leading sign or else
// the column.
DetailCellLook detailCellLook(const QString &text, int column)
{
    DetailCellLook look;
    static const QStringList riskTexts{QStringLiteral("高风险"), QStringLiteral("中风险"), QStringLiteral("低风险"), QStringLiteral("关注")};
    // The whole text must match, so a longer sentence that mentions a risk level stays an ordinary
    // cell.
    if (riskTexts.contains(text)) {
        look.pill = true;
        look.colour = riskColor(text);
        return look;
    }
    QString bare = text;
    // Strips number dressing for the test alone; the cell still shows the original. "+1,234.50%"
    // is tested as "1234.50", while a minus stays for the parser.
    bare.remove(QLatin1Char(',')).remove(QLatin1Char('%')).remove(QLatin1Char('+'));
    bare.remove(QRegularExpression(QStringLiteral("\\s")));
    // A lone "%" strips to nothing and is no number. Texts containing nan or inf are kept out as
    // well, so they align left whatever the parser says of them.
    look.alignRight = !bare.isEmpty() && backend::parseDecimalLiteral(bare).has_value() && !bare.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
                      !bare.contains(QLatin1String("inf"), Qt::CaseInsensitive);
    look.weight = column < 2 ? 700 : 500;
    // The sign is read from the original text, as the plus is gone from bare. It outranks the
    // column: "+5%" in column 0 is green, still at weight 700.
    if (text.startsWith(QLatin1Char('+')))
        look.colour = style::kGreen;
    else if (text.startsWith(QLatin1Char('-')))
        look.colour = style::kRed;
    else
        look.colour = column < 2 ? style::kDark : style::kBody;
    return look;
}

QWidget *financeDetailTable(const QString &title, const QString &subtitle, const QStringList &headers, const QList<QStringList> &rows,
                            QWidget *parent)
{
    if (rows.isEmpty())
        return new FinanceCard(title, subtitle, financeNoteText(QStringLiteral("当前暂无明细数据。")), parent);
    const int cellWidth = style::kDetailTableCellWidth;
    auto *table = new QFrame;
    table->setObjectName(QStringLiteral("desktop-finance-detail-table"));
    table->setStyleSheet(style::panelCss(table->objectName(), style::kDetailTableSurface, style::kFaintBorder, 16));
    // Five headers at 104 give 522; the extra 2 are the left and right margins of the column
    // layout.
    table->setFixedWidth(int(headers.size()) * cellWidth + 2);
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    // Header and body rows share one builder, so their cells have equal widths. It captures by
    // reference and must not outlive this call; for the header, texts is ignored.
    const auto addRow = [&](const QStringList &texts, bool header, int index) {
        auto *line = new QFrame(table);
        line->setObjectName(header ? QStringLiteral("finance-detail-header") : QStringLiteral("finance-detail-row"));
        const QColor background = header ? style::kSoftSurface : index % 2 ? style::kDetailRowStripe : style::kWhite;
        const bool last = !header && index == rows.size() - 1;
        const QString rule = header || last ? QString() : QStringLiteral("border-bottom:1px solid %1;").arg(style::css(style::kDivider));
        line->setStyleSheet(QStringLiteral("#%1{%2%3}").arg(line->objectName(), style::fillCss(background), rule));
        auto *cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 12, 0, 12);
        cells->setSpacing(0);
        // The headers set the number of cells: with three headers, a row of two texts gets "-" in
        // the third cell, and a fourth text is left out.
        for (int c = 0; c < headers.size(); ++c) {
            const QString text = header ? headers[c] : texts.value(c, QStringLiteral("-"));
            const DetailCellLook look = header ? DetailCellLook{} : detailCellLook(text, c);
            if (look.pill) {
                // The pill sits inside a slot as wide as a cell, so the cells after it stay in
                // line.
                auto *slot = new QWidget(line);
                slot->setFixedWidth(cellWidth);
                auto *slotRow = new QHBoxLayout(slot);
                slotRow->setContentsMargins(10, 0, 10, 0);
                QLabel *pill = InvoiceStatusPill(text, look.colour, slot);
                pill->setObjectName(QStringLiteral("finance-detail-risk-pill"));
                slotRow->addWidget(pill, 0, Qt::AlignLeft | Qt::AlignVCenter);
                slotRow->addStretch(1);
                cells->addWidget(slot);
                continue;
            }
            QLabel *cell = ui::plainTextLabel(text, line);
            cell->setFixedWidth(cellWidth);
            if (header) {
                cell->setStyleSheet(style::textCss(11, 800, style::kLabel) + kDetailCellPadding);
            } else {
                cell->setStyleSheet(style::textCss(11, look.weight, look.colour) + kDetailCellPadding);
                cell->setAlignment((look.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
                cell->setProperty("alignRight", look.alignRight);
                cell->setProperty("colour", look.colour.name());
            }
            cells->addWidget(cell);
        }
        column->addWidget(line);
    };
    addRow({}, true, 0);
    for (int i = 0; i < rows.size(); ++i)
        addRow(rows[i], false, i);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-finance-detail-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Set after the rows are in, because the table's size comes from its layout. The area is not
    // resizable, so the table keeps its width and scrolls sideways.
    scroll->setWidget(table);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar off, the area must be tall enough for the whole table; the horizontal
    // bar takes its space from this height too.
    scroll->setFixedHeight(table->sizeHint().height() + 20);
    return new FinanceCard(title, subtitle, scroll, parent);
}

}  // namespace kestrin::finance::reports
