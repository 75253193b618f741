/*
 * Builds the widgets of the tax filing screens from plain values and records. The callers pass
 * texts, colours or a record; the wording and tones of jobs, batches and payments come from the
 * presentation functions, and the shared helpers turn them into fonts, palettes and style sheets.
 * The widgets keep no link to their record, so a change is shown by building a new one, for which
 * coalescedRenderTimer gives a screen a deferred rebuild. Clicks leave through the callbacks the
 * caller hands in, and ownership follows the parent passed to each function.
 */
#include "app/finance/tax_filing/views/filing_status_views.h"

#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

namespace {

// Writes the colour as #AARRGGBB, which Qt style sheets accept. The alpha matters for the payment
// banner: pure red at an alpha of 0.06 becomes "#0fff0000", while the plain name would give an
// opaque "#ff0000".
QString filingColourCss(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

QLabel *statusIcon(const QString &icon, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, colour, size));
    // Fixed to the icon's size, so a layout can neither stretch nor squeeze it.
    label->setFixedSize(size, size);
    return label;
}

// Starts from the label's current font and palette, so the family and the other colour roles are
// kept. Both getters return copies, which is why they are set back after the change.
void styleFilingLabel(QLabel *label, const QColor &colour, int pixelSize, bool bold)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

QTimer *coalescedRenderTimer(QObject *owner, std::function<void()> render)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    // A zero interval fires when control is back in the event loop, after the handler that called
    // start() has returned. Starting a running timer restarts it, so three start() calls in one
    // handler end in one timeout. Nothing runs until the first start().
    timer->setInterval(0);
    // With the owner as context the connection ends with it, so render may use the owner's
    // members.
    QObject::connect(timer, &QTimer::timeout, owner, std::move(render));
    return timer;
}

// The object name doubles as the style sheet's selector: it limits the border and background to
// the card and keeps them off the widgets inside. Callers must therefore leave the name as it is
// and identify a card in another way, as the record cards do with their accessible name.
QFrame *filingCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("tax-filing-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#tax-filing-card { background: white; border: 1px solid %1; border-radius: %2px; }")
                            .arg(filingColourCss(style::kBorder))
                            .arg(style::kCardRadius));
    return card;
}

QLabel *filingLabel(const QString &text, const QColor &colour, int pixelSize, bool bold, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    styleFilingLabel(label, colour, pixelSize, bold);
    return label;
}

// Gives up the text's natural width: the Ignored policy makes the layout disregard the size hint,
// so a long text is cut instead of widening its row. The label then needs a stretch factor or a
// column of its own to get any width, unless the caller sets another policy, as refreshJobChip
// does.
QLabel *filingElidedLabel(const QString &text, const QColor &colour, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new ui::ElidedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    styleFilingLabel(label, colour, pixelSize, bold);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton *filingButton(const QString &label, const QString &icon, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(key);
    // An empty icon name means a button with text alone.
    if (!icon.isEmpty())
        button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, style::kDarkText, 18));
    return button;
}

QFrame *horizontalDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(filingColourCss(style::kBorder)));
    return line;
}

// The button toggles by itself; making the parts of one choice exclude each other is left to the
// caller, as no group is set up here. In the style sheet %2 stands twice, so the text and the
// border share one colour.
QPushButton *segmentButton(const QString &label, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setCheckable(true);
    button->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; color: %2; border-color: %2; }")
                              .arg(filingColourCss(style::kBlueTone.background), filingColourCss(style::kProgress)));
    return button;
}

// An empty title leaves out the heading and its spacing. The content may arrive with another
// parent or none: adding it to the card's layout makes the card its owner.
QFrame *titledFilingCard(const QString &title, QWidget *content, QWidget *parent)
{
    QFrame *card = filingCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    if (!title.isEmpty())
        column->addWidget(filingLabel(title, style::kDarkText, 15, true, card));
    column->addWidget(content);
    return card;
}

