/*
 * Runs two payroll editing dialogs, one for picking employees to add to the sheet and one for
 * editing the list of payroll items, and keeps the rules behind them in plain functions and
 * PayrollItemConfig. Each dialog works on its own copy of the data: ticks collect in a list model,
 * item edits in the configuration object. The entry coroutines open the dialog, wait for it to end
 * and hand back a result when it was accepted, or nothing otherwise. The caller's lists stay
 * unchanged until it applies that result itself.
 */
#include "app/finance/payroll/views/payroll_editing_dialogs.h"

#include "app/finance/shared/text_limits.h"
#include "app/finance/payroll/views/payroll_view_rules.h"

#include "app/finance/payroll/payroll_amounts.h"
#include "app/finance/payroll/views/payroll_elements.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kestrin::finance {

namespace ps = payroll_style;
using kestrin::ui::BarrierDialog;
using kestrin::ui::ButtonKind;
using kestrin::ui::OutsideClick;

namespace {

// ---- add employees: a list model with check states over the listed employees.
class SelectableEmployeesModel final : public QAbstractListModel
{
public:
    // Starts with no keyword, so every enabled employee who is not yet on the sheet is listed.
    SelectableEmployeesModel(QList<PayrollEmployee> employees, QSet<qint64> onSheet, QObject *parent)
        : QAbstractListModel(parent), m_employees(std::move(employees)), m_onSheet(std::move(onSheet))
    {
        m_listed = filterSelectableEmployees(m_employees, m_onSheet, QString());
    }

    void setKeyword(const QString &keyword)
    {
        // Rows change wholesale, so the swap of m_listed has to sit between the begin and end
        // calls or the view would keep indexes into the old list. Ticks survive the reset because
        // they are stored by employee id, not by row.
        beginResetModel();
        m_listed = filterSelectableEmployees(m_employees, m_onSheet, keyword);
        endResetModel();
    }
    const QSet<qint64> &selected() const { return m_selected; }
    // Reads the full list rather than the filtered one, so an employee ticked before a search is
    // still returned when the current keyword hides that row.
    QList<PayrollEmployee> chosen() const { return chosenEmployees(m_employees, m_selected); }

    // A flat list: rows exist under the invalid root index, and a valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_listed.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_listed.size())
            return {};
        const PayrollEmployee &employee = m_listed[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return employee.employeeName + QLatin1Char('\n') + employee.deptName;
        case Qt::AccessibleTextRole:
            // Same content as the display text, joined by a space instead of a line break.
            return employee.employeeName + QLatin1Char(' ') + employee.deptName;
        case Qt::CheckStateRole:
            return m_selected.contains(employee.employeeId) ? Qt::Checked : Qt::Unchecked;
        case Qt::UserRole:
            return employee.employeeId;
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid())
            return false;
        const qint64 id = m_listed[index.row()].employeeId;
        // Any state other than Checked removes the id. Inserting an id that is already present
        // changes nothing, since m_selected is a set.
        if (value.toInt() == Qt::Checked)
            m_selected.insert(id);
        else
            m_selected.remove(id);
        // The add dialog listens to this signal to update its count and its button, so a tick that
        // skipped it would leave both out of date.
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

private:
    QList<PayrollEmployee> m_employees;
    QSet<qint64> m_onSheet;
    // The filtered rows, in the order of m_employees; model row numbers index this list.
    QList<PayrollEmployee> m_listed;
    // Ids ticked so far, whatever the current keyword shows.
    QSet<qint64> m_selected;
};

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return payrollLabel(text, 14, 700, ps::kDark, parent);
}

QLabel *sectionNote(const QString &text, QWidget *parent)
{
    QLabel *label = payrollLabel(text, 12, 400, ps::kSecondary, parent);
    label->setWordWrap(true);
    return label;
}

