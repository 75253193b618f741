/*
 * Builds the modal questions of the filing workbench and turns the way each one closes into an
 * optional value. The three ask functions are coroutines: each passes a builder lambda to the
 * shared centred dialog, waits for it to close, and gives no answer when it closed without a
 * value. Inside a builder, accepting ends in closeWith and dismissing in QDialog::reject. The
 * month picker is a widget of its own that knows nothing of the dialog and reports through
 * signals.
 */
#include "app/finance/tax_filing/views/filing_dialogs.h"

#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

namespace {

// The agreement numbers the tax bureau gives are far shorter; a longer text is no agreement number.
constexpr int kAgreementNoTextMax = 64;

// Both pointers are borrowed. The content belongs to its Qt parent and the column to the content,
// so neither may be used after the dialog is gone.
struct DialogFrame
{
    QWidget *content;
    QVBoxLayout *column;
};

DialogFrame dialogFrame(const QString &key, const QString &title, QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setObjectName(key);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(filingLabel(title, style::kDarkText, 17, true, content));
    return {content, column};
}

// The row is made without a parent, so the caller has to add it to a layout of the widget that
// holds both buttons. The leading stretch pushes them to the right, cancel before confirm.
QHBoxLayout *dialogButtons(QPushButton *cancel, QPushButton *confirm)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    cancel->setProperty("kind", QStringLiteral("text"));
    confirm->setProperty("kind", QStringLiteral("filled"));
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

}  // namespace

// No value means the question was dismissed; a value means it was confirmed, and its flag tells
// whether the income tax box was ticked. The texts are taken by value so that they live in the
// coroutine's frame while it waits, which lets the builder capture them by reference.
QCoro::Task<std::optional<DeclarationConfirmation>> askDeclarationConfirmation(QWidget *context, DeclarationConfirmationTexts texts)
{
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(context, [&texts](ui::CenteredDialog *dialog) {
        const DialogFrame frame = dialogFrame(QStringLiteral("desktop-tax-filing-confirm-dialog"), texts.title, dialog);
        QCheckBox *box = nullptr;
        // The box stays null when no such confirmation is needed, and the wiring further down
        // tests for that.
        if (texts.needsIitConfirmation) {
            auto *boxRow = new QWidget(frame.content);
            auto *boxLayout = new QHBoxLayout(boxRow);
            boxLayout->setContentsMargins(0, 0, 0, 0);
            box = new QCheckBox(boxRow);
            box->setObjectName(QStringLiteral("iit-declaration-data-confirmation"));
            boxLayout->addWidget(box, 0, Qt::AlignTop);
            auto *boxTexts = new QVBoxLayout;
            boxTexts->addWidget(filingLabel(QStringLiteral("我已核对个税人员、工资数据和税局算税结果"), style::kDarkText, 14, true, boxRow));
            QLabel *subtitle = filingLabel(QStringLiteral("个税人员报送和算税准备可通过“打开申报表”进入 Fiscora 专业页面完成。"), style::kSecondaryText, 12,
                                           false, boxRow);
            subtitle->setWordWrap(true);
            boxTexts->addWidget(subtitle);
            boxLayout->addLayout(boxTexts, 1);
            frame.column->addWidget(boxRow);
        }
        QLabel *text = filingLabel(texts.text, style::kDarkText, 14, false, frame.content);
        text->setObjectName(QStringLiteral("desktop-tax-filing-confirm-text"));
        text->setWordWrap(true);
        frame.column->addWidget(text);
        auto *cancel = new QPushButton(QStringLiteral("取消"), frame.content);
        cancel->setObjectName(QStringLiteral("desktop-tax-filing-confirm-cancel"));
        auto *confirm = new QPushButton(texts.confirmLabel, frame.content);
        confirm->setObjectName(QStringLiteral("desktop-tax-filing-confirm"));
        frame.column->addLayout(dialogButtons(cancel, confirm));
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        // The toggled signal fires on a change, not at the start, so the button has to be disabled
        // by hand first. From then on it follows the box, and an answer given with the box present
        // carries true.
        if (box) {
            confirm->setEnabled(false);
            QObject::connect(box, &QCheckBox::toggled, confirm, &QPushButton::setEnabled);
        }
        // Runs after the builder has returned, so it holds copies of the pointers. Without a box
        // the dialog closes with false, which is still a confirmation and not a dismissal.
        QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, box] { dialog->closeWith(box && box->isChecked()); });
        return frame.content;
    });
    if (!value)
        co_return std::nullopt;
    co_return DeclarationConfirmation{value->toBool()};
}

