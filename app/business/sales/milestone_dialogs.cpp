/*
 * Runs two milestone dialogs: one lists the progress log, the other edits and saves a progress
 * report. In the second, the widgets and the save coroutine share one MilestoneProgressState;
 * edits go into its draft and sync() copies the draft and the locks back to the widgets. A save
 * checks the draft, posts it and closes the dialog on success. If the answer is lost, the sent
 * body is kept in lostBody, which locks the form until a read of the log decides whether it was
 * written. The outcome left in the state is what the opener gets back once the dialog has closed.
 */
#include "app/business/sales/milestone_dialogs.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/user_error_text.h"
#include "app/business/sales/milestone_items.h"
#include "app/business/sales/sales_repository.h"
#include "app/business/sales/sales_view_parts.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/business_view_parts.h"
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/lost_write_read.h"
#include "app/ui/controls/biz_dialog.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// Both dialogs use the same keys and differ in width alone; a wide layout also centres them.
ui::BizDialogOptions milestoneDialogOptions(int maxWidth, bool wide)
{
    ui::BizDialogOptions options;
    options.maxWidth = maxWidth;
    options.closeKey = QStringLiteral("desktop-project-milestone-dialog-close");
    options.dialogKey = QStringLiteral("desktop-project-milestone-dialog");
    options.centred = wide;
    return options;
}

// An empty result makes both dialogs stop with a message before they send a request or open
// anything.
std::optional<qint64> milestoneId(const Json &milestone)
{
    return backend::parseDecimalInteger(backend::textOrFallback(jsonAt(milestone, "id"), QString()));
}

// The dialog's live state: kept by the save while it runs, so a dialog closed meanwhile is harmless.
struct MilestoneProgressState
{
    // What a save reads. The handlers write here first, and the widgets are refreshed from it.
    MilestoneProgressDraft draft;
    // Set just before the post and cleared when it fails. After a success it stays set, so a
    // closing dialog cannot send the report twice.
    bool submitting = false;
    // The report of a save whose answer was lost, until a read of the log decides it: the dialog
    // stays locked, the save button running the read again.
    std::optional<Json> lostBody;
    // True while the log is being read. It bars a second read and disables the save button, which
    // is otherwise usable during a lost answer.
    bool checking = false;
    // Stays none until a save or a log check proves the report written, or the dialog ends with
    // the question open.
    MilestoneSaveOutcome outcome = MilestoneSaveOutcome::none;
    // The pointers do not own their widgets and turn null when the dialog is destroyed, which can
    // happen while a save or check still holds this state. That is why each use tests them first.
    // They also keep the state from forming an ownership cycle with the view whose slots hold it.
    QPointer<QWidget> view;
    QPointer<QLineEdit> percent;
    QPointer<QComboBox> status;
    QPointer<QCheckBox> accepted;
    QPointer<QLabel> acceptedText;
    QPointer<QPlainTextEdit> remark;
    QPointer<QPlainTextEdit> report;
    QPointer<QLabel> lostNotice;
    QPointer<QPushButton> save;
    // Raised while sync() writes to the widgets, so the slots that this triggers do not take the
    // change for user input and call sync() again.
    bool syncing = false;

    // Copies in one direction, from the draft to the widgets, and must run after each change of
    // the draft or of a flag that affects locking. The remark and report texts are not copied,
    // because their handlers merely store what the widget already shows.
    void sync()
    {
        syncing = true;
        const bool locked = submitting || lostBody.has_value();
        if (percent) {
            // Setting a line edit's text moves the cursor to the end and drops its undo history,
            // so typing in the middle would be disturbed if the same text were written again.
            if (percent->text() != draft.percentText)
                percent->setText(draft.percentText);
            percent->setEnabled(!locked);
        }
        if (status) {
            // Codes 1 to 6 sit at indexes 0 to 5: status 3 selects index 2, 0 is clamped to the
            // first entry and 9 to the last. The clamp affects the display; the draft keeps its
            // value.
            status->setCurrentIndex(std::clamp(draft.status, 1, 6) - 1);
            // The draft itself can lock the status choice, even when the rest of the form is open
            // for editing.
            status->setEnabled(!locked && !milestoneStatusChoiceLocked(draft));
        }
        if (accepted) {
            accepted->setChecked(draft.accepted);
            accepted->setEnabled(!locked);
        }
        if (acceptedText)
            acceptedText->setText(draft.accepted ? QStringLiteral("当前标记为已验收") : QStringLiteral("当前标记为待验收"));
        // Read-only instead of disabled, so the text can still be selected and copied while the
        // form is locked.
        for (QPlainTextEdit *text : {remark.data(), report.data()})
            if (text)
                text->setReadOnly(locked);
        if (lostNotice)
            lostNotice->setVisible(lostBody.has_value());
        if (save) {
            // Not tied to `locked`: during a lost answer the button has to stay usable, as it is
            // what runs the log read again.
            save->setEnabled(!submitting && !checking);
            // The order of the tests matters. lostBody is still set during a check, so testing it
            // first would hide the checking text.
            save->setText(checking     ? QStringLiteral("核对中...")
                          : lostBody   ? QStringLiteral("重新核对")
                          : submitting ? QStringLiteral("提交中...")
                                       : QStringLiteral("保存本次进度"));
        }
        syncing = false;
    }
};

