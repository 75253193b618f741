#include "app/approval/views/start/start_business_views.h"

#include "app/approval/views/start/start_state_views.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

namespace ui = kestrin::ui;

QString financeSceneTitle(ui::FinanceSpendScene scene)
{
    // The order must match the enum's indexes. An index beyond the list gives an empty title,
    // because QStringList::value does not fail on a bad index.
    static const QStringList titles{QStringLiteral("费用报销"), QStringLiteral("付款申请"), QStringLiteral("个人借支")};
    return titles.value(ui::enumIndex(scene));
}

class PlaceholderBusinessViewFactory final : public StartBusinessViewFactory
{
public:
    QWidget *createPreApplyWorkspace(const kestrin::backend::SessionStore &, std::optional<QString>,
                                     std::function<void()> onClose, PreApplyOutcomeCallback onOutcome,
                                     QWidget *parent) override
    {
        // The page reports an int so that one class can serve both outcome enums; the cast here
        // restores the type. The callback gets a filled optional this way, while closing goes
        // through onClose.
        return new StartBusinessPlaceholder(
            QStringLiteral("desktop-approval-pre-apply-workspace"), QStringLiteral("事项申请"), std::move(onClose),
            [onOutcome](int index) { onOutcome(static_cast<ui::PreApplySaveOutcome>(index)); }, parent);
    }
    QWidget *createFinanceSpendForm(const kestrin::backend::SessionStore &, ui::FinanceSpendScene scene,
                                    std::function<void()> onClose, FinanceOutcomeCallback onOutcome,
                                    QWidget *parent, LateOutcomeTarget) override
    {
        const auto name = ui::enumValueName(scene);
        // The name is passed with its length, so it need not end in a null character.
        return new StartBusinessPlaceholder(
            QStringLiteral("desktop-approval-finance-create-") + QLatin1String(name.data(), qsizetype(name.size())),
            financeSceneTitle(scene), std::move(onClose),
            [onOutcome](int index) { onOutcome(static_cast<ui::FinanceCreateOutcome>(index)); }, parent);
    }
};

std::shared_ptr<StartBusinessViewFactory> &installedFactory()
{
    // Built on the first call, so code that runs during static initialisation in another source
    // file still finds a factory.
    static std::shared_ptr<StartBusinessViewFactory> factory = std::make_shared<PlaceholderBusinessViewFactory>();
    return factory;
}

}  // namespace

QCoro::Task<bool> leaveWithoutAsking()
{
    co_return true;
}

StartBusinessViewFactory &startBusinessViewFactory()
{
    // The reference holds only while that factory is installed or shared elsewhere, so fetch it
    // anew instead of storing it across an install.
    return *installedFactory();
}

void installStartBusinessViewFactory(std::shared_ptr<StartBusinessViewFactory> factory)
{
    // The assignment gives up this slot's share of the previous factory, which is destroyed here
    // if nobody else holds it. Views already created are not replaced.
    installedFactory() = factory ? std::move(factory) : placeholderStartBusinessViewFactory();
}

std::shared_ptr<StartBusinessViewFactory> placeholderStartBusinessViewFactory()
{
    // A fresh instance on each call, independent of the installed one, so a wrapping factory can
    // keep it and forward to it.
    return std::make_shared<PlaceholderBusinessViewFactory>();
}

StartBusinessPlaceholder::StartBusinessPlaceholder(const QString &viewKey, const QString &title,
                                                   std::function<void()> onClose, std::function<void(int)> reportOutcome,
                                                   QWidget *parent)
    : QWidget(parent), m_reportOutcome(std::move(reportOutcome))
{
    setObjectName(viewKey);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new QPushButton(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined,
                                                  QColor(ui::colors::kPrimary), 18),
                                 QStringLiteral("返回流程选择"));
    back->setObjectName(viewKey + QStringLiteral("-back"));
    // The page does not close itself: it goes when the owner reacts to onClose. The callback must
    // hold a function, since calling an empty std::function throws.
    connect(back, &QPushButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
    column->addWidget(new ui::PageHeaderBar(title, QString(), {back}));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    QWidget *note = newStartEmptyView(title, QStringLiteral("该单据在客户端中尚未开放，请在 PC 网页端填写并提交。"));
    note->setMaximumWidth(520);
    body->addWidget(note, 0, Qt::AlignHCenter | Qt::AlignTop);
    body->addStretch(1);
    column->addLayout(body, 1);
}

void StartBusinessPlaceholder::reportOutcome(int outcomeIndex)
{
    m_reportOutcome(outcomeIndex);
}

}  // namespace kestrin::approval
