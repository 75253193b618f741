#include "app/ui/controls/snack_bar.h"

#include "app/ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace kestrin::ui {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kSideMargin = 24;
constexpr int kBottomMargin = 24;

class SnackBar : public QWidget {
public:
    SnackBar(QWidget *host, const QString &text, std::optional<SnackAction> action = std::nullopt,
             std::optional<int> fixedWidth = std::nullopt, std::optional<int> maxLines = std::nullopt,
             SnackTone tone = SnackTone::neutral)
        : QWidget(host), m_host(host), m_fixedWidth(fixedWidth), m_tone(tone)
    {
        setObjectName(QStringLiteral("desktop-snack-bar"));
        // A plain notice lets clicks through; one with an action takes them (a click dismisses it).
        setAttribute(Qt::WA_TransparentForMouseEvents, !action.has_value());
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
        palette.setColor(QPalette::WindowText, tone == SnackTone::error ? appTheme().scheme.onError : s.text);
        label->setPalette(palette);
        if (maxLines && *maxLines > 0)
            label->setMaximumHeight(*maxLines * label->fontMetrics().lineSpacing());
        row->addWidget(label, 1);
        m_label = label;
        if (action) {
            auto *button = new QPushButton(action->label, this);
            button->setObjectName(QStringLiteral("desktop-snack-bar-action"));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 0 4px; }")
                                      .arg(s.action.name()));
            connect(button, &QPushButton::clicked, this, [this, run = action->run] {
                deleteLater();
                if (run)
                    run();
            });
            row->addWidget(button);
            m_extraWidth = button->sizeHint().width() + row->spacing();
        }
        host->installEventFilter(this);
        place();
    }

    void place()
    {
        const int available = qMax(0, m_host->width() - 2 * kSideMargin);
        const int natural = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 32 + 2 + m_extraWidth;
        const int width = m_fixedWidth ? std::min(available, *m_fixedWidth)
                                       : std::min({available, kMaxWidth, std::max(natural, 120)});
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

    void mousePressEvent(QMouseEvent *) override { deleteLater(); }

    void paintEvent(QPaintEvent *) override
    {
        const SnackBarSettings &s = appTheme().controls.snackBar;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_tone == SnackTone::error ? appTheme().scheme.error : s.background);
        p.drawRoundedRect(QRectF(rect()), s.radius, s.radius);
    }

private:
    QWidget *m_host;
    QLabel *m_label;
    int m_extraWidth = 0;
    std::optional<int> m_fixedWidth;
    SnackTone m_tone;
};

// One snack bar per window: a new one replaces what is shown.
QWidget *snackHost(QWidget *anchor)
{
    QWidget *host = anchor->window();
    const auto shown = host->findChildren<QWidget *>(QStringLiteral("desktop-snack-bar"), Qt::FindDirectChildrenOnly);
    qDeleteAll(shown);
    return host;
}

}  // namespace

void showSnackNotice(QWidget *anchor, const QString &text, int width, int maxLines, int ms, SnackTone tone)
{
    if (!anchor)
        return;
    auto *bar = new SnackBar(snackHost(anchor), text, std::nullopt, width, maxLines, tone);
    bar->show();
    QTimer::singleShot(qMax(0, ms), bar, [bar] { bar->deleteLater(); });
}

void showSnackText(QWidget *anchor, const QString &text, int ms)
{
    if (!anchor)
        return;
    auto *bar = new SnackBar(snackHost(anchor), text);
    bar->show();
    QTimer::singleShot(qMax(0, ms), bar, [bar] { bar->deleteLater(); });
}

void showSnackAction(QWidget *anchor, const QString &text, SnackAction action, std::optional<int> ms)
{
    if (!anchor)
        return;
    auto *bar = new SnackBar(snackHost(anchor), text, std::move(action));
    bar->show();
    if (ms)
        QTimer::singleShot(qMax(0, *ms), bar, [bar] { bar->deleteLater(); });
}

}  // namespace kestrin::ui