// Reads the log for a report whose answer was lost. Saved: the dialog closes as saved. Not saved:
// the report may be sent again. A failed read leaves it undecided, offered again.
QCoro::Task<> checkLostMilestoneProgress(std::shared_ptr<MilestoneProgressState> state, QPointer<QWidget> page,
                                         backend::ApiClientPtr client, qint64 id, ui::BizCloseAction close)
{
    // Returns at once when there is nothing to decide or a read is already running, so the button
    // and the opening dialog can both call this.
    if (!state->lostBody || state->checking)
        co_return;
    state->checking = true;
    state->sync();
    // An empty result means the read gave no verdict. The state is held by shared pointer, so the
    // body passed here outlives the dialog if that is closed during the wait.
    const std::optional<HeldWriteCheck> check =
        co_await readLostWrite(client, businessChangeKey(u"milestone", id), *state->lostBody, milestoneProgressReads(id));
    state->checking = false;
    if (check && check->verdict == HeldWriteVerdict::written) {
        // Must be cleared before closing: showMilestoneProgress looks at lostBody after the dialog
        // ends and would otherwise replace saved with unknown.
        state->lostBody.reset();
        state->outcome = MilestoneSaveOutcome::saved;
        if (state->view)
            close();
        co_return;
    }
    // A verdict of not written unlocks the form with the draft intact. Without a verdict lostBody
    // stays, and with it the lock.
    if (check)
        state->lostBody.reset();
    state->sync();
    if (page && state->view)
        ui::showSnackText(page, check ? kLostSaveNotWrittenText : kLostSaveUnknownText);
}

QCoro::Task<> saveMilestoneProgress(std::shared_ptr<MilestoneProgressState> state, QPointer<QWidget> page, backend::ApiClientPtr client,
                                    qint64 id, ui::BizCloseAction close)
{
    // Stops a second click during a post or a check, and a save while a text field exceeds its
    // length limit.
    if (state->submitting || state->checking || ui::refuseOverlongTextField(state->view))
        co_return;
    // While an earlier report is undecided the button repeats the check and never posts, since a
    // new post could enter the same progress twice.
    if (state->lostBody) {
        co_await checkLostMilestoneProgress(state, page, client, id, close);
        co_return;
    }
    const MilestoneProgressCheck check = checkMilestoneProgress(state->draft);
    if (!check.error.isEmpty()) {
        // The one figure of the sheet is what the check refuses.
        if (state->percent)
            state->percent->setFocus(Qt::OtherFocusReason);
        if (page)
            ui::showSnackText(page, check.error);
        co_return;
    }
    state->submitting = true;
    // The check may settle on another status than the draft holds; storing it makes the form show
    // what is being sent.
    state->draft.status = check.status;
    state->sync();
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and the lost-answer path below has to wait for the log.
    std::exception_ptr failure;
    try {
        co_await postMilestoneProgress(client, id, check.body, page.data());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Recorded before closing, because the opener reads it from the state after the dialog
        // ends.
        state->outcome = MilestoneSaveOutcome::saved;
        if (state->view)
            close();
        co_return;
    }
    // A lost answer may have written the log: the dialog stays locked until the log shows whether.
    if (backend::isAnswerLost(failure)) {
        state->submitting = false;
        // Keeps the exact body that was posted and has to be set before the check, which returns
        // at once without it. It also takes over the lock from submitting, so the form does not
        // open up in between.
        state->lostBody = check.body;
        if (page && state->view)
            ui::showSnackText(page, kLostSaveCheckingNotice);
        co_await checkLostMilestoneProgress(state, page, client, id, close);
        co_return;
    }
    // Other failures are reported even when the dialog has been closed, as long as the page
    // exists. The draft is kept and the form unlocked, so the user can correct it or try again.
    if (page)
        ui::showSnackFailure(page, backend::apiMessageOr(failure, QStringLiteral("里程碑进度保存失败，请稍后重试。")));
    state->submitting = false;
    state->sync();
}

