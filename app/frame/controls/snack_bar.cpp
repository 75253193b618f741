#include "app/frame/controls/snack_bar.h"

#include "app/frame/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kestrin::frame {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kSideMargin = 24;
constexpr int kBottomMargin = 24;

class SnackBar : public QWidget {
public:
    SnackBar(QWidget *host, const QString &text) : QWidget(host), m_host(host)
    {
        setObjectName(QStringLiteral("desktop-snack-bar"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const SnackBarSettings &s = appTheme().controls.snackBar;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("desktop-snack-bar-text"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QFont font = appTheme().baseFont;
        font.setPixelSize(s.textPixelSize);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, s.text);
        label->setPalette(palette);
        row->addWidget(label);
        m_label = label;
        host->installEventFilter(this);
        place();
    }

    void place()
    {
        const int available = qMax(0, m_host->width() - 2 * kSideMargin);
        const int natural = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 32 + 2;
        const int width = std::min({available, kMaxWidth, std::max(natural, 120)});
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        setGeometry((m_host->width() - width) / 2, m_host->height() - kBottomMargin - height, width, height);
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && event->type() == QEvent::Resize)
            place();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const SnackBarSettings &s = appTheme().controls.snackBar;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.background);
        p.drawRoundedRect(QRectF(rect()), s.radius, s.radius);
    }

private:
    QWidget *m_host;
    QLabel *m_label;
};

}  // namespace

void showSnackText(QWidget *anchor, const QString &text, int ms)
{
    if (!anchor)
        return;
    QWidget *host = anchor->window();
    // One snack bar per window: the new one replaces what is shown.
    const auto shown = host->findChildren<QWidget *>(QStringLiteral("desktop-snack-bar"), Qt::FindDirectChildrenOnly);
    qDeleteAll(shown);
    auto *bar = new SnackBar(host, text);
    bar->show();
    QTimer::singleShot(qMax(0, ms), bar, [bar] { bar->deleteLater(); });
}

}  // namespace kestrin::frame
