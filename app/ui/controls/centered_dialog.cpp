#include "app/ui/controls/centered_dialog.h"

#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin::ui {

QSize centeredDialogBox(QSize window, int maxWidth, double heightFactor)
{
    const int width = std::min(maxWidth, std::max(280, window.width() - 48));
    const int height = std::min(std::max(240, window.height() - 48), int(std::floor(window.height() * heightFactor)));
    return {width, height};
}

CenteredDialog::CenteredDialog(QWidget *parent)
    : BarrierDialog(parent, 16, QColor(Qt::white), OutsideClick::dismisses)
{
    setObjectName(QStringLiteral("centered-dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
}

void CenteredDialog::closeWith(QVariant value)
{
    m_value = std::move(value);
    accept();
}

QCoro::Task<std::optional<QVariant>> showCenteredDialog(QWidget *context, std::function<QWidget *(CenteredDialog *)> builder,
                                                        int maxWidth, double heightFactor)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new CenteredDialog(window);
    const QSize box = centeredDialogBox(window ? window->size() : QSize(800, 600), maxWidth, heightFactor);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    if (QWidget *content = builder(dialog))
        column->addWidget(content);
    dialog->setFixedWidth(box.width());
    dialog->setMaximumHeight(box.height());
    dialog->adjustSize();
    dialog->centreOverParent();
    dialog->open();
    // The value is read while the dialog is still alive: it is deleted on close, after "finished".
    std::optional<QVariant> value;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &value] { value = dialog->value(); });
    co_await dialogEnd(dialog);
    co_return value;
}

QCoro::Task<> showNoticeTextDialog(QWidget *context, QString title, QString body)
{
    QWidget *window = context ? context->window() : nullptr;
    const int panelMax = window ? int(window->height() * 0.72) : 400;
    co_await showCenteredDialog(context, [&](CenteredDialog *dialog) {
        auto *panel = new QWidget(dialog);
        panel->setMaximumHeight(panelMax);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(24, 22, 24, 22);
        column->setSpacing(12);
        QLabel *heading = plainTextLabel(title, panel);
        heading->setObjectName(QStringLiteral("notice-text-dialog-title"));
        QFont font = heading->font();
        font.setPixelSize(17);
        font.setBold(true);
        heading->setFont(font);
        auto *text = new QLabel(panel);
        text->setObjectName(QStringLiteral("notice-text-dialog-body"));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setText(QStringLiteral("<div style=\"line-height:160%; color:#5B6678; font-size:14px;\">%1</div>")
                          .arg(body.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
        text->setAccessibleName(body);
        auto *scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(text);
        column->addWidget(heading);
        column->addWidget(scroll, 1);
        return panel;
    });
}

}  // namespace kestrin::ui
