#include "app/business/item_applications/pre_apply_workspace.h"

#include "app/business/item_applications/pre_apply_rules.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business::preapply {

namespace {

constexpr int kPreApplyTileGap = 12;

// One clickable type tile.
class PreApplyTypeTile : public QWidget
{
public:
    PreApplyTypeTile(const PreApplyOption &type, std::function<void()> onClick, QWidget *parent)
        : QWidget(parent), m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("desktop-pre-apply-type-") + *type.value);
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(92);
        setStyleSheet(QStringLiteral("QWidget#%1{background:#F7F9FC;border:1px solid #DDE4ED;border-radius:10px;}").arg(objectName()));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(12);
        auto *icon = new QLabel(this);
        icon->setFixedSize(42, 42);
        icon->setAlignment(Qt::AlignCenter);
        QColor fill = type.color;
        fill.setAlphaF(0.10);
        icon->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;border:none;").arg(fill.name(QColor::HexArgb)));
        icon->setPixmap(ui::materialPixmap(type.icon, ui::IconStyle::outlined, type.color, 21));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(preApplyLabel(type.label + QStringLiteral("申请"),
                                          QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;border:none;background:transparent;"), this));
        auto *description = preApplyLabel(preApplyTypeDescription(*type.value),
                                             QStringLiteral("font-size:11px;color:#8B98A9;border:none;background:transparent;"), this);
        description->setWordWrap(true);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        auto *chevron = new QLabel(this);
        chevron->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
        chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#8B98A9"), 18));
        row->addWidget(chevron);
        for (QLabel *label : findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

}  // namespace

int preApplyTypeTileColumns(int gridWidth) { return gridWidth >= 760 ? 3 : 2; }

PreApplyTypeSelector::PreApplyTypeSelector(std::function<void()> onBack, std::function<void(const QString &)> onChoose,
                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-pre-apply-type-selector"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-pre-apply-type-selector{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new QPushButton(QStringLiteral("返回流程选择"));
    back->setObjectName(QStringLiteral("desktop-pre-apply-type-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 18));
    ui::setButtonKind(back, ui::ButtonKind::outlined);
    back->setEnabled(bool(onBack));
    connect(back, &QPushButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    column->addWidget(new ui::PageHeaderBar(QStringLiteral("事前申请审批"), QStringLiteral("先选择申请类型，再填写对应的业务信息并提交审批。"),
                                            {back}, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("pre-apply-selector-inner"));
    inner->setStyleSheet(QStringLiteral("#pre-apply-selector-inner{background:#F1F4F8;}"));
    auto *outer = new QHBoxLayout(inner);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *card = new QWidget(inner);
    card->setObjectName(QStringLiteral("pre-apply-selector-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#pre-apply-selector-card{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    card->setMaximumWidth(1180);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(preApplyLabel(QStringLiteral("选择申请类型"), QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"), card));
    cardColumn->addSpacing(4);
    cardColumn->addWidget(preApplyLabel(QStringLiteral("不同类型会显示对应的日期、业务信息、明细和附件字段。"),
                                           QStringLiteral("font-size:11px;color:#8B98A9;"), card));
    cardColumn->addSpacing(20);
    m_grid = new QWidget(card);
    m_grid->setObjectName(QStringLiteral("desktop-pre-apply-type-grid"));
    m_grid->installEventFilter(this);
    for (const PreApplyOption &type : preApplyTypeOptions()) {
        if (!type.value)
            continue;
        const QString code = *type.value;
        m_tiles.append(new PreApplyTypeTile(type, [onChoose, code] { onChoose(code); }, m_grid));
    }
    cardColumn->addWidget(m_grid);
    outer->addWidget(card, 1, Qt::AlignTop);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
}

bool PreApplyTypeSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        arrangeTiles();
    return QWidget::eventFilter(watched, event);
}

void PreApplyTypeSelector::arrangeTiles()
{
    const int width = m_grid->width();
    m_columns = preApplyTypeTileColumns(width);
    const int tileWidth = (width - (m_columns - 1) * kPreApplyTileGap) / m_columns;
    int y = 0;
    int lineHeight = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int col = i % m_columns;
        if (col == 0 && i > 0) {
            y += lineHeight + kPreApplyTileGap;
            lineHeight = 0;
        }
        QWidget *tile = m_tiles[i];
        const int height = qMax(92, tile->heightForWidth(tileWidth));
        tile->setGeometry(col * (tileWidth + kPreApplyTileGap), y, tileWidth, height);
        lineHeight = qMax(lineHeight, height);
    }
    m_grid->setMinimumHeight(y + lineHeight);
}

PreApplyWorkspace::PreApplyWorkspace(std::shared_ptr<backend::SessionStore> store, std::optional<QString> initialType,
                                     std::function<void()> onBackToFlows, PreApplyOutcomeHandler onOutcome, QWidget *parent)
    : QWidget(parent),
      m_store(std::move(store)),
      m_hadInitialType(initialType.has_value()),
      m_onBackToFlows(std::move(onBackToFlows)),
      m_onOutcome(std::move(onOutcome))
{
    setObjectName(QStringLiteral("desktop-approval-pre-apply-workspace"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    std::optional<QString> start;
    if (initialType) {
        const QString code = initialType->trimmed().toUpper();
        if (isPreApplyTypeCode(code))
            start = code;
    }
    show(start);
}

void PreApplyWorkspace::show(std::optional<QString> type)
{
    m_selectedType = type;
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    QPointer<PreApplyWorkspace> guard = this;
    if (!type) {
        m_current = new PreApplyTypeSelector(m_onBackToFlows, [guard](const QString &code) {
            if (guard)
                QMetaObject::invokeMethod(guard, [guard, code] {
                    if (guard)
                        guard->show(code);
                }, Qt::QueuedConnection);
        }, this);
    } else {
        PreApplyFormInputs inputs;
        inputs.store = m_store;
        inputs.applyType = *type;
        inputs.embedded = true;
        inputs.onOutcome = m_onOutcome;
        // A save that ends after the workspace went still moves the opener on with its outcome;
        // a failure is said where the workspace stood.
        inputs.onLateResult = [onOutcome = m_onOutcome, host = QPointer<QWidget>(parentWidget())](
                                  std::optional<ui::PreApplySaveOutcome> outcome, const QString &failure) {
            if (outcome && onOutcome)
                onOutcome(*outcome);
            else if (!outcome && host)
                ui::showSnackFailure(host, failure);
        };
        if (m_hadInitialType) {
            inputs.backLabel = QStringLiteral("返回流程选择");
            inputs.onBack = m_onBackToFlows;
        } else {
            inputs.backLabel = QStringLiteral("返回申请类型");
            inputs.onBack = [guard] {
                if (guard)
                    QMetaObject::invokeMethod(guard, [guard] {
                        if (guard)
                            guard->show(std::nullopt);
                    }, Qt::QueuedConnection);
            };
        }
        auto *form = new PreApplyFormPage(std::move(inputs), this);
        form->setObjectName(QStringLiteral("desktop-pre-apply-form-") + *type);
        m_current = form;
    }
    m_column->addWidget(m_current);
}

}  // namespace kestrin::business::preapply
