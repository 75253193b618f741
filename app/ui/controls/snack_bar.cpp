#include "app/ui/controls/snack_bar.h"

#include "app/ui/icons/material_icons.h"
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
constexpr int kStackSpacing = 8;
constexpr int kCloseIconSize = 16;
constexpr char kFailureProperty[] = "snackFailure";

void layOutSnackBars(QWidget *host);

// How a bar ends: a passing one after its time or when the next replaces it; a failure only by its
// close control.
enum class SnackKind { passing, failure };

class SnackBar : public QWidget {
public:
    struct Look {
        std::optional<SnackAction> action;
        std::optional<int> fixedWidth;
        std::optional<int> maxLines;
        SnackTone tone = SnackTone::neutral;
        SnackKind kind = SnackKind::passing;
    };

    SnackBar(QWidget *host, const QString &text, Look look)
        : QWidget(host), m_host(host), m_fixedWidth(look.fixedWidth), m_tone(look.tone), m_kind(look.kind)
    {
        setObjectName(QStringLiteral("desktop-snack-bar"));
        setProperty(kFailureProperty, m_kind == SnackKind::failure);
        // A plain notice lets clicks through; one with an action or a close control takes them.
        setAttribute(Qt::WA_TransparentForMouseEvents, !look.action && m_kind == SnackKind::passing);
        const SnackBarSettings &s = appTheme().controls.snackBar;
        const QColor textColour = m_tone == SnackTone::error ? appTheme().scheme.onError : s.text;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, m_kind == SnackKind::failure ? 8 : 16, 14);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("desktop-snack-bar-text"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QFont font = appTheme().baseFont;
        font.setPixelSize(s.textPixelSize);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, textColour);
        label->setPalette(palette);
        if (look.maxLines && *look.maxLines > 0)
            label->setMaximumHeight(*look.maxLines * label->fontMetrics().lineSpacing());
        row->addWidget(label, 1);
        m_label = label;
        if (look.action) {
            auto *button = new QPushButton(look.action->label, this);
            button->setObjectName(QStringLiteral("desktop-snack-bar-action"));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 0 4px; }")
                                      .arg(s.action.name()));
            connect(button, &QPushButton::clicked, this, [this, run = look.action->run] {
                dismiss();
                if (run)
                    run();
            });
            row->addWidget(button);
            m_extraWidth = button->sizeHint().width() + row->spacing();
        }
        if (m_kind == SnackKind::failure) {
            auto *close = new QPushButton(this);
            close->setObjectName(QStringLiteral("desktop-snack-bar-close"));
            close->setAccessibleName(QStringLiteral("关闭提示"));
            close->setToolTip(QStringLiteral("关闭提示"));
            close->setIcon(materialIcon(QStringLiteral("close"), IconStyle::outlined, textColour, kCloseIconSize));
            close->setIconSize(QSize(kCloseIconSize, kCloseIconSize));
            close->setFlat(true);
            close->setCursor(Qt::PointingHandCursor);
            close->setFocusPolicy(Qt::StrongFocus);
            close->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px; border-radius: 4px; }"
                                                "QPushButton:focus { border: 1px solid %1; }")
                                     .arg(textColour.name()));
            connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
            row->addWidget(close, 0, Qt::AlignTop);
            m_extraWidth = close->sizeHint().width() + row->spacing();
        }
        host->installEventFilter(this);
    }

    bool failure() const { return m_kind == SnackKind::failure; }
    bool dismissed() const { return m_dismissed; }
    QString text() const { return m_label->text(); }

    // Goes at once; the bars left close up.
    void dismiss()
    {
        if (m_dismissed)
            return;
        m_dismissed = true;
        hide();
        deleteLater();
        layOutSnackBars(m_host);
    }

    int barWidth() const
    {
        const int available = qMax(0, m_host->width() - 2 * kSideMargin);
        const int natural = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 32 + 2 + m_extraWidth;
        return m_fixedWidth ? std::min(available, *m_fixedWidth)
                            : std::min({available, kMaxWidth, std::max(natural, 120)});
    }

    int barHeight(int width) const { return heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && event->type() == QEvent::Resize)
            layOutSnackBars(m_host);
        return false;
    }

    // A click dismisses a bar with an action; a failure goes only by its close control.
    void mousePressEvent(QMouseEvent *) override
    {
        if (!failure())
            dismiss();
    }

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
    SnackKind m_kind;
    bool m_dismissed = false;
};