QPlainTextEdit *milestoneTextArea(const QString &key, const QString &label, const QString &hint, int lines, int maxLength,
                                  QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    // Fixes the height to a number of text lines plus 16 pixels: 3 lines at a line spacing of 18
    // give 70. Longer text scrolls inside the field.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
    ui::limitTextLength(edit, maxLength, label);
    return edit;
}

}  // namespace

QCoro::Task<> showMilestoneLog(QWidget *page, backend::ApiClientPtr client, Json milestone, bool wide)
{
    // The page may be destroyed while the log loads. The pointer is tested before the failure
    // message and again before the dialog is built on it.
    QPointer<QWidget> guard = page;
    const std::optional<qint64> id = milestoneId(milestone);
    if (!id) {
        ui::showSnackText(page, QStringLiteral("未找到里程碑标识，无法查看日志。"));
        co_return;
    }
    QList<Json> entries;
    try {
        // Loaded before the dialog opens, so a failed load shows a message on the page and no
        // empty dialog.
        entries = co_await loadMilestoneLog(client, *id);
    } catch (...) {
        if (guard)
            ui::showSnackFailure(guard, backend::apiMessageOr(std::current_exception(), QStringLiteral("推进日志加载失败，请稍后重试。")));
        co_return;
    }
    if (!guard)
        co_return;
    // Takes 82 percent of the usable screen height, cut to whole pixels: 1000 gives 820, and the
    // fallback of 800 gives 656.
    const int height = int((page->screen() ? page->screen()->availableGeometry().height() : 800) * 0.82);
    co_await ui::showBizDialog(
        page,
        [milestone, entries, height](ui::BizCloseAction) -> QWidget * {
            auto *view = new QWidget;
            view->setObjectName(QStringLiteral("milestone-log-view"));
            view->setFixedHeight(height);
            auto *column = new QVBoxLayout(view);
            column->setContentsMargins(22, 20, 22, 20);
            column->setSpacing(8);
            column->addWidget(bizText(backend::textOrFallback(jsonAt(milestone, "milestoneName"), QStringLiteral("里程碑日志")),
                                      QStringLiteral("font-size:17px;font-weight:700;color:#0F172A;")));
            column->addWidget(bizText(QStringLiteral("责任人：") + backend::textOrFallback(jsonAt(milestone, "responsibleEmployeeName"), QStringLiteral("-"))
                                          + QStringLiteral(" · 共 ") + QString::number(entries.size()) + QStringLiteral(" 条推进记录"),
                                      QStringLiteral("color:#5B6678;")));
            // An empty log gets a card with a hint and returns early, leaving out the scroll area.
            if (entries.isEmpty()) {
                QWidget *empty = bizCard(QStringLiteral("milestone-log-empty"), view);
                auto *emptyColumn = new QVBoxLayout(empty);
                emptyColumn->addWidget(bizText(QStringLiteral("当前里程碑还没有推进日志。"), QStringLiteral("color:#64748B;")));
                column->addWidget(empty);
                column->addStretch();
                return view;
            }
            auto *scroll = new QScrollArea(view);
            // Lets the list follow the width of the scroll area, which the word-wrapped lines
            // below need to break at the dialog's edge.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto *list = new QWidget;
            auto *listColumn = new QVBoxLayout(list);
            listColumn->setContentsMargins(0, 0, 0, 0);
            listColumn->setSpacing(10);
            for (const Json &entry : entries) {
                const MilestoneLogEntryText text = milestoneLogEntryText(entry);
                QWidget *card = bizCard(QStringLiteral("milestone-log-entry"), list);
                auto *cardColumn = new QVBoxLayout(card);
                cardColumn->setContentsMargins(12, 10, 12, 10);
                auto *top = new QHBoxLayout;
                top->addWidget(bizText(text.time, QStringLiteral("font-weight:700;color:#0F172A;")), 1);
                top->addWidget(bizText(text.percent, QStringLiteral("font-weight:700;color:#1F4B8F;")));
                cardColumn->addLayout(top);
                for (const QString &line : {text.statusLine, text.remarkLine, text.contentLine}) {
                    QLabel *label = bizText(line, QStringLiteral("color:#334155;"));
                    label->setWordWrap(true);
                    cardColumn->addWidget(label);
                }
                listColumn->addWidget(card);
            }
            // Takes up the spare height, so a few entries stay at the top and are not stretched
            // over the whole area.
            listColumn->addStretch();
            scroll->setWidget(list);
            column->addWidget(scroll, 1);
            return view;
        },
        milestoneDialogOptions(760, wide));
}

