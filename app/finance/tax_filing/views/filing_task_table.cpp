/*
 * Draws a table of filing tasks and the card around it from one TaskTableInputs value holding the
 * tasks, the id sets and the callbacks. Free functions build the header, the group headings and
 * the rows, while FilingTaskTable keeps the latest inputs and the widgets now shown. Its update()
 * compares what is shown with the new inputs: a changed structure leads to rebuild(), otherwise
 * the header and the rows whose look differs are swapped in place. Clicks travel the other way,
 * through wrappers that find the callback, and for a row also the task, in the latest inputs.
 */
#include "app/finance/tax_filing/views/filing_task_table.h"

#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/backend/change_ledger.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/finance/tax_filing/views/focus_keeping.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

// The outer loop runs over the kinds, which fixes the group order; inside a group the tasks keep
// the order they came in. Payroll P1, enterprise E1, payroll P2 give 企业税 with E1, then 个人所得税 with
// P1 and P2. A task of a kind not listed here would get no row.
QList<TaskGroup> groupTasksByKind(const QList<FilingTask> &tasks)
{
    const std::pair<FilingTaskKind, const char *> kinds[] = {{FilingTaskKind::enterpriseTax, "企业税"},
                                                             {FilingTaskKind::payrollTax, "个人所得税"},
                                                             {FilingTaskKind::socialSecurity, "社会保险费"},
                                                             {FilingTaskKind::financialReport, "财务报表"}};
    QList<TaskGroup> groups;
    for (const auto &[kind, label] : kinds) {
        TaskGroup group{kind, QString::fromUtf8(label), {}};
        for (const FilingTask &task : tasks) {
            if (filingTaskKindOf(task) == kind)
                group.tasks.append(task);
        }
        if (!group.tasks.isEmpty())
            groups.append(group);
    }
    return groups;
}

// Counts only selectable tasks, so a selected id whose task is gone or no longer selectable has no
// effect. With three selectable tasks, two selected ones give partial and three give checked.
SelectAllState selectAllState(const QList<FilingTask> &tasks, const QSet<QString> &selectedTaskIds, const QSet<QString> &sentTaskIds)
{
    int selectable = 0;
    int selected = 0;
    for (const FilingTask &task : tasks) {
        if (!isSelectableTask(task, sentTaskIds))
            continue;
        ++selectable;
        if (selectedTaskIds.contains(task.id))
            ++selected;
    }
    // Without the test for selectable > 0 an empty list would compare 0 with 0 and show as
    // checked.
    if (selectable > 0 && selected == selectable)
        return SelectAllState::checked;
    return selected > 0 ? SelectAllState::partial : SelectAllState::unchecked;
}

namespace {

// Shows the selection summary; a click asks for the change instead of cycling its own state.
class SelectAllBox : public QCheckBox
{
public:
    explicit SelectAllBox(QWidget *parent)
        : QCheckBox(parent)
    {
        setTristate(true);
    }

protected:
    // Qt calls this during a click, before it emits clicked(). The empty body leaves the drawn
    // state alone, while the signal still reaches the handler in tableHeader().
    void nextCheckState() override {}
};

QColor accentOf(FilingTaskKind kind)
{
    switch (kind) {
    case FilingTaskKind::enterpriseTax:
        return style::kEnterpriseAccent;
    case FilingTaskKind::payrollTax:
        return style::kPayrollAccent;
    case FilingTaskKind::socialSecurity:
        return style::kSocialAccent;
    case FilingTaskKind::financialReport:
        return style::kReportAccent;
    }
    return style::kEnterpriseAccent;
}

// The fixed-width cells after the task column, in order.
constexpr int kFixedColumns[] = {style::kFigureColumnWidth, style::kDeadlineColumnWidth, style::kDataColumnWidth,
                                 style::kStatusColumnWidth, style::kActionColumnWidth};

// Shared by the header, the group headings and the task rows: equal margins and spacing are what
// line their cells up.
QHBoxLayout *tableRowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    return layout;
}

// The wrapper holds the column width and the content keeps its own size inside it. Adding the
// content to the layout also makes the wrapper its parent, whatever parent it was created with.
QWidget *fixedCell(QWidget *content, int width, QWidget *parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *cell = new QWidget(parent);
    cell->setFixedWidth(width);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, alignment);
    return cell;
}

