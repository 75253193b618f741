/*
 * Shows spend documents as a table whose body is one of three stacked pages: a skeleton, a message
 * with an optional reload button, or a list view. setContent picks the page from the rows, the
 * loading flag and the error, hands the rows to the model and fixes the body's height to suit. The
 * header is laid out apart from the body, by layoutHeader on each resize, with column positions
 * from spendColumns. Clicks come from the row delegate as a row and a hit area, and go out through
 * the callbacks in m_actions.
 */
#include "app/finance/spending/views/spend_document_table.h"

#include "app/finance/spending/views/spend_placeholder_bar.h"
#include "app/finance/spending/views/spend_table_model.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

constexpr int kMessageMinHeight = 260;

// Five rows of grey bars in cells weighted 3, 2, 1, 1 (the last like a chip).
QWidget *tableSkeleton()
{
    auto *skeleton = new QWidget;
    skeleton->setObjectName(QStringLiteral("desktop-spend-table-skeleton"));
    auto *column = new QVBoxLayout(skeleton);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    for (int row = 0; row < 5; ++row) {
        auto *line = new QWidget;
        // Uses the real row height, so five skeleton rows exactly fill the height setContent gives
        // this page.
        line->setFixedHeight(SpendRowDelegate::kRowHeight);
        auto *cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(24);
        cells->addWidget(spendPlaceholderBar(0, 14), 3);
        cells->addWidget(spendPlaceholderBar(0, 14), 2);
        cells->addWidget(spendPlaceholderBar(0, 14), 1);
        cells->addWidget(spendPlaceholderBar(0, 24), 1);
        column->addWidget(line);
    }
    column->addStretch(1);
    return skeleton;
}

}  // namespace