// Returns saved, unknown when the dialog closes with a lost answer undecided, or none, which also
// covers a missing id and a page destroyed in the meantime.
QCoro::Task<MilestoneSaveOutcome> showMilestoneProgress(QWidget *page, backend::ApiClientPtr client, Json milestone, bool wide)
{
    const std::optional<qint64> id = milestoneId(milestone);
    if (!id) {
        ui::showSnackText(page, QStringLiteral("未找到里程碑标识，无法更新进度。"));
        co_return MilestoneSaveOutcome::none;
    }
    // Shared between the dialog's slots and the running coroutines, so whichever finishes last
    // releases it.
    auto state = std::make_shared<MilestoneProgressState>();
    state->draft = startMilestoneProgress(milestone);
    // Looks for a report of this milestone that was sent earlier and never got a known outcome.
    // Its body is taken over as lostBody, so the dialog opens locked and checks the log instead of
    // offering a second report. An entry without a sent body is passed over, as there would be
    // nothing to compare with the log.
    if (const backend::ChangeEntry *held = client ? client->changes()->entryFor(businessChangeKey(u"milestone", *id)) : nullptr;
        held && held->status == backend::ChangeStatus::outcomeUnknown && held->sent)
        state->lostBody = *held->sent;
    QPointer<QWidget> guard = page;
    const qint64 milestoneKey = *id;
    co_await ui::showBizDialog(
        page,
        [state, milestone, guard, client, milestoneKey](ui::BizCloseAction close) -> QWidget * {
            auto *view = new QWidget;
            view->setObjectName(QStringLiteral("milestone-progress-view"));
            // Set first, because the save and the check use it to tell whether the dialog still
            // exists.
            state->view = view;
            auto *column = new QVBoxLayout(view);
            column->setContentsMargins(22, 20, 22, 20);
            column->setSpacing(10);
            column->addWidget(bizText(backend::textOrFallback(jsonAt(milestone, "milestoneName"), QStringLiteral("里程碑进度")),
                                      QStringLiteral("font-size:17px;font-weight:700;color:#0F172A;")));
            column->addWidget(bizText(QStringLiteral("责任人：") + backend::textOrFallback(jsonAt(milestone, "responsibleEmployeeName"), QStringLiteral("-"))
                                          + QStringLiteral(" · 计划结束：") + backend::textOrFallback(jsonAt(milestone, "planEndDate"), QStringLiteral("-")),
                                      QStringLiteral("color:#5B6678;")));
            auto *tiles = new QHBoxLayout;
            tiles->addWidget(new MilestoneStatTile(QStringLiteral("当前进度"), QString::number(milestoneProgressPercent(milestone)) + QStringLiteral("%"),
                                                   QColor("#1F4B8F"), view));
            tiles->addWidget(new MilestoneStatTile(QStringLiteral("当前状态"), businessStatusLabel(jsonAt(milestone, "status"), QStringLiteral("未开始")),
                                                   QColor("#2E7D32"), view));
            column->addLayout(tiles);

            column->addWidget(bizText(QStringLiteral("完成进度"), QStringLiteral("color:#334155;font-weight:600;")));
            auto *percent = new ui::NumberField(ui::NumberKind::count, state->draft.percentText, view);
            percent->setLabel(QStringLiteral("完成进度"));
            percent->setObjectName(QStringLiteral("milestone-progress-percent"));
            percent->setPlaceholderText(QStringLiteral("请输入 0-100 的整数"));
            auto *percentRow = new QHBoxLayout;
            percentRow->addWidget(percent, 1);
            percentRow->addWidget(bizText(QStringLiteral("%"), QStringLiteral("color:#64748B;")));
            column->addLayout(percentRow);
            state->percent = percent;

            column->addWidget(bizText(QStringLiteral("里程碑状态"), QStringLiteral("color:#334155;font-weight:600;")));
            auto *status = new QComboBox(view);
            status->setObjectName(QStringLiteral("milestone-progress-status"));
            // The items must run from code 1 to 6 without gaps, since sync() finds an entry as
            // code minus 1.
            for (int code = 1; code <= 6; ++code)
                status->addItem(milestoneStatusLabel(code), code);
            column->addWidget(status);
            state->status = status;

            // Without required acceptance these widgets are not created. Their pointers stay null
            // and sync() passes over them.
            if (state->draft.acceptanceRequired) {
                auto *accepted = new QCheckBox(QStringLiteral("验收结果"), view);
                accepted->setObjectName(QStringLiteral("milestone-progress-accepted"));
                column->addWidget(accepted);
                QLabel *acceptedText = bizText(QString(), QStringLiteral("color:#64748B;font-size:12px;"));
                column->addWidget(acceptedText);
                state->accepted = accepted;
                state->acceptedText = acceptedText;
                QObject::connect(accepted, &QCheckBox::toggled, view, [state](bool on) {
                    // setChecked() in sync() also emits toggled; without this return the handler
                    // would treat the refresh as a click.
                    if (state->syncing)
                        return;
                    milestoneAcceptanceSwitched(state->draft, on);
                    state->sync();
                });
            }
            column->addWidget(bizText(QStringLiteral("当前状态摘要"), QStringLiteral("color:#334155;font-weight:600;")));
            QPlainTextEdit *remark = milestoneTextArea(QStringLiteral("milestone-progress-remark"), QStringLiteral("当前状态摘要"),
                                                       QStringLiteral("填写里程碑当前快照，例如：已完成联调，待客户确认"), 3, 500, view);
            // Filled before its textChanged slot is connected, so loading the text does not count
            // as an edit.
            remark->setPlainText(state->draft.remark);
            column->addWidget(remark);
            state->remark = remark;
            column->addWidget(bizText(QStringLiteral("本次推进记录"), QStringLiteral("color:#334155;font-weight:600;")));
            QPlainTextEdit *report = milestoneTextArea(QStringLiteral("milestone-progress-report"), QStringLiteral("本次推进记录"),
                                                       QStringLiteral("只记录这一次推进做了什么、遇到什么问题、下一步怎么做"), 5, 1000, view);
            column->addWidget(report);
            state->report = report;
            QLabel *lostNotice = bizText(backend::kChangeOutcomeUnknownText, QStringLiteral("color:#B54708;font-weight:600;"));
            lostNotice->setObjectName(QStringLiteral("milestone-progress-unknown"));
            column->addWidget(lostNotice);
            state->lostNotice = lostNotice;
            auto *save = new QPushButton(QStringLiteral("保存本次进度"), view);
            save->setObjectName(QStringLiteral("milestone-progress-save"));
            save->setStyleSheet(QStringLiteral("QPushButton{background:#1F4B8F;color:white;border:none;border-radius:8px;padding:9px;}"
                                               "QPushButton:disabled{background:#98A2B3;}"));
            column->addWidget(save);
            state->save = save;

            // Typing updates the draft through milestonePercentEdited, and sync() then shows
            // whatever the draft holds, the status and its lock included.
            QObject::connect(percent, &QLineEdit::textChanged, view, [state](const QString &text) {
                if (state->syncing)
                    return;
                milestonePercentEdited(state->draft, text);
                state->sync();
            });
            // activated fires for a choice by the user and not for setCurrentIndex(), so this slot
            // needs no syncing test.
            QObject::connect(status, &QComboBox::activated, view, [state, status](int index) {
                state->draft.status = status->itemData(index).toInt();
                state->sync();
            });
            // Stores the text without calling sync(), because no other widget is drawn from it.
            QObject::connect(remark, &QPlainTextEdit::textChanged, view, [state, remark] { state->draft.remark = remark->toPlainText(); });
            QObject::connect(report, &QPlainTextEdit::textChanged, view, [state, report] { state->draft.report = report->toPlainText(); });
            // The slot holds the state, client and id by value, so the save it starts can finish
            // after the dialog and its connections are gone.
            QObject::connect(save, &QPushButton::clicked, view,
                             [state, guard, client, milestoneKey, close] { saveMilestoneProgress(state, guard, client, milestoneKey, close); });
            // Runs once the widgets are registered: it selects the status, hides or shows the lost
            // notice and applies the initial lock. The check that may follow relies on these
            // pointers too.
            state->sync();
            // A report sent before, whose outcome is still unknown, is taken up and checked.
            if (state->lostBody)
                checkLostMilestoneProgress(state, guard, client, milestoneKey, close);
            return view;
        },
        milestoneDialogOptions(720, wide));
    // Closed while undecided: the ledger keeps the report held, and the opener's reload checks it.
    if (state->lostBody)
        state->outcome = MilestoneSaveOutcome::unknown;
    // When the page is gone the result is reported as none, so the caller is not led to update a
    // page that no longer exists.
    co_return guard ? state->outcome : MilestoneSaveOutcome::none;
}

}  // namespace kestrin::business