// The arrears box gates the confirm button, so an answer already implies that it was ticked and
// the result carries just the agreement number. An empty number is valid and means that none was
// specified.
QCoro::Task<std::optional<PaymentConfirmation>> askPaymentConfirmation(QWidget *context, FilingTask task, Quantity amountDue)
{
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        const DialogFrame frame = dialogFrame(QStringLiteral("desktop-tax-filing-payment-dialog"), QStringLiteral("确认发起缴款"), dialog);
        frame.column->addWidget(dialogValueRow(QStringLiteral("申报事项"), task.taxType, false, frame.content));
        frame.column->addWidget(dialogValueRow(QStringLiteral("所属期"), task.period, false, frame.content));
        QWidget *due = dialogValueRow(QStringLiteral("本次待缴"), formatTaxAmount(amountDue) + QStringLiteral(" 元"), true, frame.content);
        due->setObjectName(QStringLiteral("desktop-tax-filing-payment-due"));
        frame.column->addWidget(due);
        frame.column->addWidget(filingLabel(QStringLiteral("三方协议号（选填）"), style::kSecondaryText, 12, false, frame.content));
        auto *agreement = new QLineEdit(frame.content);
        agreement->setObjectName(QStringLiteral("desktop-tax-filing-agreement-no"));
        agreement->setPlaceholderText(QStringLiteral("未指定时由税局按可用协议处理"));
        ui::limitTextLength(agreement, kAgreementNoTextMax, QStringLiteral("三方协议号"));
        frame.column->addWidget(agreement);
        auto *box = new QCheckBox(QStringLiteral("我已确认：税局缴款可能按当前所属期全部欠费执行"), frame.content);
        box->setObjectName(QStringLiteral("desktop-tax-filing-arrears-confirmed"));
        frame.column->addWidget(box);
        auto *cancel = new QPushButton(QStringLiteral("取消"), frame.content);
        cancel->setObjectName(QStringLiteral("desktop-tax-filing-payment-cancel"));
        auto *confirm = new QPushButton(QStringLiteral("确认缴款"), frame.content);
        confirm->setObjectName(QStringLiteral("desktop-tax-filing-payment-confirm"));
        confirm->setEnabled(false);
        frame.column->addLayout(dialogButtons(cancel, confirm));
        QObject::connect(box, &QCheckBox::toggled, confirm, &QPushButton::setEnabled);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, agreement] {
            // A non-empty message is shown and the handler returns before closeWith, so the dialog
            // stays open with the text in place for the user to shorten.
            if (const QString overlong = ui::focusFirstOverlongTextField(dialog); !overlong.isEmpty()) {
                ui::showSnackText(dialog, overlong);
                return;
            }
            // Surrounding blanks are dropped, so a field that holds nothing but spaces counts as
            // left empty.
            dialog->closeWith(agreement->text().trimmed());
        });
        return frame.content;
    });
    if (!value)
        co_return std::nullopt;
    co_return PaymentConfirmation{value->toString()};
}

