#include "app/desktop/capture/capture_width_menu.h"

#include "app/ui/icons/material_icons.h"
#include "app/desktop/capture/capture_style.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::desktop {

namespace {

const char *const kWidthNames[] = {"细线", "标准", "粗线"};

// The dark, rounded ground of the entries.
class MenuPanel : public QWidget {
public:
    explicit MenuPanel(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(capture_style::kToolbarBackground);
        painter.drawRoundedRect(QRectF(rect()), capture_style::kMenuRadius, capture_style::kMenuRadius);
    }
};

// One entry: a check mark when it is the current width, white text, a lighter ground under the pointer.
class MenuEntry : public QAbstractButton {
public:
    MenuEntry(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setAutoExclusive(true);
        setAttribute(Qt::WA_Hover);
        setFixedSize(capture_style::kMenuItemWidth, capture_style::kMenuItemHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), capture_style::kMenuItemHover);
        if (isChecked())
            painter.drawPixmap(QRectF(10, (height() - 16) / 2.0, 16, 16),
                               ui::materialPixmap(QStringLiteral("check"), ui::IconStyle::round, Qt::white, 16,
                                                  devicePixelRatioF()),
                               QRectF());
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(34, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

CaptureWidthMenu::CaptureWidthMenu(QWidget *editor) : QWidget(editor)
{
    setObjectName(QStringLiteral("desktop-screenshot-width-menu"));
    setCursor(Qt::ArrowCursor);
    hide();

    m_panel = new MenuPanel(this);
    m_panel->setObjectName(QStringLiteral("desktop-screenshot-width-panel"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    for (size_t i = 0; i < capture_style::kStrokeWidths.size(); ++i) {
        auto *entry = new MenuEntry(QString::fromUtf8(kWidthNames[i]), m_panel);
        entry->setObjectName(QStringLiteral("desktop-screenshot-width-%1").arg(i));
        const double width = capture_style::kStrokeWidths[i];
        connect(entry, &QAbstractButton::clicked, this, [this, width] {
            hide();
            Q_EMIT widthChosen(width);
        });
        column->addWidget(entry);
        m_entries.append(entry);
    }
    m_panel->adjustSize();
}

void CaptureWidthMenu::popup(const QRect &anchor)
{
    m_anchor = anchor;
    fitToEditor();
    show();
}

void CaptureWidthMenu::fitToEditor()
{
    if (QWidget *editor = parentWidget())
        setGeometry(editor->rect());
    const QSize panel = m_panel->size();
    const int x = std::clamp(m_anchor.left(), 0, std::max(0, width() - panel.width()));
    int y = m_anchor.bottom() + 1 + capture_style::kMenuGap;
    if (y + panel.height() > height())
        y = std::max(0, m_anchor.top() - capture_style::kMenuGap - panel.height());
    m_panel->move(x, y);
    raise();
}

void CaptureWidthMenu::showWidth(double width)
{
    for (size_t i = 0; i < capture_style::kStrokeWidths.size(); ++i)
        m_entries[qsizetype(i)]->setChecked(capture_style::kStrokeWidths[i] == width);
}

void CaptureWidthMenu::mousePressEvent(QMouseEvent *event)
{
    // Outside the panel: the menu closes and the click does nothing else, as with a pop-up menu.
    event->accept();
    hide();
}

} // namespace kestrin::desktop