QFrame *softBox(const QColor &background, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("payrollSoftBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object so that the border does not spread to child frames. Renaming a
    // box therefore means giving it a new style sheet too, as the fixed deductions box does.
    // QColor::name() yields #RRGGBB, so an alpha value in the background is dropped.
    box->setStyleSheet(QStringLiteral("QFrame#payrollSoftBox{background:%1;border:1px solid #DDE4ED;border-radius:8px;}")
                           .arg(background.name()));
    return box;
}

// ---- the item configuration dialog's widgets over its working list.
class PayrollItemConfigDialog final : public BarrierDialog
{
public:
    PayrollItemConfigDialog(QWidget *parent, QList<PayrollItem> items)
        : BarrierDialog(parent ? parent->window() : nullptr, 14, kestrin::ui::appTheme().base.card, OutsideClick::ignored),
          m_config(std::move(items))
    {
        setObjectName(QStringLiteral("desktop-payroll-config-dialog"));
        setFixedSize(720, 680);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(payrollDialogHeader(QStringLiteral("设置工资项"),
                                              QStringLiteral("工资项配置与 PC 网页端共用，保存后工资表和“我的工资”同步更新。"),
                                              [this] { reject(); }, this));
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        column->addWidget(m_scroll, 1);
        column->addWidget(payrollDialogFooter([this] { reject(); }, [this] { save(); }, QStringLiteral("保存配置"), this));
        // Has to come after m_scroll is created, because the rebuild reads it and places the body
        // in it.
        rebuild();
    }

    // Filled by save() just before accept(), and read by showPayrollItemConfigDialog once the
    // dialog has ended. A refused validation leaves it without a value.
    std::optional<QList<PayrollItem>> answer;

private:
    void save()
    {
        // The length check comes first. When it refuses, the dialog stays open and the name checks
        // are not run.
        if (kestrin::ui::refuseOverlongTextField(this))
            return;
        answer = m_config.saveItemConfig();
        if (answer) {
            accept();
            return;
        }
        showError();
    }

    // Mirrors the error held by m_config into the label and hides the label when there is none.
    // Needs m_error, which rebuild() creates, so it must not run before that. The message can
    // contain a name the user typed, hence the plain text.
    void showError()
    {
        m_error->setVisible(m_config.error().has_value());
        kestrin::ui::setPlainText(m_error, m_config.error().value_or(QString()));
    }

    // Builds the row for one item. The handlers keep the item key and look up the current item in
    // m_config, since the item passed in is a snapshot from the time of the rebuild. If the user
    // types a new name and then ticks the box, the tick is applied to the item that already has
    // the new name; working from the snapshot would bring the old name back.
    QWidget *editRow(const PayrollItem &item, QWidget *parent)
    {
        QFrame *box = softBox(ps::kSoftBox, parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(8);
        auto *name = new QLineEdit(item.name, box);
        kestrin::ui::limitTextLength(name, kFinanceLineTextMax, QStringLiteral("工资项名称"));
        name->setObjectName(QStringLiteral("payroll-config-") + item.itemKey);
        name->setFixedHeight(36);
        name->setPlaceholderText(item.itemType == PayrollItemType::gross ? QStringLiteral("例如：岗位补贴、绩效工资")
                                                                         : QStringLiteral("例如：工会会费、补充保险"));
        name->setEnabled(item.editable);
        const QString key = item.itemKey;
        // textEdited fires for typing and not for setText. Replacing the item clears the stored
        // error, so the showError() that follows hides the message as soon as the user edits a
        // name.
        connect(name, &QLineEdit::textEdited, this, [this, key](const QString &text) {
            for (PayrollItem changed : m_config.items())
                if (changed.itemKey == key) {
                    changed.name = text;
                    m_config.replaceConfigItem(changed);
                    break;
                }
            showError();
        });
        row->addWidget(name, 1);
        if (item.itemType == PayrollItemType::deduction) {
            auto *special = new QCheckBox(QStringLiteral("计入专项扣除"), box);
            special->setObjectName(QStringLiteral("payroll-config-special-") + item.itemKey);
            special->setFixedWidth(132);
            special->setChecked(item.specialDeduction);
            special->setEnabled(item.editable);
            // Connected after setChecked(), which would otherwise emit toggled for an item that
            // starts ticked. During the first build m_error is still null at this point, and the
            // handler ends in showError().
            connect(special, &QCheckBox::toggled, this, [this, key](bool on) {
                for (PayrollItem changed : m_config.items())
                    if (changed.itemKey == key) {
                        changed.specialDeduction = on;
                        m_config.replaceConfigItem(changed);
                        break;
                    }
                showError();
            });
            row->addWidget(special);
        }
        auto *remove = new QPushButton(QStringLiteral("删除"), box);
        remove->setObjectName(QStringLiteral("payroll-config-delete-") + item.itemKey);
        remove->setIcon(kestrin::ui::materialIcon(QStringLiteral("delete_outline"), kestrin::ui::IconStyle::outlined, ps::kDanger, 16));
        remove->setStyleSheet(QStringLiteral("QPushButton{color:#C83B36;border:none;background:transparent;}"
                                             "QPushButton:disabled{color:rgba(200,59,54,0.38);}"));
        remove->setEnabled(item.deletable);
        // The snapshot is enough here: removal looks at the key, the type and the deletable flag,
        // none of which this dialog edits. An outdated name in it makes no difference.
        connect(remove, &QPushButton::clicked, this, [this, item] {
            m_config.removeConfigItem(item);
            rebuild();
        });
        row->addWidget(remove);
        return box;
    }

    // Lays out one editable group: title and note, a button that adds an item of the given type,
    // then one row for each item. With no items, a hint box takes the place of the rows.
    void addSection(QVBoxLayout *column, QWidget *body, PayrollItemType type, const QString &title, const QString &note,
                    const QList<PayrollItem> &items)
    {
        auto *header = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(sectionTitle(title, body));
        texts->addWidget(sectionNote(note, body));
        header->addLayout(texts, 1);
        auto *add = new QPushButton(QStringLiteral("新增项目"), body);
        add->setObjectName(type == PayrollItemType::gross ? QStringLiteral("payroll-config-add-gross")
                                                          : QStringLiteral("payroll-config-add-deduction"));
        add->setIcon(kestrin::ui::materialIcon(QStringLiteral("add"), kestrin::ui::IconStyle::outlined, ps::kLink, 16));
        kestrin::ui::setButtonKind(add, ButtonKind::outlined);
        connect(add, &QPushButton::clicked, this, [this, type] {
            // Milliseconds scaled to the microseconds that addConfigItem expects, so 5000 ms
            // becomes 5000000. The last three digits are always zero, and the counter in the key
            // tells apart two clicks within the same millisecond.
            m_config.addConfigItem(type, QDateTime::currentMSecsSinceEpoch() * 1000);
            rebuild();
        });
        header->addWidget(add, 0, Qt::AlignTop);
        column->addLayout(header);
        column->addSpacing(12);
        if (items.isEmpty()) {
            QFrame *empty = softBox(ps::kEmptyBox, body);
            auto *emptyColumn = new QVBoxLayout(empty);
            emptyColumn->setContentsMargins(16, 16, 16, 16);
            emptyColumn->addWidget(payrollLabel(QStringLiteral("暂无自定义项目，可点击右上角新增。"), 12, 400, ps::kMuted, empty));
            column->addWidget(empty);
        }
        for (const PayrollItem &item : items) {
            column->addWidget(editRow(item, body));
            column->addSpacing(8);
        }
    }

    // Recreates the whole body from m_config. Names typed but not yet saved survive, because each
    // keystroke has already been written there.
    void rebuild()
    {
        // Read before setWidget() replaces the old body, and set again afterwards so that adding
        // or deleting a row does not send the user back to the top. The first call has no body yet
        // and starts at 0.
        const int position = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(0);
        addSection(column, body, PayrollItemType::gross, QStringLiteral("应付工资项"),
                   QStringLiteral("可增加、修改或删除应付工资列。"), m_config.grossItems());
        column->addSpacing(20);
        column->addWidget(sectionTitle(QStringLiteral("固定扣除项"), body));
        column->addSpacing(5);
        column->addWidget(sectionNote(
            QStringLiteral("社保、公积金默认计入专项扣除；个税由累计预扣法自动计算，固定项目不可修改。"), body));
        column->addSpacing(12);
        QFrame *fixed = softBox(ps::kSoftBox, body);
        fixed->setObjectName(QStringLiteral("desktop-payroll-config-fixed"));
        // The new object name no longer matches the selector set by softBox(), so the box needs a
        // style sheet under its own name.
        fixed->setStyleSheet(QStringLiteral("QFrame#desktop-payroll-config-fixed{background:#F9FBFD;border:1px solid "
                                            "#DDE4ED;border-radius:8px;}"));
        auto *fixedColumn = new QVBoxLayout(fixed);
        fixedColumn->setContentsMargins(0, 0, 0, 0);
        fixedColumn->setSpacing(0);
        bool first = true;
        for (const PayrollItem &item : m_config.fixedDeductions()) {
            // A line goes before each row except the first, so five rows get four lines and none
            // at the edges.
            if (!first) {
                auto *line = new QFrame(fixed);
                line->setFrameShape(QFrame::HLine);
                line->setStyleSheet(QStringLiteral("color:#DDE4ED;"));
                fixedColumn->addWidget(line);
            }
            first = false;
            auto *row = new QWidget(fixed);
            row->setObjectName(QStringLiteral("payroll-config-fixed-") + item.itemKey);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(12, 9, 12, 9);
            rowLayout->setSpacing(6);
            rowLayout->addWidget(payrollLabel(item.name, 13, 400, ps::kDark, row), 1);
            rowLayout->addWidget(payrollTintedChip(QStringLiteral("不可修改"), ps::kDanger, ps::kDangerBackground, row));
            // Personal tax counts as automatic by its key even when the flag is not set. The
            // remaining fixed items get the special deduction chip without a look at their
            // specialDeduction value.
            const bool automatic = item.autoComputed || item.itemKey == QLatin1String(kPersonalTaxKey);
            rowLayout->addWidget(automatic ? payrollTintedChip(QStringLiteral("自动计算"), ps::kDeduction, ps::kAutoChipBackground, row)
                                           : payrollTintedChip(QStringLiteral("计入专项扣除"), ps::kSpecialChip,
                                                               ps::kSpecialChipBackground, row));
            fixedColumn->addWidget(row);
        }
        column->addWidget(fixed);
        column->addSpacing(20);
        addSection(column, body, PayrollItemType::deduction, QStringLiteral("其他扣除项"),
                   QStringLiteral("自定义扣除项可选择是否参与个税累计专项扣除。"), m_config.otherDeductions());
        // The label belongs to the body and is replaced with it. The pointer has to be renewed
        // before the showError() at the end, which copies the current error into the new label.
        m_error = payrollLabel(QString(), 12, 400, ps::kDanger, body);
        m_error->setObjectName(QStringLiteral("desktop-payroll-config-error"));
        m_error->setWordWrap(true);
        column->addSpacing(12);
        column->addWidget(m_error);
        column->addStretch(1);
        m_scroll->setWidget(body);
        m_scroll->verticalScrollBar()->setValue(position);
        showError();
    }

    PayrollItemConfig m_config;
    QScrollArea *m_scroll;
    QLabel *m_error = nullptr;
};

}  // namespace

// ---- add employees

QList<PayrollEmployee> filterSelectableEmployees(const QList<PayrollEmployee> &employees, const QSet<qint64> &onSheet,
                                                 const QString &keyword)
{
    const QString key = foldedSearchText(keyword);
    QList<PayrollEmployee> listed;
    for (const PayrollEmployee &employee : employees)
        if (employee.enabled && !onSheet.contains(employee.employeeId)
            && (key.isEmpty() || foldedSearchText(employee.employeeName).contains(key) || foldedSearchText(employee.deptName).contains(key)))
            listed.append(employee);
    return listed;
}

// Walks the employees rather than the set, because a QSet has no defined order. Employees 3, 9, 5
// with ids 5 and 3 selected give 3, 5. Ids without an employee are ignored.
QList<PayrollEmployee> chosenEmployees(const QList<PayrollEmployee> &employees, const QSet<qint64> &selected)
{
    QList<PayrollEmployee> chosen;
    for (const PayrollEmployee &employee : employees)
        if (selected.contains(employee.employeeId))
            chosen.append(employee);
    return chosen;
}

// Builds the picker, connects it to the model and waits for the answer. The parameters are taken
// by value because a coroutine may outlive the caller's variables.
QCoro::Task<std::optional<QList<PayrollEmployee>>> showAddPayrollEmployeeDialog(QWidget *parent,
                                                                                QList<PayrollEmployee> employees,
                                                                                QSet<qint64> onSheet)
{
    QPointer<BarrierDialog> dialog = payrollDialogShell(parent, "desktop-payroll-employee-dialog", 620, 560);
    // Owned by the dialog, so the ticks can still be read after the wait as long as the dialog
    // exists.
    auto *model = new SelectableEmployeesModel(std::move(employees), std::move(onSheet), dialog);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 12, 8);
    header->addWidget(payrollLabel(QStringLiteral("新增工资员工"), 16, 700, ps::kDark, dialog), 1);
    QToolButton *close = payrollIconButton(QStringLiteral("close"), QStringLiteral("关闭"), ps::kSecondary, dialog);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    auto *search = new kestrin::ui::SearchBox(QStringLiteral("搜索员工或部门"), dialog);
    search->setObjectName(QStringLiteral("desktop-payroll-employee-search"));
    search->setContentsMargins(20, 0, 20, 0);
    column->addWidget(search);
    column->addSpacing(12);
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#DDE4ED;"));
    column->addWidget(divider);
    auto *stack = new QStackedWidget(dialog);
    auto *list = new QListView(stack);
    list->setObjectName(QStringLiteral("desktop-payroll-employee-list"));
    list->setModel(model);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(2);
    stack->addWidget(list);
    QLabel *none = payrollLabel(QStringLiteral("没有可添加的员工"), 13, 400, ps::kSecondary, stack);
    none->setObjectName(QStringLiteral("desktop-payroll-employee-none"));
    none->setAlignment(Qt::AlignCenter);
    stack->addWidget(none);
    column->addWidget(stack, 1);
    auto *footer = new QFrame(dialog);
    footer->setObjectName(QStringLiteral("payrollEmployeeFooter"));
    footer->setStyleSheet(QStringLiteral("QFrame#payrollEmployeeFooter{border-top:1px solid #DDE4ED;}"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 16, 16, 16);
    footerRow->setSpacing(8);
    QLabel *count = payrollLabel(QString(), 12, 400, ps::kSecondary, footer);
    count->setObjectName(QStringLiteral("desktop-payroll-employee-count"));
    footerRow->addWidget(count);
    footerRow->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), footer);
    cancel->setObjectName(QStringLiteral("desktop-payroll-employee-cancel"));
    kestrin::ui::setButtonKind(cancel, ButtonKind::outlined);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    footerRow->addWidget(cancel);
    auto *add = new QPushButton(QStringLiteral("添加"), footer);
    add->setObjectName(QStringLiteral("desktop-payroll-employee-add"));
    kestrin::ui::setButtonKind(add, ButtonKind::filled);
    QObject::connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
    footerRow->addWidget(add);
    column->addWidget(footer);
    // Brings the count, the Add button and the visible page in line with the model. The count
    // covers ticks hidden by the search: with two people ticked and a keyword that matches nobody,
    // it still says 2 and Add stays enabled while the "none" page shows. The pointers are captured
    // by value because each connection keeps its own copy.
    const auto refresh = [model, count, add, stack, list, none] {
        count->setText(QStringLiteral("已选择 ") + QString::number(model->selected().size()) + QStringLiteral(" 人"));
        add->setEnabled(!model->selected().isEmpty());
        stack->setCurrentWidget(model->rowCount() > 0 ? static_cast<QWidget *>(list) : none);
    };
    QObject::connect(search, &kestrin::ui::SearchBox::changed, dialog, [model, refresh](const QString &text) {
        model->setKeyword(text);
        // A keyword change resets the model and emits no dataChanged, so the refresh has to be
        // called here.
        refresh();
    });
    // The model gets the cleared keyword directly, so the list is right whether or not setText()
    // makes the box emit changed.
    QObject::connect(search, &kestrin::ui::SearchBox::clearRequested, dialog, [model, refresh, search] {
        search->setText(QString());
        model->setKeyword(QString());
        refresh();
    });
    QObject::connect(model, &QAbstractItemModel::dataChanged, dialog, refresh);
    // Sets the starting state: nobody selected, Add disabled, and the "none" page if no employee
    // can be added.
    refresh();
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the model, a child of the dialog, can still be read
    // below.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    QList<PayrollEmployee> chosen = model->chosen();
    // A returned list therefore holds at least one employee; an accepted dialog without a choice
    // counts as no answer.
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