QLabel *filingStatusChip(const QString &text, const QColor &background, const QColor &foreground, QWidget *parent)
{
    QLabel *chip = ui::plainTextLabel(text, parent);
    // No selector: the keys callers give the chip must not lose its look.
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 4px; padding: 2px 8px; font-weight: 600; font-size: 12px;")
                            .arg(filingColourCss(background), filingColourCss(foreground)));
    // Maximum keeps the chip at the width of its text, where a wider row would otherwise stretch
    // its background.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// The tone is looked up from the very text shown, so callers pass the finished label and not a raw
// status code.
QLabel *toneChip(const QString &text, QWidget *parent)
{
    const style::Tone tone = statusTone(text);
    return filingStatusChip(text, tone.background, tone.foreground, parent);
}

// A push button with labels laid out inside it, to get an icon and two lines of text in one
// clickable area. onTap must hold a function, since calling an empty one throws.
QPushButton *filingPeriodField(const QString &period, std::function<void()> onTap, QWidget *parent)
{
    auto *field = new QPushButton(parent);
    field->setObjectName(QStringLiteral("desktop-tax-filing-period"));
    field->setToolTip(QStringLiteral("选择申报所属期"));
    // A push button takes its size hint from its own text and icon, not from a layout put on it;
    // with neither set here, the width and the minimum height have to be given by hand.
    field->setFixedWidth(style::kPeriodFieldWidth);
    field->setMinimumHeight(44);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(10, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(statusIcon(QStringLiteral("calendar_month"), style::kSecondaryText, 18, field));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(filingLabel(QStringLiteral("申报所属期"), style::kSecondaryText, 11, false, field));
    QLabel *value = filingElidedLabel(periodTitle(period), style::kDarkText, 14, true, field);
    value->setObjectName(QStringLiteral("desktop-tax-filing-period-text"));
    texts->addWidget(value);
    row->addLayout(texts, 1);
    row->addWidget(statusIcon(QStringLiteral("expand_more"), style::kSecondaryText, 18, field));
    // Lets a press anywhere on the field reach the button and not the label under the pointer. The
    // loop has to come after the last label is added, since findChildren() sees just those that
    // exist by then.
    for (QLabel *label : field->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(field, &QPushButton::clicked, field, [onTap = std::move(onTap)] { onTap(); });
    return field;
}

QWidget *refreshJobChip(const FilingRefreshJob &job, QWidget *parent)
{
    const JobLook look = refreshJobLook(job);
    auto *chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("desktop-tax-filing-job-chip"));
    // The chip shows the short text alone, so the job's message is put in the tooltip.
    chip->setToolTip(ui::plainToolTip(look.chipText + QStringLiteral("：") + job.message));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(statusIcon(look.icon, look.colour, 14, chip));
    QLabel *text = filingElidedLabel(look.chipText, style::kSecondaryText, 12, false, chip);
    text->setObjectName(QStringLiteral("desktop-tax-filing-job-chip-text"));
    // Undoes the Ignored policy from filingElidedLabel. The chip is limited to its size hint, and
    // an ignored label counts as zero width in it, which would leave room for little more than the
    // icon.
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(text);
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// The wider counterpart of refreshJobChip: it draws on the same JobLook, but shows the line text
// over up to two lines where the chip has one.
QWidget *refreshJobLine(const FilingRefreshJob &job, QWidget *parent)
{
    const JobLook look = refreshJobLook(job);
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("desktop-tax-filing-job-line"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Aligned to the top, so the icon stays beside the first line when the text takes two.
    row->addWidget(statusIcon(look.icon, look.colour, 18, line), 0, Qt::AlignTop);
    // Built directly because filingElidedLabel returns a plain QLabel, which has no
    // setMaximumLines(); the font, colour and width policy are therefore set by hand below.
    auto *text = new ui::ElidedLabel(look.lineText, line);
    text->setObjectName(QStringLiteral("desktop-tax-filing-job-line-text"));
    text->setMaximumLines(2);
    styleFilingLabel(text, style::kSecondaryText, 12, false);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    return line;
}

// Like filingPeriodField, a button carrying its own row of labels, so its height is set by hand
// and its labels let the mouse through. The status is the raw value and is translated here. onTap
// must hold a function.
QPushButton *latestBatchCard(const QString &batchNo, const QString &status, std::function<void()> onTap, QWidget *parent)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("desktop-tax-filing-latest-batch"));
    // The selector repeats the object name set above; changing one without the other loses the
    // card's look.
    card->setStyleSheet(QStringLiteral("#desktop-tax-filing-latest-batch { background: %1; border: none; border-radius: 8px;"
                                       " text-align: left; }")
                            .arg(filingColourCss(style::kBlueTone.background)));
    card->setMinimumHeight(40);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(statusIcon(QStringLiteral("schedule"), style::kProgress, 18, card));
    QLabel *text = filingElidedLabel(QStringLiteral("批次 ") + batchNo + QStringLiteral(" · ") + recordStatusLabel(status),
                                     style::kDarkText, 13, false, card);
    text->setObjectName(QStringLiteral("desktop-tax-filing-latest-batch-text"));
    row->addWidget(text, 1);
    row->addWidget(statusIcon(QStringLiteral("chevron_right"), style::kSecondaryText, 18, card));
    for (QLabel *label : card->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(card, &QPushButton::clicked, card, [onTap = std::move(onTap)] { onTap(); });
    return card;
}

// One colour, chosen from the status, drives the whole banner: the label and the mark use it in
// full, the fill and border as tints. The row gives its spare width to the texts, so a long
// message is cut while the amount keeps its place on the right.
QFrame *paymentProgressBanner(const PaymentProgress &progress, QWidget *parent)
{
    const QColor colour = paymentBannerColour(progress.status);
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("desktop-tax-filing-payment-banner"));
    // The tints are made on copies, as the full colour is still needed for the mark and the label.
    // Alphas of 0.06 and 0.24 come out as 0f and 3d in the style sheet.
    QColor fill = colour;
    fill.setAlphaF(0.06f);
    QColor border = colour;
    border.setAlphaF(0.24f);
    banner->setStyleSheet(QStringLiteral("#desktop-tax-filing-payment-banner { background: %1; border: 1px solid %2; border-radius: 10px; }")
                              .arg(filingColourCss(fill), filingColourCss(border)));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    // Three cases: a payment in progress gets the spinning ring, "success" a check mark, and any
    // other status, failures and unknown values included, the info mark. The ring and the mark
    // have different keys, so the two can be told apart.
    if (isPaymentInProgress(progress.status)) {
        auto *ring = new ui::ProgressRing(18, banner);
        ring->setObjectName(QStringLiteral("desktop-tax-filing-payment-spinner"));
        ring->setColor(colour);
        row->addWidget(ring, 0, Qt::AlignTop);
    } else {
        QLabel *mark = statusIcon(progress.status == QLatin1String("success") ? QStringLiteral("check_circle") : QStringLiteral("info"),
                                 colour, 18, banner);
        mark->setObjectName(QStringLiteral("desktop-tax-filing-payment-mark"));
        row->addWidget(mark, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *label = filingLabel(paymentStatusLabel(progress), colour, 14, true, banner);
    label->setObjectName(QStringLiteral("desktop-tax-filing-payment-label"));
    texts->addWidget(label);
    // Without a message the batch number fills the second line: an empty message with batch "P12"
    // gives "缴款批次 P12".
    auto *message = new ui::ElidedLabel(progress.message.isEmpty() ? QStringLiteral("缴款批次 ") + progress.paymentBatchNo : progress.message, banner);
    message->setObjectName(QStringLiteral("desktop-tax-filing-payment-message"));
    message->setMaximumLines(2);
    styleFilingLabel(message, style::kSecondaryText, 12, false);
    message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    row->addWidget(filingLabel(formatTaxAmount(progress.amount) + QStringLiteral(" 元"), style::kDarkText, 15, true, banner));
    return banner;
}

// The fixed label width lines up the values of rows placed under each other. A long value wraps
// and makes the row taller, and the label stays level with its first line.
QWidget *dialogValueRow(const QString &label, const QString &value, bool emphasised, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 2, 0, 2);
    QLabel *name = filingLabel(label, style::kSecondaryText, 13, false, rowWidget);
    name->setFixedWidth(style::kValueLabelWidth);
    row->addWidget(name, 0, Qt::AlignTop);
    QLabel *text = emphasised ? filingLabel(value, style::kSuccess, 18, true, rowWidget) : filingLabel(value, style::kDarkText, 13, true, rowWidget);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return rowWidget;
}

// The message wraps, so the notice grows in height with long texts. The style sheet finds the
// label by the object name set here, so a caller that renames it loses the notice's colours and
// padding.
QLabel *filingErrorNotice(const QString &message, QWidget *parent)
{
    QLabel *notice = ui::plainTextLabel(message, parent);
    notice->setObjectName(QStringLiteral("desktop-tax-filing-error-notice"));
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("#desktop-tax-filing-error-notice { color: %1; background: %2; border-radius: 8px; padding: 10px 12px; }")
                              .arg(filingColourCss(style::kNoticeText), filingColourCss(style::kNoticeBackground)));
    return notice;
}

// The index must differ between notices shown together, since it forms the keys: index 0 gives
// "desktop-tax-filing-notice-0" with "-text" and "-close" added for the parts.
QWidget *filingLastingNotice(int index, const QString &message, std::function<void()> onRead, QWidget *parent)
{
    auto *card = new QFrame(parent);
    const QString key = QStringLiteral("desktop-tax-filing-notice-") + QString::number(index);
    card->setObjectName(key);
    // The selector keeps the background and rounding on the card; without it the label and the
    // button inside would inherit them.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(key, filingColourCss(style::kNoticeBackground)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    QLabel *text = ui::plainTextLabel(message, card);
    text->setObjectName(key + QStringLiteral("-text"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(filingColourCss(style::kNoticeText)));
    row->addWidget(text, 1);
    auto *read = new QPushButton(QStringLiteral("知道了"), card);
    read->setObjectName(key + QStringLiteral("-close"));
    read->setProperty("kind", QStringLiteral("text"));
    // The click does no more than run onRead. The card stays where it is until the caller forgets
    // the message and rebuilds or removes it.
    QObject::connect(read, &QPushButton::clicked, read, std::move(onRead));
    row->addWidget(read, 0, Qt::AlignTop);
    return card;
}

// The scroll area keeps the message and the button reachable in a low window. In a tall one the
// equal stretches above and below centre them.
QWidget *workbenchReloadView(const QString &message, std::function<void()> onReload, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("desktop-tax-filing-reload-view"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(statusIcon(QStringLiteral("receipt_long"), style::kFaintIcon, 56, content), 0, Qt::AlignHCenter);
    QLabel *text = filingLabel(message, style::kSecondaryText, 14, false, content);
    text->setObjectName(QStringLiteral("desktop-tax-filing-reload-message"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    QPushButton *reload = filingButton(QStringLiteral("重新加载"), QStringLiteral("refresh"), QStringLiteral("desktop-tax-filing-reload"), content);
    QObject::connect(reload, &QPushButton::clicked, reload, [onReload = std::move(onReload)] { onReload(); });
    column->addWidget(reload, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Set last, because a scroll area expects the widget's layout to be in place when it takes the
    // widget over.
    scroll->setWidget(content);
    return scroll;
}

}  // namespace kestrin::finance::tax_filing
