#include "app/desktop/capture/capture_toolbar.h"

#include "app/desktop/capture/capture_controls.h"
#include "app/desktop/capture/capture_style.h"
#include "app/desktop/capture/screenshot_editor_state.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace kestrin::desktop {

namespace {

constexpr int kPadding = 8;

struct ToolEntry {
    CaptureTool tool;
    const char *icon;
    const char *name;
    const char *key;
};

const ToolEntry kToolEntries[] = {
    {CaptureTool::select, "crop", "重选", "desktop-screenshot-tool-select"},
    {CaptureTool::rectangle, "crop_square", "矩形", "desktop-screenshot-tool-rectangle"},
    {CaptureTool::arrow, "north_east", "箭头", "desktop-screenshot-tool-arrow"},
    {CaptureTool::pen, "edit", "画笔", "desktop-screenshot-tool-pen"},
    {CaptureTool::text, "text_fields", "文字", "desktop-screenshot-tool-text"},
};

} // namespace

CaptureToolbar::CaptureToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-screenshot-toolbar"));
    setFixedHeight(capture_style::kToolbarHeight);
    setCursor(Qt::ArrowCursor);

    m_row = new QWidget;
    m_row->setObjectName(QStringLiteral("desktop-screenshot-toolbar-row"));
    m_row->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(kPadding, 0, kPadding, 0);
    row->setSpacing(2);

    for (const ToolEntry &entry : kToolEntries) {
        auto *button =
            new CaptureToolButton(QLatin1String(entry.icon), QString::fromUtf8(entry.name), QString(), m_row);
        button->setObjectName(QLatin1String(entry.key));
        const CaptureTool tool = entry.tool;
        connect(button, &QAbstractButton::clicked, this, [this, tool] {
            if (tool == CaptureTool::select)
                Q_EMIT resetRequested();
            else
                Q_EMIT toolChosen(tool);
        });
        row->addWidget(button);
        m_tools.append(button);
    }
    row->addWidget(new CaptureToolbarSeparator(m_row));

    const auto &colors = capture_style::palette();
    for (size_t i = 0; i < colors.size(); ++i) {
        auto *swatch = new CaptureColorSwatch(colors[i], QString::fromUtf8(capture_style::kPaletteNames[i]), m_row);
        swatch->setObjectName(QStringLiteral("desktop-screenshot-color-%1").arg(i));
        const QColor color = colors[i];
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { Q_EMIT colorChosen(color); });
        row->addWidget(swatch);
        m_swatches.append(swatch);
    }

    m_widthButton = new CaptureToolButton(QStringLiteral("line_weight"), QStringLiteral("线条粗细"), QString(), m_row);
    m_widthButton->setObjectName(QStringLiteral("desktop-screenshot-width"));
    connect(m_widthButton, &QAbstractButton::clicked, this, [this] {
        Q_EMIT widthMenuRequested(QRect(m_widthButton->mapTo(this, QPoint(0, 0)), m_widthButton->size()));
    });
    row->addWidget(m_widthButton);
    row->addWidget(new CaptureToolbarSeparator(m_row));

    m_undo = new CaptureToolButton(QStringLiteral("undo"), QStringLiteral("撤销"), QStringLiteral("撤销 Ctrl+Z"), m_row);
    m_undo->setObjectName(QStringLiteral("desktop-screenshot-undo"));
    connect(m_undo, &QAbstractButton::clicked, this, &CaptureToolbar::undoRequested);
    row->addWidget(m_undo);
    row->addSpacing(4);

    m_cancel = new CaptureActionButton(QStringLiteral("取消"), false, m_row);
    m_cancel->setObjectName(QStringLiteral("desktop-screenshot-cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &CaptureToolbar::cancelRequested);
    row->addWidget(m_cancel);
    row->addSpacing(4);

    m_complete = new CaptureActionButton(QStringLiteral("完成"), true, m_row);
    m_complete->setObjectName(QStringLiteral("desktop-screenshot-complete"));
    m_complete->setLeadingIcon(QStringLiteral("check"));
    connect(m_complete, &QAbstractButton::clicked, this, &CaptureToolbar::completeRequested);
    row->addWidget(m_complete);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("desktop-screenshot-toolbar-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:horizontal { height: 4px; background: transparent; margin: 0 12px 2px 12px; }"
        "QScrollBar::handle:horizontal { background: #5F636B; border-radius: 1px; min-width: 24px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
}

void CaptureToolbar::showState(const ScreenshotEditorState &state)
{
    for (qsizetype i = 0; i < m_tools.size(); ++i)
        m_tools[i]->setSelected(CaptureTool(i) == state.tool());
    for (CaptureColorSwatch *swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->color() == state.color());
    m_undo->setEnabled(!state.annotations().isEmpty());
    m_complete->setEnabled(!state.exporting());
}

int CaptureToolbar::widthFor(int available) const
{
    const int natural = m_row->sizeHint().width();
    return std::max(0, std::min({natural, capture_style::kToolbarMaxWidth, available}));
}

void CaptureToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(capture_style::kToolbarBackground);
    painter.drawRoundedRect(QRectF(rect()), capture_style::kToolbarRadius, capture_style::kToolbarRadius);
}

} // namespace kestrin::desktop
