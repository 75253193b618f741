#include "app/business/analysis/analysis_views.h"
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/biz_dialog.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

// Title row with an optional trailing view, a line, then the content.
QWidget *analysisSectionCard(const QString &key, const QString &title, QWidget *content, QWidget *trailing)
{
    auto *card = bizCard(key);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    auto *row = new QHBoxLayout;
    row->addWidget(bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;")), 1);
    if (trailing)
        row->addWidget(trailing);
    column->addLayout(row);
    auto *line = new QWidget(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
    column->addWidget(line);
    column->addWidget(content);
    return card;
}

QWidget *analysisEmptyText(const QString &text)
{
    auto *label = bizText(text, QStringLiteral("color:#8B98A9;"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(120);
    return label;
}

QWidget *analysisDistributionList(BusinessAnalysisKind kind, const QList<Json> &items)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("analysis-distribution"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#analysis-distribution{background:#F8FAFC;border-radius:10px;}"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(0);
    const QString fallback = kind == BusinessAnalysisKind::customer     ? QStringLiteral("未命名分层")
                             : kind == BusinessAnalysisKind::receivable ? QStringLiteral("未命名状态")
                                                                        : QStringLiteral("未命名阶段");
    for (int i = 0; i < items.size(); ++i) {
        const Json &item = items[i];
        const QString label = textOr(backend::jsonAt(item, "label"), fallback);
        const QString amount = groupLongNumbersInText(textOr(backend::jsonAt(item, "amount"), QStringLiteral("0")));
        const qint64 count = readIntOrZero(backend::jsonAt(item, "count"));
        const QString rate = formatAnalysisRate(toDoubleOrZero(backend::jsonAt(item, "rate")));
        auto *row = new QWidget(panel);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        const bool overdue = kind == BusinessAnalysisKind::receivable && label.contains(QStringLiteral("逾期"));
        if (kind == BusinessAnalysisKind::sales || kind == BusinessAnalysisKind::project)
            line->addWidget(bizText(QString::number(i + 1),
                                         QStringLiteral("background:#E8EEF7;color:#245493;border-radius:10px;min-width:20px;"
                                                        "max-width:20px;qproperty-alignment:AlignCenter;")));
        if (kind == BusinessAnalysisKind::receivable) {
            auto *marker = new QWidget(row);
            marker->setFixedSize(8, 32);
            marker->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(overdue ? "#FFEEEE" : "#F1F5FA"));
            line->addWidget(marker);
        }
        auto *texts = new QVBoxLayout;
        const QString labelColour = overdue ? QStringLiteral("#A85A5A") : QStringLiteral("#334155");
        texts->addWidget(bizLine(label, QStringLiteral("font-weight:700;color:%1;").arg(labelColour)));
        texts->addWidget(bizLine((kind == BusinessAnalysisKind::customer ? QStringLiteral("业务额 ") : QStringLiteral("金额 ")) + amount,
                                      QStringLiteral("font-size:12px;color:#8B98A9;")));
        line->addLayout(texts, 1);
        QString countText = QString::number(count);
        if (kind == BusinessAnalysisKind::sales || kind == BusinessAnalysisKind::project)
            countText += analysisKindInfo(kind).unit;
        else if (kind == BusinessAnalysisKind::receivable)
            countText += QStringLiteral(" 笔");
        line->addWidget(bizText(countText, QStringLiteral("font-weight:700;color:%1;").arg(labelColour)));
        auto *rateLabel = bizText(rate, QStringLiteral("font-size:12px;color:#667085;"));
        rateLabel->setFixedWidth(46);
        rateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(rateLabel);
        column->addWidget(row);
        if (i + 1 < items.size()) {
            auto *divider = new QWidget(panel);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:#E8EDF3;"));
            column->addWidget(divider);
        }
    }
    return panel;
}

QWidget *analysisRankList(BusinessAnalysisKind kind, const QList<Json> &items, std::function<void(QString)> open)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("analysis-rank"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#analysis-rank{background:#F8FAFC;border-radius:10px;}"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        const Json &item = items[i];
        const QString path = textOr(backend::jsonAt(item, "actionPath"));
        auto *row = new TapArea(path.isEmpty() ? std::function<void()>() : std::function<void()>([open, path] { open(path); }), panel);
        row->setObjectName(QStringLiteral("analysis-rank-row-%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->addWidget(bizText(QString::number(i + 1), QStringLiteral("background:#E8EEF7;color:#245493;border-radius:10px;"
                                                                            "min-width:20px;max-width:20px;qproperty-alignment:AlignCenter;")));
        auto *texts = new QVBoxLayout;
        texts->addWidget(bizLine(textOr(backend::jsonAt(item, "name"), QStringLiteral("-")), QStringLiteral("font-weight:700;color:#1D2939;")));
        const QString subtitle = textOr(backend::jsonAt(item, "subtitle"));
        const QString secondary = textOr(backend::jsonAt(item, "secondaryValue"));
        const QString note = textOr(backend::jsonAt(item, "note"));
        if (kind == BusinessAnalysisKind::customer) {
            if (!subtitle.isEmpty())
                texts->addWidget(bizLine(subtitle, QStringLiteral("font-size:12px;color:#8B98A9;")));
            if (!secondary.isEmpty() || !note.isEmpty()) {
                auto *chips = new QHBoxLayout;
                chips->setSpacing(6);
                if (!secondary.isEmpty())
                    chips->addWidget(new ui::ValueChip(groupLongNumbersInText(secondary), QColor("#F1F5FA"), QColor("#40526A")));
                if (!note.isEmpty())
                    chips->addWidget(new ui::ValueChip(groupLongNumbersInText(note), QColor("#FFF6F6"), QColor("#A85A5A")));
                chips->addStretch(1);
                texts->addLayout(chips);
            }
        } else if (const QString details = joinRankDetails(subtitle, secondary, note); !details.isEmpty()) {
            texts->addWidget(bizLine(details, QStringLiteral("font-size:12px;color:#8B98A9;")));
        }
        line->addLayout(texts, 1);
        line->addWidget(bizText(groupLongNumbersInText(textOr(backend::jsonAt(item, "primaryValue"), QStringLiteral("-"))),
                                     QStringLiteral("font-weight:700;color:#1D2939;")));
        if (!path.isEmpty()) {
            auto *chevron = new QLabel(row);
            chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#98A2B3"), 16, 2.0));
            line->addWidget(chevron);
        }
        column->addWidget(row);
    }
    return panel;
}

QWidget *analysisFocusTable(BusinessAnalysisKind kind, const QList<Json> &items, std::function<void(QString)> open)
{
    const QList<AnalysisColumn> columns = analysisFocusColumns(kind);
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("analysis-focus-table"));
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(table);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("background:#F7F9FC;"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 8, 10, 8);
    for (const AnalysisColumn &c : columns) {
        auto *label = bizLine(c.label, QStringLiteral("font-size:12px;font-weight:600;color:#5F6C7B;"));
        label->setAlignment(c.alignRight ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        headerRow->addWidget(label, c.flex);
    }
    headerRow->addSpacing(28);
    column->addWidget(header);
    for (int r = 0; r < items.size(); ++r) {
        const FocusRow row = focusRowCells(items[r], kind);
        const QString path = row.actionPath;
        auto *view = new TapArea(path.isEmpty() ? std::function<void()>() : std::function<void()>([open, path] { open(path); }), table);
        view->setObjectName(QStringLiteral("analysis-focus-row-%1").arg(r));
        auto *line = new QHBoxLayout(view);
        line->setContentsMargins(10, 9, 10, 9);
        for (int j = 0; j < columns.size(); ++j) {
            const QString text = j < row.cells.size() ? row.cells[j] : QStringLiteral("—");
            auto *cell = bizLine(text, j == 0 ? QStringLiteral("font-weight:600;color:#1D2939;") : QStringLiteral("color:#667085;"));
            cell->setAlignment(columns[j].alignRight ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            line->addWidget(cell, columns[j].flex);
        }
        auto *chevron = new QLabel(view);
        chevron->setFixedWidth(28);
        if (!path.isEmpty())
            chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#98A2B3"), 16, 2.0));
        line->addWidget(chevron);
        column->addWidget(view);
        auto *divider = new QWidget(table);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
        column->addWidget(divider);
    }
    return table;
}

QCoro::Task<> showAnalysisFullList(QWidget *context, QString title, QString subtitle, std::function<QWidget *()> content, int width,
                                   QString keyPrefix)
{
    ui::BizDialogOptions options;
    options.maxWidth = width;
    options.dialogKey = keyPrefix;
    options.closeKey = keyPrefix + QStringLiteral("-close");
    options.contentHeight = context && context->window() ? int(context->window()->height() * 0.86) - 40 : 600;
    co_await ui::showBizDialog(
        context,
        [title, subtitle, content](ui::BizCloseAction) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(bizText(title, QStringLiteral("font-size:17px;font-weight:800;color:#1D2939;")));
            if (!subtitle.trimmed().isEmpty())
                column->addWidget(bizText(subtitle, QStringLiteral("font-size:12px;color:#667085;")));
            auto *scroll = new QScrollArea(box);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(content());
            column->addWidget(scroll, 1);
            return box;
        },
        options);
}

}  // namespace kestrin::business