// The initial date stays fixed and marks the selected month, while the shown year starts from it
// and moves with the arrows. The year label and the month cells must exist before the closing
// render call, which writes to them.
FilingPeriodPicker::FilingPeriodPicker(QDate initial, QWidget *parent)
    : QWidget(parent)
    , m_initial(initial)
    , m_shownYear(initial.year())
{
    setObjectName(QStringLiteral("desktop-tax-filing-period-picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(filingLabel(QStringLiteral("选择申报所属期"), style::kDarkText, 16, true, this), 1);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("desktop-tax-filing-period-close"));
    close->setProperty("kind", QStringLiteral("icon"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, style::kSecondaryText, 20));
    close->setToolTip(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &FilingPeriodPicker::closeRequested);
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto *yearRow = new QHBoxLayout;
    // The step, -1 or 1, is copied into the handler. A click moves the shown year and redraws;
    // nothing is emitted until a month is clicked.
    const auto yearButton = [this](const QString &icon, const QString &tip, const QString &key, int step) {
        auto *button = new QPushButton(this);
        button->setObjectName(key);
        button->setProperty("kind", QStringLiteral("icon"));
        button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, style::kDarkText, 20));
        button->setToolTip(tip);
        connect(button, &QPushButton::clicked, this, [this, step] {
            m_shownYear += step;
            render();
        });
        return button;
    };
    yearRow->addWidget(yearButton(QStringLiteral("chevron_left"), QStringLiteral("上一年"), QStringLiteral("desktop-tax-filing-period-previous-year"), -1));
    m_year = filingLabel(QString(), style::kDarkText, 15, true, this);
    m_year->setObjectName(QStringLiteral("desktop-tax-filing-period-year"));
    m_year->setAlignment(Qt::AlignCenter);
    yearRow->addWidget(m_year, 1);
    yearRow->addWidget(yearButton(QStringLiteral("chevron_right"), QStringLiteral("下一年"), QStringLiteral("desktop-tax-filing-period-next-year"), 1));
    column->addLayout(yearRow);

    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    for (int month = 1; month <= 12; ++month) {
        auto *cell = new QPushButton(QStringLiteral("%1月").arg(month), this);
        cell->setObjectName(QStringLiteral("desktop-tax-filing-month-%1").arg(month));
        cell->setMinimumHeight(40);
        // The month is fixed per cell but the year is read at the click, so the cells need no
        // rewiring when the year changes. Opened on 2024-05-01 and moved one year on, a click on
        // the third cell emits 2025-03-01.
        connect(cell, &QPushButton::clicked, this, [this, month] { Q_EMIT chosen(QDate(m_shownYear, month, 1)); });
        // Three rows of four: month 7 gives 6 / 4 = 1 and 6 % 4 = 2, the third cell of the second
        // row.
        grid->addWidget(cell, (month - 1) / 4, (month - 1) % 4);
        // Kept in calendar order, because render finds a month's cell at index month - 1.
        m_months.append(cell);
    }
    column->addLayout(grid);
    render();
}

// Has to run after each change of m_shownYear, or the label and the marks would belong to the year
// shown before. It restyles the existing cells and creates none.
void FilingPeriodPicker::render()
{
    m_year->setText(QStringLiteral("%1年").arg(m_shownYear));
    const QDate today = ui::currentDateTime().date();
    for (int month = 1; month <= 12; ++month) {
        QPushButton *cell = m_months[month - 1];
        const bool selected = m_shownYear == m_initial.year() && month == m_initial.month();
        const bool current = m_shownYear == today.year() && month == today.month();
        // Selected wins over current when both hold, as when the picker opens on this month. The
        // style branches below follow the same order and must stay in step with it.
        const QString look = selected ? QStringLiteral("selected") : current ? QStringLiteral("current") : QStringLiteral("other");
        cell->setProperty("look", look);
        if (selected)
            cell->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: 1px solid %1; border-radius: 8px; }")
                                    .arg(style::kProgress.name()));
        else if (current)
            cell->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px; }")
                                    .arg(style::kProgress.name(), style::kBlueTone.background.darker(115).name()));
        else
            cell->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px; }")
                                    .arg(style::kMonthText.name(), style::kBorder.name()));
    }
}

// The date returned is the first day of the chosen month, as the picker emits it. A dismissal
// gives no value rather than the initial date, so the caller can tell it from choosing the same
// month again.
QCoro::Task<std::optional<QDate>> askFilingPeriod(QWidget *context, QDate initial)
{
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(
        context,
        [initial](ui::CenteredDialog *dialog) {
            auto *picker = new FilingPeriodPicker(initial, dialog);
            QObject::connect(picker, &FilingPeriodPicker::chosen, dialog, [dialog](QDate day) { dialog->closeWith(day); });
            QObject::connect(picker, &FilingPeriodPicker::closeRequested, dialog, &QDialog::reject);
            dialog->setFixedHeight(340);
            return picker;
        },
        400);
    if (!value)
        co_return std::nullopt;
    co_return value->toDate();
}

}  // namespace kestrin::finance::tax_filing