SpendDocumentTable::SpendDocumentTable(SpendTableActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_model(new SpendTableModel(this))
{
    setObjectName(QStringLiteral("desktop-spend-table"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("desktop-spend-table-header"));
    // Lets the style sheet paint the background across the whole widget.
    m_header->setAttribute(Qt::WA_StyledBackground, true);
    m_header->setStyleSheet(QStringLiteral("#desktop-spend-table-header{background:#F8FAFC;}"));
    m_header->setFixedHeight(40);
    column->addWidget(m_header);

    m_bodyStack = new QStackedWidget(this);
    m_skeleton = tableSkeleton();
    m_bodyStack->addWidget(m_skeleton);

    m_message = new QWidget;
    m_message->setObjectName(QStringLiteral("desktop-spend-table-message"));
    m_message->setMinimumHeight(kMessageMinHeight);
    auto *messageColumn = new QVBoxLayout(m_message);
    messageColumn->addStretch(1);
    auto *icon = new QLabel(m_message);
    icon->setObjectName(QStringLiteral("desktop-spend-table-message-icon"));
    messageColumn->addWidget(icon, 0, Qt::AlignHCenter);
    m_messageText = new QLabel(m_message);
    m_messageText->setObjectName(QStringLiteral("desktop-spend-table-message-text"));
    m_messageText->setAlignment(Qt::AlignCenter);
    m_messageText->setStyleSheet(QStringLiteral("color:#667085;"));
    messageColumn->addWidget(m_messageText);
    m_reload = new QPushButton(QStringLiteral("重新加载"), m_message);
    m_reload->setObjectName(QStringLiteral("desktop-spend-table-reload"));
    ui::setButtonKind(m_reload, ui::ButtonKind::outlined);
    // The callback is checked at click time, so a table made without a reload action ignores the
    // click.
    connect(m_reload, &QPushButton::clicked, this, [this] {
        if (m_actions.reload)
            m_actions.reload();
    });
    messageColumn->addWidget(m_reload, 0, Qt::AlignHCenter);
    messageColumn->addStretch(1);
    m_bodyStack->addWidget(m_message);

    m_rows = new QListView;
    m_rows->setObjectName(QStringLiteral("desktop-spend-table-rows"));
    m_rows->setModel(m_model);
    auto *delegate = new SpendRowDelegate(m_rows);
    m_rows->setItemDelegate(delegate);
    m_rows->setFrameShape(QFrame::NoFrame);
    // The view may measure one row and reuse its size. The body height also counts on this, as it
    // multiplies the row count by kRowHeight.
    m_rows->setUniformItemSizes(true);
    // Sends mouse moves to the view even while no button is pressed.
    m_rows->setMouseTracking(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    // The body is made tall enough for all its rows, so the list has nothing to scroll vertically
    // on its own.
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bodyStack->addWidget(m_rows);
    connect(delegate, &SpendRowDelegate::hit, this, [this](int row, SpendRowHit where) {
        // Drops a hit whose row is no longer in the model.
        if (row < 0 || row >= m_model->documents().size())
            return;
        // Copied, so an action may call setContent and replace the model's documents while it
        // still uses its argument.
        const SpendDocument document = m_model->documents().at(row);
        // A reopen hit without a reopen action does nothing; it does not fall through to view.
        // Hits elsewhere in the row count as view.
        if (where == SpendRowHit::reopen) {
            if (m_actions.reopen)
                m_actions.reopen(document);
        } else if (m_actions.view) {
            m_actions.view(document);
        }
    });
    column->addWidget(m_bodyStack);

    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("desktop-spend-table-footer"));
    m_footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_footer->setContentsMargins(16, 10, 16, 10);
    m_footer->setStyleSheet(QStringLiteral("color:#667085;"));
    column->addWidget(m_footer);

    // Seven is the wide layout's column count: four leading columns, the node, then submit and
    // actions. The labels are made once and later only shown, hidden and moved.
    for (int index = 0; index < 7; ++index) {
        auto *label = new QLabel(m_header);
        label->setStyleSheet(QStringLiteral("color:#475467;font-weight:600;"));
        m_headerLabels.append(label);
    }
    // Comes last because setContent uses the stack's pages, the message widgets and the footer.
    // The table starts as an empty list, not as loading.
    setContent({}, true, false, std::nullopt);
}

void SpendDocumentTable::setContent(const QList<SpendDocument> &rows, bool noDocumentsAtAll, bool loading,
                                    const std::optional<QString> &error)
{
    // Rows outrank both loading and error: with three rows and loading set, the rows stay up
    // during a refresh, and a failed refresh does not hide them either. With no rows, loading
    // outranks an error, so a retry shows the skeleton.
    if (loading && rows.isEmpty())
        m_body = Body::skeleton;
    else if (error && rows.isEmpty())
        m_body = Body::error;
    else if (!rows.isEmpty())
        m_body = Body::rows;
    else
        m_body = Body::empty;
    // Done in every state, so an empty list also clears the documents of an earlier call.
    m_model->setDocuments(rows);
    switch (m_body) {
    case Body::skeleton:
        m_bodyStack->setCurrentWidget(m_skeleton);
        m_bodyStack->setFixedHeight(5 * SpendRowDelegate::kRowHeight);
        break;
    case Body::error:
    case Body::empty: {
        const bool failed = m_body == Body::error;
        // error is read only in the failed state, which is chosen only when it holds a value. The
        // other two texts tell a space without documents from a filter that matches none.
        ui::setPlainText(m_messageText, failed ? *error
                                      : noDocumentsAtAll
                                          ? QStringLiteral("当前企业空间暂无支出单据\n可使用上方入口新建借支、报销或付款申请")
                                          : QStringLiteral("当前筛选条件下暂无支出单据"));
        // Looked up by object name and used without a null check, so the name must match the one
        // set in the constructor.
        m_message->findChild<QLabel *>(QStringLiteral("desktop-spend-table-message-icon"))
            ->setPixmap(ui::materialPixmap(failed ? QStringLiteral("cloud_off") : QStringLiteral("inbox"),
                                           ui::IconStyle::outlined, QColor("#98A2B3"), 40));
        m_reload->setVisible(failed);
        m_bodyStack->setCurrentWidget(m_message);
        // Measured after the text and the button's visibility are set, as both change the size
        // hint. A hint of 200 still gives 260, and a long error text can make the page taller.
        m_bodyStack->setFixedHeight(qMax(kMessageMinHeight, m_message->sizeHint().height()));
        break;
    }
    case Body::rows:
        m_bodyStack->setCurrentWidget(m_rows);
        // Twelve rows give twelve times kRowHeight, so the table grows with its content instead of
        // scrolling.
        m_bodyStack->setFixedHeight(int(rows.size()) * SpendRowDelegate::kRowHeight);
        break;
    }
    // Counts 0 on the other pages, including while the first load is still running.
    m_footer->setText(QStringLiteral("共 ") + QString::number(m_body == Body::rows ? rows.size() : 0) +
                      QStringLiteral(" 条"));
}

QStringList SpendDocumentTable::headerLabels() const
{
    QStringList shown;
    // isHidden reports only an explicit hide, so the result is right even before the window is
    // shown; isVisible would be false for every label then.
    for (QLabel *label : m_headerLabels)
        if (!label->isHidden())
            shown << label->text();
    return shown;
}

void SpendDocumentTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
}

// Places the labels by hand at the column positions. labels, spans and aligns are read by the same
// index, so they must keep one order and spans and aligns must be at least as long as labels.
void SpendDocumentTable::layoutHeader()
{
    const QStringList labels = spendTableHeaderLabels(width());
    const SpendColumns columns = spendColumns(width());
    QList<QPair<int, int>> spans{{columns.document, columns.documentWidth},
                                 {columns.applicant, columns.applicantWidth},
                                 {columns.amount, 112},
                                 {columns.status, 112}};
    QList<Qt::Alignment> aligns{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // The node column goes in between status and submit, giving seven entries; a narrow table has
    // six, which moves submit and actions down one index.
    if (columns.wide) {
        spans.append({columns.node, columns.nodeWidth});
        aligns.append(Qt::AlignLeft);
    }
    spans.append({columns.submit, 138});
    aligns.append(Qt::AlignLeft);
    spans.append({columns.actions, 96});
    aligns.append(Qt::AlignHCenter);
    for (int index = 0; index < m_headerLabels.size(); ++index) {
        QLabel *label = m_headerLabels.at(index);
        // Labels past the last column are hidden: with six labels returned, the one at index 6
        // disappears.
        label->setVisible(index < labels.size());
        if (index >= labels.size())
            continue;
        label->setText(labels.at(index));
        label->setAlignment(aligns.at(index) | Qt::AlignVCenter);
        // Each label ends 8 pixels before its column does, so the 112 wide status column gets a
        // label of 104 and neighbouring titles do not touch.
        label->setGeometry(spans.at(index).first, 0, spans.at(index).second - 8, m_header->height());
    }
}

}  // namespace kestrin::finance
