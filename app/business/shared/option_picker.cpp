/*
 * Shows a modal search dialog and completes with the option the user picked. openOptionPicker
 * builds the widgets, opens the dialog, starts the first search and then waits for the dialog to
 * end. Searches run beside it in runPickerSearch and report back through a callback, which fills
 * the shared option list and switches between the busy, message and list pages. The choice, the
 * options and the search counter live behind shared pointers, because the handlers hold copies of
 * them and the dialog deletes itself on closing.
 */
#include "app/business/shared/option_picker.h"
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/field_leading_picture.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// One search: only the latest one started writes, and nothing after the dialog has gone.
QCoro::Task<> runPickerSearch(OptionSearch search, QString keyword, std::shared_ptr<int> serial, QPointer<QDialog> guard,
                              std::function<void(std::optional<QList<SelectOption>>)> show)
{
    // Each search takes the next number and remembers it. If search 1 is still waiting when search
    // 2 starts, the counter stands at 2, so the late answer of search 1 no longer matches and is
    // dropped.
    const int mine = ++*serial;
    std::optional<QList<SelectOption>> found;
    try {
        found = co_await search(keyword);
    } catch (...) {
        // An empty optional means the search failed, which the callback tells apart from a search
        // that found no options.
        found.reset();
    }
    // The guard is tested before show runs, because show touches widgets that are destroyed with
    // the dialog.
    if (guard && mine == *serial)
        show(std::move(found));
}

}  // namespace

QCoro::Task<std::optional<SelectOption>> openOptionPicker(QWidget *context, QString title, QString hint, OptionSearch search,
                                                          OptionPickerLook look)
{
    auto *dialog = new ui::BarrierDialog(context ? context->window() : nullptr, look.radius, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-business-option-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog leaves 64 pixels of the window free but does not shrink below 320 or grow past
    // the look's size. With a look 620 wide, a window of 500 gives 436, one of 1200 gives 620 and
    // one of 300 gives 320.
    if (QWidget *window = context ? context->window() : nullptr)
        dialog->resize(qBound(320, window->width() - 64, look.size.width()), qBound(320, window->height() - 64, look.size.height()));
    else
        dialog->resize(look.size);
    // Kept outside the dialog because it is read after the dialog has ended, when the widget may
    // already be deleted. It stays empty unless a handler stores a choice before accepting.
    auto chosen = std::make_shared<std::optional<SelectOption>>();
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    auto *top = new QHBoxLayout;
    top->addWidget(bizText(title, QStringLiteral("font-size:17px;font-weight:800;color:#1D2939;")), 1);
    auto *close = new QPushButton(dialog);
    close->setObjectName(QStringLiteral("option-picker-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor("#52627A"), 18));
    ui::setButtonKind(close, ui::ButtonKind::icon);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    top->addWidget(close);
    column->addLayout(top);
    auto *searchRow = new QHBoxLayout;
    auto *keyword = new QLineEdit(dialog);
    keyword->setObjectName(QStringLiteral("option-picker-keyword"));
    keyword->setPlaceholderText(hint);
    ui::addLeadingPicture(keyword, QStringLiteral("search"), QColor("#8B98A9"), 16);
    searchRow->addWidget(keyword, 1);
    auto *searchButton = new QPushButton(QStringLiteral("搜索"), dialog);
    searchButton->setObjectName(QStringLiteral("option-picker-search"));
    ui::setButtonKind(searchButton, ui::ButtonKind::filled);
    searchRow->addWidget(searchButton);
    column->addLayout(searchRow);
    if (look.allowClear) {
        auto *clear = new QPushButton(QStringLiteral("暂不指定"), dialog);
        clear->setObjectName(QStringLiteral("option-picker-clear"));
        clear->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:10px 6px;border:none;border-bottom:1px solid #EEF1F5;"
                                            "color:#344054;background:transparent;}QPushButton:hover{background:#F5F7FB;}"));
        // Storing an option of id 0 keeps a deliberate "no value" apart from closing the dialog,
        // which yields no option at all.
        QObject::connect(clear, &QPushButton::clicked, dialog, [dialog, chosen] {
            *chosen = SelectOption{0, QString()};
            dialog->accept();
        });
        column->addWidget(clear);
    }
    // One of three pages shows at a time; the message page serves both an empty result and a
    // failed search.
    auto *results = new QStackedWidget(dialog);
    auto *busy = bizText(QStringLiteral("正在加载…"), QStringLiteral("color:#8B98A9;"));
    busy->setAlignment(Qt::AlignCenter);
    auto *message = bizText(QString(), QStringLiteral("color:#8B98A9;"));
    message->setObjectName(QStringLiteral("option-picker-message"));
    message->setAlignment(Qt::AlignCenter);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("option-picker-list"));
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget::item{padding:10px 6px;border-bottom:1px solid #EEF1F5;}"));
    results->addWidget(busy);
    results->addWidget(message);
    results->addWidget(list);
    column->addWidget(results, 1);
    // The lambdas below capture by copy, so the list is shared through a pointer: the click
    // handler must see the options the latest answer stored. Row n of the list widget stands for
    // element n here, so the two are always filled together.
    auto options = std::make_shared<QList<SelectOption>>();
    auto serial = std::make_shared<int>(0);
    QPointer<QDialog> guard = dialog;
    auto showOptions = [=] {
        list->clear();
        for (const SelectOption &option : *options)
            list->addItem(option.label);
        if (options->isEmpty()) {
            message->setText(QStringLiteral("暂无可选项"));
            results->setCurrentWidget(message);
        } else {
            results->setCurrentWidget(list);
        }
    };
    // The search's state travels in its own frame (as parameters): the dialog, and with it the
    // connections that start searches, may be gone when a search answers.
    auto runSearch = [=] {
        // The busy page covers the previous results, so an old row cannot be clicked while a new
        // search runs.
        results->setCurrentWidget(busy);
        // The task is not awaited: the coroutine runs on by itself and reports through the
        // callback, which leaves the dialog usable meanwhile.
        runPickerSearch(search, keyword->text(), serial, guard, [=](std::optional<QList<SelectOption>> found) {
                          if (!found) {
                              // The options of the last good search stay in memory, but the
                              // message page hides their rows until another search succeeds.
                              message->setText(QStringLiteral("加载失败，请重试"));
                              results->setCurrentWidget(message);
                              return;
                          }
                          *options = *found;
                          showOptions();
                      });
    };
    // Enter belongs to the keyword input: no button of the dialog is its default.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QObject::connect(searchButton, &QPushButton::clicked, dialog, [runSearch] { runSearch(); });
    QObject::connect(keyword, &QLineEdit::returnPressed, dialog, [runSearch] { runSearch(); });
    QObject::connect(list, &QListWidget::itemClicked, dialog, [=](QListWidgetItem *item) {
        const int row = list->row(item);
        if (row >= 0 && row < options->size()) {
            *chosen = (*options)[row];
            dialog->accept();
        }
    });
    // open() returns at once instead of blocking, so the first search can start under the visible
    // dialog before this coroutine suspends.
    dialog->open();
    runSearch();
    co_await ui::dialogEnd(dialog);
    co_return *chosen;
}

}  // namespace kestrin::business
