/*
 * Builds the login state and its panel, puts the panel in a dialog or a bottom sheet and ties the
 * three together by signals. When the panel asks to close, its status is noted in a shared report
 * and the host is closed; the host's own closing signal then stops the state and hands the report
 * to the opener. The login flow starts last, once the host and the connections are in place.
 */
#include "app/finance/red_invoice/login/views/tax_bureau_login_host.h"

#include "app/finance/red_invoice/login/views/tax_bureau_login_panel.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/snack_bar.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

QScrollArea *scrolling(QWidget *panel)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(panel);
    return scroll;
}

// What the panel closed with, reported once when its host goes.
struct ClosingReport
{
    std::optional<TaxBureauLoginStatus> status;
    TaxBureauLoginClosed onClosed;

    // onClosed is emptied before it is called, so a second call, even one made from inside the
    // callback, finds nothing to run.
    void report()
    {
        if (auto callback = std::exchange(onClosed, nullptr))
            callback(status);
    }
};

}  // namespace

QSize taxBureauLoginDialogSize(const QSize &window)
{
    // A window of 800 by 600 gives 736 by 552; 1920 by 1080 stops at 760 by 680, and 600 by 400 at
    // 620 by 480, which is larger than the window.
    return {std::clamp(window.width() - 64, 620, 760), std::clamp(window.height() - 48, 480, 680)};
}

void openTaxBureauLogin(QWidget *anchor, TaxBureauLoginOpening opening, TaxBureauLoginClosed onClosed)
{
    if (!anchor)
        return;
    auto *state = new TaxBureauLoginState(opening.repository, opening.account, opening.status, opening.timings);
    auto *panel = new TaxBureauLoginPanel(state, opening.dialogMode);
    auto report = std::make_shared<ClosingReport>(ClosingReport{std::nullopt, std::move(onClosed)});

    if (opening.dialogMode) {
        auto *dialog = new ui::BarrierDialog(anchor->window(), 10, Qt::white, ui::OutsideClick::ignored);
        dialog->setObjectName(QStringLiteral("desktop-tax-account-auth-dialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 20);
        column->addWidget(scrolling(panel));
        dialog->setFixedSize(taxBureauLoginDialogSize(anchor->window()->size()));
        QPointer<ui::BarrierDialog> guard = dialog;
        QObject::connect(state, &TaxBureauLoginState::message, dialog, [guard](const QString &text) { ui::showSnackText(guard, text); });
        QObject::connect(panel, &TaxBureauLoginPanel::closeRequested, dialog, [guard, report](std::optional<TaxBureauLoginStatus> status) {
            report->status = std::move(status);
            if (guard)
                guard->accept();
        });
        // finished also comes when the dialog is rejected without closeRequested; the report then
        // still holds no status. The state is disposed first, so the opener's callback runs with
        // the polling already stopped.
        QObject::connect(dialog, &QDialog::finished, dialog, [state, report] {
            state->disposeTaxBureauLoginPanel();
            report->report();
        });
        dialog->open();
        state->start();
        return;
    }

    auto *sheetPanel = new ui::SheetPanel(scrolling(panel), std::nullopt, nullptr, 0.92);
    ui::BottomSheet *sheet = ui::BottomSheet::show(anchor, sheetPanel);
    if (!sheet)
        return;
    // Messages of the sheet appear over the opener's widget, which is held weakly because it may
    // go while the sheet is open.
    QPointer<QWidget> snackAnchor = anchor;
    QPointer<ui::BottomSheet> guard = sheet;
    QObject::connect(state, &TaxBureauLoginState::message, sheet, [snackAnchor](const QString &text) { ui::showSnackText(snackAnchor, text); });
    QObject::connect(panel, &TaxBureauLoginPanel::closeRequested, sheet, [guard, report](std::optional<TaxBureauLoginStatus> status) {
        report->status = std::move(status);
        if (guard)
            guard->dismiss();
    });
    QObject::connect(sheet, &ui::BottomSheet::closed, sheet, [state, report] {
        state->disposeTaxBureauLoginPanel();
        report->report();
    });
    state->start();
}

}  // namespace kestrin::finance
