#include "app/ui/controls/biz_dialog.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QCoroSignal>
#include <QPointer>
#include <QWindow>

namespace kestrin::ui {

QCoro::Task<> showBizDialog(QWidget *context, std::function<QWidget *(BizCloseAction close)> build, BizDialogOptions options)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!options.centred) {
        auto holder = std::make_shared<QPointer<BottomSheet>>();
        QWidget *content = build([holder] {
            if (*holder)
                (*holder)->dismiss();
        });
        auto *panel = new SheetPanel(content);
        BottomSheet *sheet = BottomSheet::show(context, panel);
        if (!sheet)
            co_return;
        if (!options.dialogKey.isEmpty())
            sheet->setObjectName(options.dialogKey);
        *holder = sheet;
        co_await untilSheetClosed(sheet);
        co_return;
    }
    auto *dialog = new BarrierDialog(window, 14, Qt::white, OutsideClick::dismisses);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!options.dialogKey.isEmpty())
        dialog->setObjectName(options.dialogKey);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 18);
    QPointer<QDialog> guard = dialog;
    QWidget *content = build([guard] {
        if (guard)
            guard->accept();
    });
    content->setParent(dialog);
    column->addWidget(content);
    const int windowHeight = window ? window->height() : 800;
    const int windowWidth = window ? window->width() : 1200;
    const int width = qMin(options.maxWidth, windowWidth - 64);
    const int height = qMin(options.contentHeight > 0 ? options.contentHeight + 36 : dialog->sizeHint().height(),
                            int(windowHeight * 0.88));
    dialog->resize(qMax(200, width), qMax(120, height));
    auto *close = new QPushButton(dialog);
    close->setObjectName(options.closeKey);
    close->setToolTip(QStringLiteral("关闭"));
    close->setIcon(materialIcon(QStringLiteral("close"), IconStyle::outlined, QColor("#52627A"), 18));
    setButtonKind(close, ButtonKind::icon);
    close->setFixedSize(30, 30);
    close->move(dialog->width() - 36, 6);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->open();
    co_await dialogEnd(dialog);
}

}  // namespace kestrin::ui

