#include "app/approval/views/approval_result_notice.h"

#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

constexpr int kResultNoticeWidth = 420;
constexpr int kResultNoticeLines = 2;
constexpr int kResultNoticeMs = 3000;

}  // namespace

void showApprovalResult(QWidget *anchor, bool wide, const QString &title, const QString &message)
{
    if (!anchor)
        return;
    if (wide) {
        kestrin::ui::showSnackNotice(anchor, title + QStringLiteral("：") + message, kResultNoticeWidth, kResultNoticeLines,
                                     kResultNoticeMs);
        return;
    }
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel *titleLabel = kestrin::ui::plainTextLabel(title, body);
    titleLabel->setObjectName(QStringLiteral("mobile-approval-result-title"));
    QFont titleFont = kestrin::ui::appTheme().baseFont;
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    QLabel *messageLabel = kestrin::ui::plainTextLabel(message, body);  // may be the server's own words
    messageLabel->setObjectName(QStringLiteral("mobile-approval-result-message"));
    messageLabel->setWordWrap(true);
    QFont messageFont = kestrin::ui::appTheme().baseFont;
    messageFont.setPixelSize(14);
    messageLabel->setFont(messageFont);
    messageLabel->setStyleSheet(QStringLiteral("color: #5B6678;"));
    column->addWidget(titleLabel);
    column->addWidget(messageLabel);
    kestrin::ui::BottomSheet::show(anchor, new kestrin::ui::SheetPanel(body));
}

}  // namespace kestrin::approval
