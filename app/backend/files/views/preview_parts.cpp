#include "app/backend/files/views/preview_parts.h"

#include "app/backend/files/file_kinds.h"
#include "app/backend/files/file_size_text.h"
#include "app/backend/files/views/preview_style.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::backend {

namespace ps = preview_style;

QAbstractButton *makePreviewHeaderAction(const QString &iconName, const QString &label, bool asDialog, QWidget *parent)
{
    if (asDialog) {
        auto *button = new QPushButton(label, parent);
        ui::setButtonKind(button, ui::ButtonKind::text);
        button->setIcon(ui::materialIcon(iconName, ui::IconStyle::outlined, QColor::fromRgb(ps::kHeaderActionText),
                                         ps::kHeaderActionIcon));
        button->setIconSize(QSize(ps::kHeaderActionIcon, ps::kHeaderActionIcon));
        button->setStyleSheet(QStringLiteral("QPushButton { color: #475467; font-size: 12px; }"));
        return button;
    }
    auto *button = new QToolButton(parent);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIcon(ui::materialIcon(iconName, ui::IconStyle::outlined, QColor::fromRgb(ps::kHeaderActionText),
                                     ps::kHeaderActionPageIcon));
    button->setIconSize(QSize(ps::kHeaderActionPageIcon, ps::kHeaderActionPageIcon));
    button->setFixedSize(40, 40);
    return button;
}

TextPreviewView::TextPreviewView(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("message-text-inline-preview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("message-text-inline-preview-text"));
    m_edit->setReadOnly(true);
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setAcceptRichText(false);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setStyleSheet(
        QStringLiteral("QTextEdit { background: #FFFFFF; border: none; padding: 18px 20px 32px 20px; }"));
    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Microsoft YaHei UI"), QStringLiteral("monospace"),
                      QStringLiteral("Noto Sans Mono CJK SC")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(ps::kTextPreviewPixelSize);
    m_edit->document()->setDefaultFont(font);
    m_edit->setPlainText(text);
    QTextCursor cursor(m_edit->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(ps::kTextPreviewLineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(spacing);
    m_edit->moveCursor(QTextCursor::Start);
    layout->addWidget(m_edit);
}

QString TextPreviewView::text() const
{
    return m_edit->toPlainText();
}

QString previewKindHint(MessageAttachmentPreviewKind kind)
{
    switch (kind) {
    case MessageAttachmentPreviewKind::pdf:
        return QStringLiteral("文件较大，点击“打开”使用电脑中的默认程序查看。");
    case MessageAttachmentPreviewKind::text:
        return QStringLiteral("文本文件较大，点击“打开”使用电脑中的默认程序查看。");
    case MessageAttachmentPreviewKind::office:
        return QStringLiteral("点击“打开”，将使用电脑中的默认程序查看此文件。");
    case MessageAttachmentPreviewKind::archive:
        return QStringLiteral("点击“打开”使用电脑中的默认程序处理，或另存到本地。");
    case MessageAttachmentPreviewKind::external:
        return QStringLiteral("点击“打开”使用电脑中的默认程序查看，或另存到本地。");
    case MessageAttachmentPreviewKind::blocked:
        return QStringLiteral("出于安全原因，不支持打开此类文件。");
    }
    return QString();
}

QRgb previewKindColor(MessageAttachmentPreviewKind kind)
{
    switch (kind) {
    case MessageAttachmentPreviewKind::pdf:
        return ps::kKindPdf;
    case MessageAttachmentPreviewKind::text:
        return ps::kKindText;
    case MessageAttachmentPreviewKind::office:
        return ps::kKindOffice;
    case MessageAttachmentPreviewKind::archive:
        return ps::kKindArchive;
    case MessageAttachmentPreviewKind::external:
        return ps::kKindExternal;
    case MessageAttachmentPreviewKind::blocked:
        return ps::kKindBlocked;
    }
    return ps::kKindExternal;
}

namespace {

// PDF, text document, article, zip folder, file, blocked shield.
QString previewKindIconName(MessageAttachmentPreviewKind kind)
{
    switch (kind) {
    case MessageAttachmentPreviewKind::pdf:
        return QStringLiteral("picture_as_pdf");
    case MessageAttachmentPreviewKind::text:
        return QStringLiteral("description");
    case MessageAttachmentPreviewKind::office:
        return QStringLiteral("article");
    case MessageAttachmentPreviewKind::archive:
        return QStringLiteral("folder_zip");
    case MessageAttachmentPreviewKind::external:
        return QStringLiteral("insert_drive_file");
    case MessageAttachmentPreviewKind::blocked:
        return QStringLiteral("gpp_bad");
    }
    return QStringLiteral("insert_drive_file");
}

class KindTile : public QWidget
{
public:
    KindTile(MessageAttachmentPreviewKind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
    {
        setObjectName(QStringLiteral("message-file-card-icon"));
        setFixedSize(ps::kCardTile, ps::kCardTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRgb color = previewKindColor(m_kind);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::colors::withOpacity(color, 0.10));
        p.drawRoundedRect(QRectF(rect()), 18, 18);
        const QPixmap icon = ui::materialPixmap(previewKindIconName(m_kind), ui::IconStyle::outlined,
                                                QColor::fromRgb(color), ps::kCardIcon, devicePixelRatioF());
        p.drawPixmap((width() - ps::kCardIcon) / 2, (height() - ps::kCardIcon) / 2, icon);
    }

private:
    MessageAttachmentPreviewKind m_kind;
};

}  // namespace

PreviewFileCard::PreviewFileCard(const AttachmentPreviewFile &file, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("message-file-card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #FFFFFF; }"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new KindTile(file.kind, content), 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto *name = new QLabel(file.displayName, content);
    name->setObjectName(QStringLiteral("message-file-card-name"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignHCenter);
    name->setMaximumWidth(ps::kCardHintMaxWidth);
    name->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; color: #1D2939;").arg(ps::kCardNamePixelSize));
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto *meta = new QLabel(previewKindLabel(file.kind) + QStringLiteral(" · ") + formatFileSize(file.size), content);
    meta->setObjectName(QStringLiteral("message-file-card-meta"));
    meta->setTextFormat(Qt::PlainText);
    meta->setStyleSheet(QStringLiteral("font-size: 13px; color: #667085;"));
    column->addWidget(meta, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    auto *hint = new QLabel(previewKindHint(file.kind), content);
    hint->setObjectName(QStringLiteral("message-file-card-hint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setMaximumWidth(ps::kCardHintMaxWidth);
    hint->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(QColor::fromRgb(previewKindColor(file.kind)).name()));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

PreviewErrorView::PreviewErrorView(const QString &message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("message-preview-error"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("message-preview-error-icon"));
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined,
                                       QColor::fromRgb(ps::kErrorIcon), ps::kErrorIconSize, icon->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("message-preview-error-text"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setStyleSheet(QStringLiteral("font-size: 13px; color: #1D2939;"));
    column->addWidget(m_message);
    column->addSpacing(14);
    auto *reload = new QPushButton(QStringLiteral("重新加载"), this);
    reload->setObjectName(QStringLiteral("message-preview-error-retry"));
    ui::setButtonKind(reload, ui::ButtonKind::outlined);
    reload->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined,
                                     QColor::fromRgb(ui::colors::kPrimary), 18));
    connect(reload, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    column->addWidget(reload, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

QString PreviewErrorView::message() const
{
    return m_message->text();
}

}  // namespace kestrin::backend
