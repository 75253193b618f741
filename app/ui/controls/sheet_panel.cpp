#include "app/ui/controls/sheet_panel.h"

#include "app/ui/theme/theme.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::ui {

namespace {

constexpr int kSheetCornerRadius = 24;
constexpr int kSheetTitleGap = 12;
constexpr int kSheetTitlePixelSize = 16;
constexpr int kSheetMaxWidth = 640;

}  // namespace

SheetPanel::SheetPanel(QWidget *body, std::optional<QString> title, QWidget *trailing, double heightShare,
                       QMargins padding, QWidget *parent)
    : QWidget(parent), m_body(body), m_padding(padding), m_heightShare(heightShare)
{
    setObjectName(QStringLiteral("sheet-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(0);
    if (title || trailing) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *label = new QLabel(title.value_or(QString()), this);
        label->setObjectName(QStringLiteral("sheet-panel-title"));
        label->setTextFormat(Qt::PlainText);
        QFont font = appTheme().baseFont;
        font.setPixelSize(kSheetTitlePixelSize);
        font.setBold(true);
        label->setFont(font);
        row->addWidget(label, 1);
        if (trailing)
            row->addWidget(trailing);
        column->addLayout(row);
        column->addSpacing(kSheetTitleGap);
    }
    column->addWidget(body, 1);
}

void SheetPanel::setBottomInset(int pixels)
{
    m_bottomInset = qMax(0, pixels);
    QMargins margins = m_padding;
    margins.setBottom(m_padding.bottom() + m_bottomInset);
    layout()->setContentsMargins(margins);
    updateGeometry();
}

int SheetPanel::maximumPanelHeight() const
{
    const QWidget *host = window();
    // A panel that is its own window, or the content of a dialog (not a bottom sheet shown over
    // one), takes its share of the window behind: the dialog's height follows the panel.
    const bool dialogContent = qobject_cast<const QDialog *>(host) && !qobject_cast<const BottomSheet *>(parentWidget());
    if ((host == this || dialogContent) && host->parentWidget())
        host = host->parentWidget()->window();
    return int(m_heightShare * host->height());
}

QSize SheetPanel::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    return {natural.width(), std::min(natural.height(), maximumPanelHeight())};
}

void SheetPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box = rect();
    // Only the two top corners are rounded.
    path.addRoundedRect(box.adjusted(0, 0, 0, kSheetCornerRadius), kSheetCornerRadius, kSheetCornerRadius);
    painter.setClipRect(box);
    painter.fillPath(path, Qt::white);
}

BottomSheet::BottomSheet(QWidget *anchor, SheetPanel *panel)
    : QWidget(anchor->window()), m_panel(panel)
{
    setObjectName(QStringLiteral("bottom-sheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    panel->setParent(this);
    parentWidget()->installEventFilter(this);
    panel->installEventFilter(this);
    place();
}

BottomSheet *BottomSheet::show(QWidget *anchor, SheetPanel *panel)
{
    if (!anchor) {
        delete panel;
        return nullptr;
    }
    auto *sheet = new BottomSheet(anchor, panel);
    sheet->QWidget::show();
    sheet->raise();
    return sheet;
}

void BottomSheet::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT closed();
    close();
}

void BottomSheet::place()
{
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int width = std::min(area.width(), kSheetMaxWidth);
    const int height = std::min(m_panel->QWidget::sizeHint().height(), m_panel->maximumPanelHeight());
    m_panel->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (event->type() == QEvent::LayoutRequest && watched == m_panel)
        place();
    return false;
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (m_scrimDismisses && !m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x61));  // the modal scrim
}

}  // namespace kestrin::ui