// ---- item configuration

bool isFixedDeduction(const PayrollItem &item)
{
    static const QStringList keys{QStringLiteral("basic-pension"), QStringLiteral("basic-medical"),
                                  QStringLiteral("unemployment-insurance"), QStringLiteral("housing-fund"),
                                  QStringLiteral("personal-tax")};
    return item.itemType == PayrollItemType::deduction && keys.contains(item.itemKey);
}

// The stable sort keeps the incoming order for equal sort values: A, B, C with orders 2, 1, 2
// become B, A, C.
PayrollItemConfig::PayrollItemConfig(QList<PayrollItem> items) : m_items(std::move(items))
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const PayrollItem &a, const PayrollItem &b) { return a.sortOrder < b.sortOrder; });
}

QList<PayrollItem> PayrollItemConfig::grossItems() const
{
    QList<PayrollItem> found;
    for (const PayrollItem &item : m_items)
        if (item.itemType == PayrollItemType::gross)
            found.append(item);
    return found;
}

QList<PayrollItem> PayrollItemConfig::fixedDeductions() const
{
    QList<PayrollItem> found;
    for (const PayrollItem &item : m_items)
        if (isFixedDeduction(item))
            found.append(item);
    return found;
}

QList<PayrollItem> PayrollItemConfig::otherDeductions() const
{
    QList<PayrollItem> found;
    for (const PayrollItem &item : m_items)
        if (item.itemType == PayrollItemType::deduction && !isFixedDeduction(item))
            found.append(item);
    return found;
}

