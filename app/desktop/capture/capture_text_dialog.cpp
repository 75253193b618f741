#include "app/desktop/capture/capture_text_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::desktop {

CaptureTextDialog::CaptureTextDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("desktop-screenshot-text-dialog"));
    setWindowTitle(QStringLiteral("添加文字"));
    // Only the overlay is blocked: the main window of the same process stays usable.
    setWindowModality(Qt::WindowModal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("添加文字"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("desktop-screenshot-text-field"));
    m_field->setPlaceholderText(QStringLiteral("输入标注内容"));
    m_field->setTabChangesFocus(true);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #8A9099; border-radius: 4px; padding: 4px 6px; }"
                                          "QPlainTextEdit:focus { border: 2px solid #1E88E5; }"));
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    m_field->setFixedSize(360, 3 * lineHeight + 22);
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("desktop-screenshot-text-cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("desktop-screenshot-text-ok"));
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CaptureTextDialog::submit);
    actions->addWidget(m_ok);
    column->addLayout(actions);

    m_field->setFocus(Qt::OtherFocusReason);
}

QString CaptureTextDialog::text() const
{
    return m_field->toPlainText().trimmed();
}

void CaptureTextDialog::submit()
{
    if (!text().isEmpty())
        accept();
}

bool CaptureTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter submits the field like "确定"; Shift+Enter starts a new line.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            submit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrin::desktop