QWidget *tableHeader(const TaskTableInputs &inputs, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktop-tax-filing-table-header"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#desktop-tax-filing-table-header { background: %1; }").arg(style::kHeaderTint.name()));
    QHBoxLayout *layout = tableRowLayout(row);
    auto *box = new SelectAllBox(row);
    box->setObjectName(QStringLiteral("desktop-tax-filing-select-all"));
    const SelectAllState state = selectAllState(inputs.tasks, inputs.selectedTaskIds, inputs.sentTaskIds);
    box->setCheckState(state == SelectAllState::checked ? Qt::Checked : state == SelectAllState::partial ? Qt::PartiallyChecked : Qt::Unchecked);
    // headerLook() repeats this test and the state above. Both places must agree, or update()
    // would miss a change of the box.
    box->setEnabled(std::any_of(inputs.tasks.cbegin(), inputs.tasks.cend(),
                                [&sent = inputs.sentTaskIds](const FilingTask &task) { return isSelectableTask(task, sent); }));
    // A click selects everything only from the unchecked state; with 2 of 5 tasks selected the
    // state is partial, so it calls selectAll(false). The state is captured when the header is
    // built, which is why a changed state needs a new header. selectAll must hold a function here,
    // as the wrapper from makeHeader() does.
    QObject::connect(box, &QCheckBox::clicked, box, [selectAll = inputs.selectAll, state] { selectAll(state == SelectAllState::unchecked); });
    // tableRowLayout() leaves a gap of 8 after the cell, so cell and gap together fill the check
    // column. taskRow() uses the same sum.
    layout->addWidget(fixedCell(box, style::kCheckColumnWidth - 8, row));
    layout->addWidget(filingLabel(QStringLiteral("申报事项"), style::kSecondaryText, 12, true, row), 1);
    const char *titles[] = {"关键数据", "截止日期", "数据状态", "申报状态", "操作"};
    // Titles and kFixedColumns are read by the same index and must keep the same length and order.
    // The last title is right-aligned because the rows push their buttons to the right.
    for (int i = 0; i < 5; ++i) {
        QLabel *title = filingLabel(QString::fromUtf8(titles[i]), style::kSecondaryText, 12, true, row);
        layout->addWidget(fixedCell(title, kFixedColumns[i], row, i == 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter));
    }
    return row;
}

QWidget *groupHeader(const TaskGroup &group, QWidget *parent)
{
    const QColor accent = accentOf(group.kind);
    QColor tint = accent;
    tint.setAlphaF(0.06f);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktop-tax-filing-group-header"));
    row->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha set above; the plain name() would drop it and paint the full accent
    // colour.
    row->setStyleSheet(QStringLiteral("#desktop-tax-filing-group-header { background: %1; }").arg(tint.name(QColor::HexArgb)));
    QHBoxLayout *layout = tableRowLayout(row);
    auto *bar = new QWidget(row);
    bar->setFixedSize(4, 16);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(accent.name()));
    layout->addWidget(bar);
    QLabel *label = filingLabel(group.label, style::kDarkText, 13, true, row);
    label->setObjectName(QStringLiteral("desktop-tax-filing-group-label"));
    layout->addWidget(label);
    // Any status other than success counts as pending, an empty one included. structureOf() has to
    // count the same way for a changed number to be redrawn.
    const auto pending = std::count_if(group.tasks.cbegin(), group.tasks.cend(),
                                       [](const FilingTask &task) { return task.declareStatus != QLatin1String("success"); });
    layout->addWidget(filingLabel(QStringLiteral("%1 项 · 待处理 %2").arg(group.tasks.size()).arg(pending), style::kSecondaryText, 12, false, row));
    layout->addStretch(1);
    return row;
}

QPushButton *compactButton(const QString &label, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setProperty("kind", QStringLiteral("text"));
    return button;
}