// Appends an item with a new key and returns that key. The counter rises with each call, so keys
// made by this object differ even for the same time. The item goes to the end of the list, so with
// six items present it gets sort order 7. Fields not set here keep their PayrollItem defaults.
QString PayrollItemConfig::addConfigItem(PayrollItemType type, qint64 nowMicroseconds)
{
    ++m_counter;
    PayrollItem item;
    item.itemKey = QStringLiteral("custom-") + payrollItemTypeName(type) + QLatin1Char('-')
                   + QString::number(nowMicroseconds) + QLatin1Char('-') + QString::number(m_counter);
    item.itemType = type;
    item.sortOrder = m_items.size() + 1;
    m_items.append(item);
    m_error.reset();
    return item.itemKey;
}

// Finds the stored item by key and overwrites it whole, so the caller must pass a full item and
// leave its key alone. An unknown key changes nothing and also leaves the current error in place.
void PayrollItemConfig::replaceConfigItem(const PayrollItem &changed)
{
    for (PayrollItem &item : m_items)
        if (item.itemKey == changed.itemKey) {
            item = changed;
            m_error.reset();
            return;
        }
}

void PayrollItemConfig::removeConfigItem(const PayrollItem &item)
{
    // Holds even if a caller does not disable its delete button: a fixed deduction stays whatever
    // its deletable flag says. The refusal is silent and keeps the current error.
    if (!item.deletable || isFixedDeduction(item))
        return;
    m_items.removeIf([&](const PayrollItem &candidate) { return candidate.itemKey == item.itemKey; });
    m_error.reset();
}

