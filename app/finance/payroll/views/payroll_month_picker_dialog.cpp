#include "app/finance/payroll/views/payroll_month_picker_dialog.h"

#include "app/finance/payroll/payroll_month_picker_state.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kestrin::finance {

namespace {

constexpr int kPickerRadius = 14;
constexpr int kGridSpacing = 8;

struct PickerLayout
{
    int contentWidth;
    int columns;
    double widthToHeight;
};

PickerLayout pickerLayout(bool wide)
{
    return wide ? PickerLayout{400, 4, 2.15} : PickerLayout{300, 3, 1.75};
}

class PayrollMonthPickerDialog final : public kestrin::ui::BarrierDialog
{
public:
    PayrollMonthPickerDialog(QWidget *parent, const QString &monthText, bool wide)
        : BarrierDialog(parent ? parent->window() : nullptr, kPickerRadius, kestrin::ui::appTheme().base.card,
                        kestrin::ui::OutsideClick::dismisses),
          m_state(monthText), m_layout(pickerLayout(wide))
    {
        setObjectName(QString::fromLatin1(kPayrollMonthPickerKey));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        auto *title = new QLabel(QStringLiteral("选择工资月份"), this);
        QFont titleFont = title->font();
        titleFont.setPixelSize(18);
        titleFont.setBold(true);
        title->setFont(titleFont);
        column->addWidget(title);
        column->addWidget(new QLabel(QStringLiteral("年度"), this));
        m_years = new QComboBox(this);
        m_years->setObjectName(QStringLiteral("payroll-month-year-selector"));
        m_years->setFixedSize(m_layout.contentWidth, 40);
        for (const int year : m_state.yearOptions())
            m_years->addItem(PayrollMonthPickerState::yearLabel(year), year);
        m_years->setCurrentIndex(m_years->findData(m_state.selectedYear()));
        connect(m_years, &QComboBox::activated, this, [this](int index) {
            const QVariant year = m_years->itemData(index);
            m_state.selectPayrollYear(year.isValid() ? std::optional<int>(year.toInt()) : std::nullopt);
            rebuildMonths();
        });
        column->addWidget(m_years);
        column->addSpacing(4);
        m_grid = new QGridLayout;
        m_grid->setSpacing(kGridSpacing);
        const int cellWidth = (m_layout.contentWidth - (m_layout.columns - 1) * kGridSpacing) / m_layout.columns;
        const int cellHeight = qRound(cellWidth / m_layout.widthToHeight);
        for (int month = 1; month <= 12; ++month) {
            auto *option = new QPushButton(this);
            option->setFixedSize(cellWidth, cellHeight);
            option->setCheckable(true);
            connect(option, &QPushButton::clicked, this, [this, month] {
                m_answer = m_state.answerFor(month);
                accept();
            });
            m_grid->addWidget(option, (month - 1) / m_layout.columns, (month - 1) % m_layout.columns);
            m_options.append(option);
        }
        column->addLayout(m_grid);
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto *cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName(QStringLiteral("payroll-month-picker-cancel"));
        kestrin::ui::setButtonKind(cancel, kestrin::ui::ButtonKind::text);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        actions->addWidget(cancel);
        column->addLayout(actions);
        rebuildMonths();
    }

    const std::optional<QString> &answer() const { return m_answer; }

private:
    // The bound of the current month is read again on every rebuild.
    void rebuildMonths()
    {
        const QList<PayrollMonthOption> options = m_state.monthOptions();
        for (int i = 0; i < options.size(); ++i) {
            QPushButton *button = m_options[i];
            button->setObjectName(options[i].key);
            button->setText(options[i].label);
            button->setChecked(options[i].selected);
            button->setEnabled(options[i].enabled);
            kestrin::ui::setButtonKind(button, options[i].selected ? kestrin::ui::ButtonKind::filled
                                                                   : kestrin::ui::ButtonKind::outlined);
        }
    }

    PayrollMonthPickerState m_state;
    PickerLayout m_layout;
    QComboBox *m_years = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QPushButton *> m_options;
    std::optional<QString> m_answer;
};

}  // namespace

QCoro::Task<std::optional<QString>> showPayrollMonthPicker(QWidget *parent, QString monthText, bool wideLayout)
{
    QPointer<PayrollMonthPickerDialog> dialog = new PayrollMonthPickerDialog(parent, monthText, wideLayout);
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QString> answer = result == QDialog::Accepted ? dialog->answer() : std::nullopt;
    dialog->deleteLater();
    co_return answer;
}

}  // namespace kestrin::finance