// Builds one row from a snapshot; the handlers pass their copy of the task to the callbacks
// without checking that these are set. Whatever this reads from inputs to draw must also be part
// of RowLook, or update() would leave an outdated row on screen.
QWidget *taskRow(const FilingTask &task, const TaskTableInputs &inputs, QWidget *parent)
{
    const bool selected = inputs.selectedTaskIds.contains(task.id);
    const bool paying = inputs.payingTaskIds.contains(task.id);
    const bool sent = inputs.sentTaskIds.contains(task.id);
    const bool unknown = sent && inputs.unknownTaskIds.contains(task.id);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktop-tax-filing-row-") + task.id);
    if (selected) {
        row->setAttribute(Qt::WA_StyledBackground);
        // The # selector limits the tint to the row, as a bare rule would also apply to its child
        // widgets. The two-argument arg() fills both places in one pass, so a percent sign in the
        // task id is not taken for a placeholder.
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(row->objectName(), style::kSelectedRowTint.name()));
    }
    QHBoxLayout *layout = tableRowLayout(row);

    auto *box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("desktop-tax-filing-select-") + task.id);
    box->setChecked(selected);
    box->setEnabled(isSelectableTask(task, inputs.sentTaskIds));
    QObject::connect(box, &QCheckBox::clicked, box, [select = inputs.select, task](bool checked) { select(task, checked); });
    layout->addWidget(fixedCell(box, style::kCheckColumnWidth - 8, row));

    auto *taskCell = new QWidget(row);
    taskCell->setMinimumWidth(0);
    // Ignored, with the zero minimum, keeps a long text from widening the row. The cell takes what
    // the fixed columns leave, just like the stretched title in the header.
    taskCell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *taskColumn = new QVBoxLayout(taskCell);
    taskColumn->setContentsMargins(0, 0, 0, 0);
    taskColumn->setSpacing(2);
    taskColumn->addWidget(filingElidedLabel(task.taxType, style::kDarkText, 14, true, taskCell));
    QLabel *description = task.accessReady
                              ? filingElidedLabel(taskDescription(task), style::kSecondaryText, 12, false, taskCell)
                              : filingElidedLabel(task.accessMessage.isEmpty() ? QStringLiteral("当前业务账号不可用") : task.accessMessage,
                                                  style::kAttention, 12, false, taskCell);
    description->setObjectName(QStringLiteral("desktop-tax-filing-description-") + task.id);
    taskColumn->addWidget(description);
    layout->addWidget(taskCell, 1);

    const bool report = isFinancialReportTask(task);
    auto *figure = new QWidget(row);
    auto *figureColumn = new QVBoxLayout(figure);
    figureColumn->setContentsMargins(0, 0, 0, 0);
    figureColumn->setSpacing(2);
    // Reports are sorted out before amountSource is looked at, so a report with source UNKNOWN
    // reads 不涉及税额 and not 金额待确认.
    const QString amount = report ? QStringLiteral("不涉及税额")
                           : task.amountSource == QLatin1String("UNKNOWN") ? QStringLiteral("金额待确认")
                                                                            : formatTaxAmount(task.payableAmount) + QStringLiteral(" 元");
    QLabel *amountLabel = filingElidedLabel(amount, style::kDarkText, 13, true, figure);
    amountLabel->setObjectName(QStringLiteral("desktop-tax-filing-figure-") + task.id);
    figureColumn->addWidget(amountLabel);
    figureColumn->addWidget(filingElidedLabel(report ? QStringLiteral("财务报表报送") : amountSourceLabel(task), style::kSecondaryText, 12, false, figure));
    figure->setFixedWidth(style::kFigureColumnWidth);
    layout->addWidget(figure);

    layout->addWidget(fixedCell(filingLabel(shortDeadline(task.deadline), style::kDarkText, 13, false, row), style::kDeadlineColumnWidth, row));
    const StatusBadge badge = dataStatusBadge(task);
    QLabel *dataChip = filingStatusChip(badge.text, badge.background, badge.foreground, row);
    dataChip->setObjectName(QStringLiteral("desktop-tax-filing-data-") + task.id);
    layout->addWidget(fixedCell(dataChip, style::kDataColumnWidth, row));
    QLabel *statusChip = toneChip(filingStatusLabel(task), row);
    statusChip->setObjectName(QStringLiteral("desktop-tax-filing-status-") + task.id);
    layout->addWidget(fixedCell(statusChip, style::kStatusColumnWidth, row));

    auto *actions = new QWidget(row);
    actions->setFixedWidth(style::kActionColumnWidth);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    actionRow->addStretch(1);
    bool any = false;
    if (hasPayAction(task)) {
        // The first match wins: an id in all three sets reads 提交中, is disabled and gets no
        // tooltip. An unknown outcome goes before the plain sent label.
        const QString label = paying    ? QStringLiteral("提交中")
                              : unknown ? QStringLiteral("结果未知")
                              : sent    ? QStringLiteral("已发起")
                                        : QStringLiteral("缴款");
        QPushButton *pay = compactButton(label, QStringLiteral("desktop-tax-filing-pay-") + task.id, actions);
        pay->setEnabled(!paying && !sent);
        if (unknown && !paying)
            pay->setToolTip(kestrin::backend::kChangeOutcomeUnknownText
                            + QStringLiteral("：缴款或申报未收到答复，点击“刷新”显示新状态后才能再次操作"));
        else if (sent && !paying)
            pay->setToolTip(QStringLiteral("已发起缴款或申报，点击“刷新”显示新状态后才能再次操作"));
        QObject::connect(pay, &QPushButton::clicked, pay, [run = inputs.pay, task] { run(task); });
        actionRow->addWidget(pay);
        any = true;
    }
    if (hasOpenAction(task)) {
        QPushButton *open = compactButton(openActionLabel(task), QStringLiteral("desktop-tax-filing-open-") + task.id, actions);
        QObject::connect(open, &QPushButton::clicked, open, [run = inputs.open, task] { run(task); });
        actionRow->addWidget(open);
        any = true;
    }
    if (!any)
        actionRow->addWidget(filingLabel(QStringLiteral("-"), style::kSecondaryText, 13, false, actions));
    layout->addWidget(actions);
    return row;
}

}  // namespace

