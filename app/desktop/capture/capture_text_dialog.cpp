#include "app/desktop/capture/capture_text_dialog.h"

#include "app/desktop/capture/capture_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::desktop {

namespace {

// The prompt's white, rounded card.
class PromptCard : public QWidget {
public:
    explicit PromptCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), capture_style::kPromptRadius, capture_style::kPromptRadius);
    }
};

} // namespace

CaptureTextDialog::CaptureTextDialog(QWidget *editor) : QWidget(editor)
{
    setObjectName(QStringLiteral("desktop-screenshot-text-dialog"));
    setWindowTitle(QStringLiteral("添加文字"));
    setCursor(Qt::ArrowCursor);
    hide();

    m_card = new PromptCard(this);
    m_card->setObjectName(QStringLiteral("desktop-screenshot-text-card"));
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("添加文字"), m_card);
    title->setObjectName(QStringLiteral("desktop-screenshot-text-title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    QPalette dark = title->palette();
    dark.setColor(QPalette::WindowText, capture_style::kPromptText);
    title->setPalette(dark);
    column->addWidget(title);

    m_field = new QPlainTextEdit(m_card);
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
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_card);
    cancel->setObjectName(QStringLiteral("desktop-screenshot-text-cancel"));
    connect(cancel, &QPushButton::clicked, this, &CaptureTextDialog::reject);
    actions->addWidget(cancel);
    m_ok = new QPushButton(QStringLiteral("确定"), m_card);
    m_ok->setObjectName(QStringLiteral("desktop-screenshot-text-ok"));
    connect(m_ok, &QPushButton::clicked, this, &CaptureTextDialog::submit);
    actions->addWidget(m_ok);
    column->addLayout(actions);
    m_card->adjustSize();
}

void CaptureTextDialog::open()
{
    fitToEditor();
    show();
    m_field->setFocus(Qt::OtherFocusReason);
}

void CaptureTextDialog::fitToEditor()
{
    if (QWidget *editor = parentWidget())
        setGeometry(editor->rect());
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    raise();
}

QString CaptureTextDialog::text() const
{
    return m_field->toPlainText().trimmed();
}

void CaptureTextDialog::submit()
{
    if (!text().isEmpty())
        finish(true);
}

void CaptureTextDialog::reject()
{
    finish(false);
}

void CaptureTextDialog::finish(bool accepted)
{
    if (m_finished)
        return;
    m_finished = true;
    hide();
    Q_EMIT finished(accepted);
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
    return QWidget::eventFilter(watched, event);
}

void CaptureTextDialog::keyPressEvent(QKeyEvent *event)
{
    // A key the prompt's controls leave alone never reaches the editor below (Enter would export).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()))
            button->click();
        else
            submit();
    }
    event->accept();
}

void CaptureTextDialog::mousePressEvent(QMouseEvent *event)
{
    // A click outside the card neither closes the prompt nor reaches the canvas.
    event->accept();
}

void CaptureTextDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), capture_style::kPromptBarrier);
}

} // namespace kestrin::desktop
