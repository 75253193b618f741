/*
 * Runs the member picker: a search field above a stack of result pages, shown in a bottom sheet.
 * Each load takes a new serial, shows the loading page and awaits the loader; only the newest load
 * may store its result. render() then picks the page from the loading flag, the error and the
 * options. showParticipantPicker connects a chosen member to closing the sheet and returns the
 * choice once the sheet has closed.
 */
#include "app/schedule/views/participant_picker.h"

#include "app/schedule/views/participant_list.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::schedule {

namespace {

// The values are indices in m_results, so the pages must be inserted in this order.
enum ResultPage { loadingPage, errorPage, listPage, emptyPage };

}  // namespace

ParticipantPickerView::ParticipantPickerView(QList<ui::SelectOption> initialOptions, ParticipantLoader loader, QWidget *parent)
    : QWidget(parent), m_loader(std::move(loader)), m_options(std::move(initialOptions))
{
    setObjectName(QStringLiteral("desktop-participant-picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("desktop-participant-picker-search"));
    m_search->setPlaceholderText(QStringLiteral("搜索成员账号或姓名"));
    m_search->addAction(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, QColor(0x66, 0x70, 0x85), 18),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(38);
    // The task is not awaited: it runs up to the loader's first suspension and finishes later by
    // itself. The keyword is passed as typed.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { loadOptions(m_search->text()); });
    column->addWidget(m_search);

    m_results = new QStackedWidget(this);
    m_results->setMinimumHeight(220);
    auto *progress = new ui::LoadingStateView(QString(), m_results);
    progress->setObjectName(QStringLiteral("desktop-participant-picker-loading"));
    m_errorLabel = ui::plainTextLabel(QString(), m_results);
    m_errorLabel->setObjectName(QStringLiteral("desktop-participant-picker-error"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setStyleSheet(QStringLiteral("color:#D92D20;font-size:14px;"));
    m_model = new ParticipantListModel(this);
    m_list = new ParticipantListView(m_model, m_results);
    // Signal to signal: the view passes the list's choice on unchanged.
    connect(m_list, &ParticipantListView::chosen, this, &ParticipantPickerView::chosen);
    auto *empty = new ui::EmptyStateView(QStringLiteral("暂无可选成员"), m_results);
    empty->setObjectName(QStringLiteral("desktop-participant-picker-empty"));
    m_results->insertWidget(loadingPage, progress);
    m_results->insertWidget(errorPage, m_errorLabel);
    m_results->insertWidget(listPage, m_list);
    m_results->insertWidget(emptyPage, empty);
    column->addWidget(m_results, 1);
    // Until the first load the page follows the initial options: the list, or the empty notice
    // when there are none.
    render();
}

QCoro::Task<> ParticipantPickerView::loadOptions(QString keyword)
{
    // Marks this call as the newest. If search 1 is still waiting when search 2 starts,
    // m_loadSerial is 2 and the answer to 1 is dropped below.
    const int serial = ++m_loadSerial;
    // The view can be destroyed while the loader is awaited, so the code after the wait checks
    // this pointer before it touches a member.
    QPointer<ParticipantPickerView> self = this;
    m_loading = true;
    // An error from an earlier load must not show again once this one succeeds.
    m_error.reset();
    render();
    std::optional<QList<ui::SelectOption>> options;
    try {
        // Any exception leaves options unset, and that alone marks failure. An empty list is a
        // successful answer and leads to the empty page.
        options = co_await m_loader(keyword);
    } catch (...) {
    }
    // The pointer is tested first because the serial is a member. An overtaken load leaves
    // m_loading set, since it now belongs to the newer load.
    if (!self || m_loadSerial != serial)
        co_return;
    // After a failure m_options keeps the previous members, though the error page covers them.
    if (options)
        m_options = std::move(*options);
    else
        m_error = QStringLiteral("加载选项失败");
    m_loading = false;
    render();
}

void ParticipantPickerView::render()
{
    // The order is the priority: loading hides an error, and an error hides the list. The model is
    // updated only when neither applies.
    if (m_loading) {
        m_results->setCurrentIndex(loadingPage);
        return;
    }
    if (m_error) {
        m_errorLabel->setText(*m_error);
        m_results->setCurrentIndex(errorPage);
        return;
    }
    m_model->setOptions(m_options);
    m_results->setCurrentIndex(m_options.isEmpty() ? emptyPage : listPage);
}

QCoro::Task<std::optional<ui::SelectOption>> showParticipantPicker(QWidget *context, QList<ui::SelectOption> initialOptions,
                                                                   ParticipantLoader loader)
{
    auto *view = new ParticipantPickerView(std::move(initialOptions), std::move(loader));
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("desktop-participant-picker-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor(0x34, 0x40, 0x54), 20));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    auto *panel = new ui::SheetPanel(view, QStringLiteral("选择参与人"), close, 0.72, QMargins(16, 16, 16, 16));
    QPointer<ui::BottomSheet> sheet = ui::BottomSheet::show(context, panel);
    // Without a sheet there is nothing to wait for, which counts as no choice.
    if (!sheet)
        co_return std::nullopt;
    sheet->setObjectName(QStringLiteral("desktop-participant-picker-sheet"));
    // Shared by the waiting coroutine and the slot below, so neither depends on the other's
    // lifetime.
    auto chosen = std::make_shared<std::optional<ui::SelectOption>>();
    // The choice is stored before the sheet is dismissed, because closing is what lets the
    // coroutine go on and read it. With the sheet as context, the connection ends with it.
    QObject::connect(view, &ParticipantPickerView::chosen, sheet, [sheet, chosen](const ui::SelectOption &option) {
        *chosen = option;
        if (sheet)
            sheet->dismiss();
    });
    QObject::connect(close, &QToolButton::clicked, sheet, &ui::BottomSheet::dismiss);
    auto closed = ui::untilSheetClosed(sheet);
    // Starts with an empty keyword and is not awaited, so the sheet can be used or closed
    // meanwhile. The loading page replaces the initial options at once.
    view->loadOptions();
    view->searchField()->setFocus();
    co_await std::move(closed);
    // Still empty when the sheet was closed without a member being chosen.
    co_return *chosen;
}

}  // namespace kestrin::schedule

