#include "app/backend/files/views/attachment_preview_shell.h"

#include "app/backend/app_errors.h"
#include "app/backend/files/file_kinds.h"
#include "app/backend/files/file_size_text.h"
#include "app/backend/files/local_file_opener.h"
#include "app/backend/files/save_file_as.h"
#include "app/backend/files/views/preview_parts.h"
#include "app/backend/files/views/preview_style.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::backend {

namespace ps = preview_style;

namespace {

// A white bar with a hairline on one side.
class PreviewBar : public QWidget
{
public:
    PreviewBar(bool borderBelow, QWidget *parent) : QWidget(parent), m_borderBelow(borderBelow) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(ps::kHeaderBackground));
        p.fillRect(m_borderBelow ? QRect(0, height() - 1, width(), 1) : QRect(0, 0, width(), 1),
                   QColor::fromRgb(ps::kHeaderBorder));
    }

private:
    bool m_borderBelow;
};

QString failureText(std::exception_ptr error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const StateError &state) {
        return state.message();
    } catch (...) {
        return fallback;
    }
}

}  // namespace

AttachmentPreviewShell::AttachmentPreviewShell(AttachmentPreviewFile file, bool asDialog, bool infoMode,
                                               QWidget *body, QWidget *parent)
    : QWidget(parent), m_file(std::move(file)), m_asDialog(asDialog), m_infoMode(infoMode), m_body(body)
{
    setObjectName(QStringLiteral("message-attachment-preview-shell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new PreviewBar(true, this);
    header->setObjectName(QStringLiteral("message-attachment-preview-header"));
    header->setFixedHeight(asDialog ? ps::kHeaderHeightDialog : ps::kHeaderHeightPage);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(asDialog ? 18 : 6, 0, 10, 0);
    row->setSpacing(6);
    if (!asDialog) {
        auto *back = new QToolButton(header);
        back->setObjectName(QStringLiteral("message-attachment-preview-back"));
        back->setToolTip(QStringLiteral("返回"));
        back->setAccessibleName(QStringLiteral("返回"));
        back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined,
                                       QColor::fromRgb(ui::colors::kTextPrimary), 22));
        back->setIconSize(QSize(22, 22));
        back->setFixedSize(40, 40);
        connect(back, &QToolButton::clicked, this, &AttachmentPreviewShell::closeRequested);
        row->addWidget(back);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = new QLabel(m_file.displayName, header);
    name->setObjectName(QStringLiteral("message-attachment-preview-name"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #1D2939;"));
    auto *meta = new QLabel(previewKindLabel(m_file.kind) + QStringLiteral(" · ") + formatFileSize(m_file.size), header);
    meta->setObjectName(QStringLiteral("message-attachment-preview-meta"));
    meta->setTextFormat(Qt::PlainText);
    meta->setStyleSheet(QStringLiteral("font-size: 12px; color: #667085;"));
    titles->addStretch(1);
    titles->addWidget(name);
    titles->addWidget(meta);
    titles->addStretch(1);
    row->addLayout(titles, 1);

    QPointer<AttachmentPreviewShell> self = this;
    auto wireOpen = [self](QAbstractButton *button) {
        QObject::connect(button, &QAbstractButton::clicked, self, [self] {
            if (self)
                self->openAttachmentWithSystem();
        });
    };
    auto wireSave = [self](QAbstractButton *button) {
        QObject::connect(button, &QAbstractButton::clicked, self, [self] {
            if (self)
                self->saveAttachmentAs();
        });
    };
    if (!infoMode) {
        QAbstractButton *open =
            makePreviewHeaderAction(QStringLiteral("open_in_new"), QStringLiteral("打开"), asDialog, header);
        open->setObjectName(QStringLiteral("message-attachment-preview-open"));
        QAbstractButton *save =
            makePreviewHeaderAction(QStringLiteral("save"), QStringLiteral("另存为"), asDialog, header);
        save->setObjectName(QStringLiteral("message-attachment-preview-save"));
        wireOpen(open);
        wireSave(save);
        row->addWidget(open);
        row->addWidget(save);
        m_actions << open << save;
    }
    if (asDialog) {
        auto *close = new QToolButton(header);
        close->setObjectName(QStringLiteral("message-attachment-preview-close"));
        close->setToolTip(QStringLiteral("关闭"));
        close->setAccessibleName(QStringLiteral("关闭"));
        close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined,
                                        QColor::fromRgb(ui::colors::kTextSecondary), 20));
        close->setIconSize(QSize(20, 20));
        close->setFixedSize(40, 40);
        connect(close, &QToolButton::clicked, this, &AttachmentPreviewShell::closeRequested);
        row->addWidget(close);
    }
    column->addWidget(header);

    body->setParent(this);
    column->addWidget(body, 1);

    if (infoMode) {
        auto *footer = new PreviewBar(false, this);
        footer->setObjectName(QStringLiteral("message-attachment-preview-footer"));
        auto *buttons = new QHBoxLayout(footer);
        buttons->setContentsMargins(16, 12, 16, 12);
        buttons->setSpacing(12);
        auto *save = new QPushButton(QStringLiteral("另存为"), footer);
        save->setObjectName(QStringLiteral("message-attachment-preview-footer-save"));
        ui::setButtonKind(save, ui::ButtonKind::outlined);
        auto *open = new QPushButton(QStringLiteral("打开"), footer);
        open->setObjectName(QStringLiteral("message-attachment-preview-footer-open"));
        ui::setButtonKind(open, ui::ButtonKind::filled);
        wireSave(save);
        wireOpen(open);
        buttons->addWidget(save, 1);
        buttons->addWidget(open, 1);
        m_actions << save << open;
        column->addWidget(footer);
    }
}

void AttachmentPreviewShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(ps::kShellBackground));
}

void AttachmentPreviewShell::setBusy(bool busy)
{
    m_busy = busy;
    for (QAbstractButton *button : m_actions)
        button->setEnabled(!busy);
    Q_EMIT busyChanged(busy);
}

QCoro::Task<> AttachmentPreviewShell::saveAttachmentAs()
{
    if (m_busy)
        co_return;
    QPointer<AttachmentPreviewShell> self = this;
    setBusy(true);
    const AttachmentPreviewFile file = m_file;
    std::exception_ptr failure;
    bool saved = false;
    try {
        saved = co_await saveFileAs(this, file.displayName, file.mimeType, file.path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        ui::showSnackFailure(this, failureText(failure, QStringLiteral("文件保存失败")));
    else if (saved)
        ui::showSnackText(this, QStringLiteral("文件已保存"));
    setBusy(false);
}

QCoro::Task<> AttachmentPreviewShell::openAttachmentWithSystem()
{
    if (m_busy)
        co_return;
    QPointer<AttachmentPreviewShell> self = this;
    setBusy(true);
    const AttachmentPreviewFile file = m_file;
    std::exception_ptr failure;
    try {
        co_await openLocalFile(file.mimeType, file.path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        ui::showSnackFailure(this, failureText(failure, QStringLiteral("文件打开失败")));
    setBusy(false);
}

}  // namespace kestrin::backend