FilingTaskTable::FilingTaskTable(TaskTableInputs inputs, QWidget *parent)
    : QScrollArea(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("desktop-tax-filing-table"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Must come before a layout asks for a size, since sizeHint() reads widget() without a null
    // check.
    rebuild();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Collects what taskRow() draws from, the complete task included. A changed field of the task or a
// flipped flag makes it differ from the stored look, and update() then makes a new row.
FilingTaskTable::RowLook FilingTaskTable::lookOf(const FilingTask &task) const
{
    return RowLook{task, m_inputs.selectedTaskIds.contains(task.id), m_inputs.payingTaskIds.contains(task.id),
                   m_inputs.sentTaskIds.contains(task.id), m_inputs.unknownTaskIds.contains(task.id)};
}

// Flattens the groups into a list that can be compared in one step. The group 企业税 with tasks A and
// B, one of them done, gives 企业税/1, A, B. Added, removed or reordered tasks within the groups
// change the list.
QStringList FilingTaskTable::structureOf() const
{
    QStringList structure;
    for (const TaskGroup &group : groupTasksByKind(m_inputs.tasks)) {
        const auto pending = std::count_if(group.tasks.cbegin(), group.tasks.cend(),
                                           [](const FilingTask &task) { return task.declareStatus != QLatin1String("success"); });
        // The pending count belongs in here because group headings are not replaced singly: when a
        // task reaches success, 企业税/2 becomes 企业税/1 and the table is rebuilt.
        structure.append(group.label + u'/' + QString::number(pending));
        for (const FilingTask &task : group.tasks)
            structure.append(task.id);
    }
    return structure;
}

// Holds the two things that decide how the header box looks. The state becomes a number from 0 to
// 2, so the initial -1 in m_headerLook matches none of them.
std::pair<int, bool> FilingTaskTable::headerLook() const
{
    const SelectAllState state = selectAllState(m_inputs.tasks, m_inputs.selectedTaskIds, m_inputs.sentTaskIds);
    const bool enabled = std::any_of(m_inputs.tasks.cbegin(), m_inputs.tasks.cend(),
                                     [&sent = m_inputs.sentTaskIds](const FilingTask &task) { return isSelectableTask(task, sent); });
    return {int(state), enabled};
}

// Returns a copy, so the task passed to a callback stays valid even when that callback leads to
// update() and m_inputs is replaced.
std::optional<FilingTask> FilingTaskTable::currentTask(const QString &id) const
{
    for (const FilingTask &task : m_inputs.tasks)
        if (task.id == id)
            return task;
    return std::nullopt;
}

QWidget *FilingTaskTable::makeHeader()
{
    // The QPointer turns null when the table is destroyed, and the wrapper then does nothing.
    // Reading m_inputs at click time lets update() change the callback without a new header.
    const QPointer<FilingTaskTable> table(this);
    TaskTableInputs routed = m_inputs;
    routed.selectAll = [table](bool checked) {
        if (table && table->m_inputs.selectAll)
            table->m_inputs.selectAll(checked);
    };
    m_headerLook = headerLook();
    return tableHeader(routed, m_content);
}

QWidget *FilingTaskTable::makeRow(const FilingTask &task)
{
    // The row's controls act on the task as the latest inputs hold it: a row kept across updates
    // never acts on what it showed before.
    const QPointer<FilingTaskTable> table(this);
    TaskTableInputs routed = m_inputs;
    routed.select = [table](const FilingTask &shown, bool checked) {
        if (table)
            if (const std::optional<FilingTask> now = table->currentTask(shown.id); now && table->m_inputs.select)
                table->m_inputs.select(*now, checked);
    };
    routed.open = [table](const FilingTask &shown) {
        if (table)
            if (const std::optional<FilingTask> now = table->currentTask(shown.id); now && table->m_inputs.open)
                table->m_inputs.open(*now);
    };
    routed.pay = [table](const FilingTask &shown) {
        if (table)
            if (const std::optional<FilingTask> now = table->currentTask(shown.id); now && table->m_inputs.pay)
                table->m_inputs.pay(*now);
    };
    QWidget *row = taskRow(task, routed, m_content);
    // Overwrites the entry of an earlier row with this id, so m_rows points at the new widget. Ids
    // have to be unique, because a second row with the same id would take over the entry.
    m_rows.insert(task.id, ShownRow{row, lookOf(task)});
    return row;
}

void FilingTaskTable::rebuild()
{
    // The key is read while the old controls still exist; restoreFocusWithin() gets it once the
    // new ones are in place.
    const QString focused = focusedKeyWithin(this);
    m_rows.clear();
    m_header = nullptr;
    auto *content = new QWidget(this);
    // Set this early because makeHeader() and makeRow() create their widgets as children of
    // m_content.
    m_content = content;
    content->setObjectName(QStringLiteral("desktop-tax-filing-table-column"));
    content->setMinimumWidth(style::kTaskTableMinimumWidth);
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#desktop-tax-filing-table-column { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_inputs.tasks.isEmpty()) {
        QLabel *empty = filingLabel(QStringLiteral("当前所属期暂无申报事项"), style::kSecondaryText, 13, false, content);
        empty->setObjectName(QStringLiteral("desktop-tax-filing-table-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(120);
        column->addWidget(empty);
    } else {
        m_header = makeHeader();
        column->addWidget(m_header);
        for (const TaskGroup &group : groupTasksByKind(m_inputs.tasks)) {
            column->addWidget(groupHeader(group, content));
            for (const FilingTask &task : group.tasks) {
                column->addWidget(makeRow(task));
                column->addWidget(horizontalDivider(content));
            }
        }
    }
    m_structure = structureOf();
    // Read before the content is taken out, since the range of the scroll bar depends on it. On
    // the call from the constructor there is no content yet.
    const int offset = widget() ? horizontalScrollBar()->value() : 0;
    if (holdsFocus(widget()))
        setFocus(Qt::OtherFocusReason);  // held here while the column changes (see replaceShownPart)
    // setWidget() would delete the current content at once. Taking it out and using deleteLater()
    // lets an old control finish its click handler when that handler caused the rebuild.
    if (QWidget *old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(content);
    horizontalScrollBar()->setValue(offset);
    restoreFocusWithin(this, focused);
}

// The inputs are stored first because the comparisons, the new rows and the click wrappers all
// read m_inputs. When only callbacks differ nothing is redrawn, yet the next click uses the new
// ones.
void FilingTaskTable::update(TaskTableInputs inputs)
{
    m_inputs = std::move(inputs);
    if (structureOf() != m_structure || !m_content) {
        rebuild();
        return;
    }
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    const auto replace = [&](QWidget *old, QWidget *made) {
        // replaceWidget() returns the old layout item, which the caller owns. Deleting the item
        // leaves the widget alive, and replaceShownPart() then gets it together with its
        // successor.
        delete column->replaceWidget(old, made);
        replaceShownPart(old, made);
    };
    if (m_header && headerLook() != m_headerLook) {
        QWidget *old = m_header;
        m_header = makeHeader();
        replace(old, m_header);
    }
    for (const FilingTask &task : std::as_const(m_inputs.tasks)) {
        // A copy, because makeRow() below overwrites the entry. A task that fell into no group has
        // no entry; value() then gives a null row, which is skipped.
        const ShownRow shown = m_rows.value(task.id);
        if (!shown.row || shown.look == lookOf(task))
            continue;
        replace(shown.row, makeRow(task));
    }
}

bool FilingTaskTable::scrollsHorizontally() const
{
    return horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

// Includes the bar while it is shown, as it would otherwise cover part of the content. Content 400
// high with a bar of 14 asks for 414.
QSize FilingTaskTable::sizeHint() const
{
    const int bar = scrollsHorizontally() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {style::kTaskTableMinimumWidth, widget()->sizeHint().height() + bar};
}

// The zero width lets a layout squeeze the table below its content width, the case in which
// updateScrolling() shows the bar. The height may not shrink.
QSize FilingTaskTable::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

int FilingTaskTable::scrollOffset() const
{
    return horizontalScrollBar()->value();
}

// Before the first layout the bar may still have the range 0 to 0, and setValue(150) would leave
// it at 0. The offset is therefore also kept for resizeEvent().
void FilingTaskTable::restoreScrollOffset(int offset)
{
    m_pendingOffset = offset;
    horizontalScrollBar()->setValue(offset);
}

void FilingTaskTable::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateScrolling();
    // Waits until there is a range to scroll in, then applies the offset once and clears it, so
    // later resizes leave the position alone. Zero stands for nothing pending.
    if (m_pendingOffset > 0 && horizontalScrollBar()->maximum() > 0) {
        horizontalScrollBar()->setValue(m_pendingOffset);
        m_pendingOffset = 0;
    }
}

// Looks at the width of the whole table and not of the viewport. A width equal to the minimum
// needs no bar.
void FilingTaskTable::updateScrolling()
{
    const Qt::ScrollBarPolicy policy = width() < style::kTaskTableMinimumWidth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (policy == horizontalScrollBarPolicy())
        return;
    setHorizontalScrollBarPolicy(policy);
    // The bar changes sizeHint(), so the parent layout has to ask for the height again.
    updateGeometry();
}

QWidget *filingTaskListTitle(qsizetype taskCount, const std::optional<FilingRefreshJob> &job, QWidget *parent)
{
    auto *title = new QWidget(parent);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(16, 12, 16, 12);
    titleRow->setSpacing(10);
    titleRow->addWidget(filingLabel(QStringLiteral("申报任务清单"), style::kDarkText, 15, true, title));
    if (job)
        titleRow->addWidget(refreshJobChip(*job, title));
    titleRow->addStretch(1);
    QLabel *count = filingLabel(QStringLiteral("%1 项").arg(taskCount), style::kSecondaryText, 13, false, title);
    count->setObjectName(QStringLiteral("desktop-tax-filing-task-count"));
    titleRow->addWidget(count);
    return title;
}

QWidget *filingTaskListSection(TaskTableInputs inputs, const std::optional<FilingRefreshJob> &job, FilingTaskTable **table, QWidget *parent)
{
    QFrame *card = filingCard(parent);
    card->setObjectName(QStringLiteral("desktop-tax-filing-task-section"));
    card->setStyleSheet(QStringLiteral("#desktop-tax-filing-task-section { background: white; border: 1px solid %1; border-radius: %2px; }")
                            .arg(style::kBorder.name())
                            .arg(style::kCardRadius));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    auto *titleSlot = new QWidget(card);
    titleSlot->setObjectName(QStringLiteral("desktop-tax-filing-task-title-slot"));
    auto *slotColumn = new QVBoxLayout(titleSlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    // The count is read here, before inputs is moved into the table below.
    slotColumn->addWidget(filingTaskListTitle(inputs.tasks.size(), job, titleSlot));
    column->addWidget(titleSlot);
    column->addWidget(horizontalDivider(card));
    auto *created = new FilingTaskTable(std::move(inputs), card);
    column->addWidget(created);
    // The card owns the table, so the pointer handed out must not be used after the card is gone.
    // A caller that does not need it passes null.
    if (table)
        *table = created;
    return card;
}

}  // namespace kestrin::finance::tax_filing