// Checks the names and returns the list with surrounding spaces trimmed, or stores the first
// problem found and returns nothing. Trimming happens on a copy, so after a refusal the working
// list still matches what the fields show.
std::optional<QList<PayrollItem>> PayrollItemConfig::saveItemConfig()
{
    QList<PayrollItem> normalised = m_items;
    for (PayrollItem &item : normalised)
        item.name = item.name.trimmed();
    for (const PayrollItemType type : {PayrollItemType::gross, PayrollItemType::deduction}) {
        // A fresh set for each type, so a gross item and a deduction may share a name. Within a
        // type, case and outer spaces do not count: "Bonus " followed by "bonus" is refused, and
        // the message names the second. Fixed deductions take part too, so a custom deduction
        // cannot reuse one of their names.
        QSet<QString> seen;
        for (const PayrollItem &item : normalised) {
            if (item.itemType != type)
                continue;
            if (item.name.isEmpty()) {
                m_error = QStringLiteral("工资项名称不能为空");
                return std::nullopt;
            }
            const QString lower = item.name.toLower();
            if (seen.contains(lower)) {
                m_error = QStringLiteral("同一分类中不能存在重复的工资项名称：") + item.name;
                return std::nullopt;
            }
            seen.insert(lower);
        }
    }
    return normalised;
}

// Returns the validated list after a successful save, and nothing when the dialog was cancelled or
// destroyed while open.
QCoro::Task<std::optional<QList<PayrollItem>>> showPayrollItemConfigDialog(QWidget *parent, QList<PayrollItem> items)
{
    QPointer<PayrollItemConfigDialog> dialog = new PayrollItemConfigDialog(parent, std::move(items));
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // Copied out while the dialog still exists, as its deferred deletion has not run yet.
    co_return dialog->answer;
}

}  // namespace kestrin::finance
