/*
 * Builds the submission bar as one frame, with the texts on the left and the submit button on the
 * right. submissionBarTexts() turns the figures and the submitting flag into the wording, the icon
 * and whether the button is enabled. The bar keeps none of its inputs, so changed figures need a
 * new bar.
 */
#include "app/finance/tax_filing/views/submission_bar.h"

#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

QFrame *submissionBar(const WorkbenchFigures &figures, bool submitting, std::function<void()> onSubmit, QWidget *parent)
{
    const SubmissionBarTexts texts = submissionBarTexts(figures, submitting);
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("desktop-tax-filing-submission-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#desktop-tax-filing-submission-bar { background: white; border-top: 1px solid %1; }").arg(style::kBorder.name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(style::kPageMargin, 10, style::kPageMargin, 10);
    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(2);
    QLabel *summary = filingLabel(texts.summary, style::kSecondaryText, 12, false, bar);
    summary->setObjectName(QStringLiteral("desktop-tax-filing-submission-summary"));
    textColumn->addWidget(summary);
    // Without an expected tax the column holds the summary alone.
    if (texts.expectedTax) {
        QLabel *expected = filingLabel(*texts.expectedTax, style::kDarkText, 15, true, bar);
        expected->setObjectName(QStringLiteral("desktop-tax-filing-submission-expected"));
        textColumn->addWidget(expected);
    }
    row->addLayout(textColumn, 1);

    auto *button = new QPushButton(texts.buttonLabel, bar);
    button->setObjectName(QStringLiteral("desktop-tax-filing-submit"));
    button->setProperty("kind", QStringLiteral("filled"));
    button->setMinimumHeight(36);
    // An empty icon name asks for a progress ring instead. The ring sits at the left edge in a
    // layout on the button itself, and the minimum width leaves room for it beside the label.
    if (!texts.buttonIcon.isEmpty()) {
        button->setIcon(ui::materialIcon(texts.buttonIcon, ui::IconStyle::outlined, Qt::white, 18));
    } else {
        auto *inner = new QHBoxLayout(button);
        inner->setContentsMargins(10, 0, 0, 0);
        auto *ring = new ui::ProgressRing(14, button);
        ring->setColor(Qt::white);
        inner->addWidget(ring);
        inner->addStretch(1);
        button->setMinimumWidth(104);
    }
    // Comes before the connect below, which moves onSubmit away. An empty function is not
    // connected, since calling one throws.
    button->setEnabled(texts.buttonEnabled && bool(onSubmit));
    if (onSubmit)
        QObject::connect(button, &QPushButton::clicked, button, std::move(onSubmit));
    row->addWidget(button);
    return bar;
}

}  // namespace kestrin::finance::tax_filing