// The bars shown over host, oldest first.
QList<SnackBar *> snackBarsOf(QWidget *host)
{
    QList<SnackBar *> bars;
    const auto children = host->findChildren<QWidget *>(QStringLiteral("desktop-snack-bar"), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (auto *bar = dynamic_cast<SnackBar *>(child); bar && !bar->dismissed())
            bars.append(bar);
    return bars;
}

// The passing bar lowest, the failures above it, newest first; failures that no longer fit under
// the window's top wait hidden until the ones below are closed.
void layOutSnackBars(QWidget *host)
{
    const QList<SnackBar *> bars = snackBarsOf(host);
    QList<SnackBar *> order;
    for (SnackBar *bar : bars)
        if (!bar->failure())
            order.append(bar);
    for (auto bar = bars.crbegin(); bar != bars.crend(); ++bar)
        if ((*bar)->failure())
            order.append(*bar);
    int bottom = host->height() - kBottomMargin;
    bool fits = true;
    for (SnackBar *bar : std::as_const(order)) {
        const int width = bar->barWidth();
        const int height = bar->barHeight(width);
        fits = fits && (bar == order.first() || bottom - height >= kSideMargin);
        if (bar->failure())
            bar->setVisible(fits);
        if (!fits)
            continue;
        bar->setGeometry((host->width() - width) / 2, bottom - height, width, height);
        bottom -= height + kStackSpacing;
    }
    // Over the page, kept in the order shown (raising reorders the window's children).
    for (SnackBar *bar : bars)
        bar->raise();
}

// One passing snack bar per window: a new one replaces the passing one shown; failures stay.
QWidget *snackHost(QWidget *anchor)
{
    QWidget *host = anchor->window();
    const QList<SnackBar *> shown = snackBarsOf(host);
    for (SnackBar *bar : shown)
        if (!bar->failure())
            delete bar;
    return host;
}

SnackBar *showBar(QWidget *anchor, const QString &text, SnackBar::Look look)
{
    // A failure stands beside whatever is shown; a passing bar takes the passing one's place.
    QWidget *host = look.kind == SnackKind::failure ? anchor->window() : snackHost(anchor);
    auto *bar = new SnackBar(host, text, std::move(look));
    bar->show();
    layOutSnackBars(bar->parentWidget());
    return bar;
}

void endAfter(SnackBar *bar, int ms)
{
    QTimer::singleShot(qMax(0, ms), bar, [bar] { bar->dismiss(); });
}

}  // namespace

void showSnackNotice(QWidget *anchor, const QString &text, int width, int maxLines, int ms, SnackTone tone)
{
    if (!anchor)
        return;
    if (tone == SnackTone::error) {
        showSnackFailure(anchor, text, width);
        return;
    }
    endAfter(showBar(anchor, text, {std::nullopt, width, maxLines, tone, SnackKind::passing}), ms);
}

void showSnackText(QWidget *anchor, const QString &text, int ms)
{
    if (!anchor)
        return;
    endAfter(showBar(anchor, text, {}), ms);
}

QWidget *showSnackAction(QWidget *anchor, const QString &text, SnackAction action, std::optional<int> ms)
{
    if (!anchor)
        return nullptr;
    SnackBar *bar = showBar(anchor, text, {std::move(action)});
    if (ms)
        endAfter(bar, *ms);
    return bar;
}

void dismissSnack(QWidget *bar)
{
    if (auto *snack = dynamic_cast<SnackBar *>(bar))
        snack->dismiss();
}

void showSnackFailure(QWidget *anchor, const QString &text, std::optional<int> width)
{
    if (!anchor)
        return;
    const QList<SnackBar *> shown = snackBarsOf(anchor->window());
    for (SnackBar *bar : shown)
        if (bar->failure() && bar->text() == text)
            delete bar;
    showBar(anchor, text, {std::nullopt, width, std::nullopt, SnackTone::error, SnackKind::failure});
}

void showSnack(QWidget *anchor, const QString &text, SnackTone tone)
{
    if (tone == SnackTone::error)
        showSnackFailure(anchor, text);
    else
        showSnackText(anchor, text);
}

}  // namespace kestrin::ui
