#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/surface_panel.h"
#include "controls_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kestrin::ui;

namespace {

using HeaderTest = test_support::ThemedTest;

TEST_F(HeaderTest, PageHeaderShowsSubtitleOnlyWhenItHasText)
{
    auto *refresh = new QPushButton(QStringLiteral("刷新"));
    auto *start = new QPushButton(QStringLiteral("发起审批"));
    PageHeaderBar bar(QStringLiteral("审批中心"), QStringLiteral("   "), {refresh, start});
    bar.resize(900, bar.sizeHint().height());
    bar.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("审批中心"));
    EXPECT_EQ(bar.titleLabel()->font().pixelSize(), 17);
    EXPECT_FALSE(bar.subtitleLabel()->isVisible());
    EXPECT_GE(bar.height(), 68);
    EXPECT_EQ(start->geometry().left() - refresh->geometry().right() - 1, 8);
    EXPECT_EQ(bar.width() - start->geometry().right() - 1, 24);

    bar.setSubtitle(QStringLiteral("选择已经发布的审批流程，填写表单后提交。"));
    EXPECT_TRUE(bar.subtitleLabel()->isVisible());
    EXPECT_EQ(bar.subtitleLabel()->font().pixelSize(), 12);
    EXPECT_EQ(bar.subtitleLabel()->palette().color(QPalette::WindowText), QColor::fromRgb(colors::kTextTertiary));

    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor::fromRgb(colors::kSurface));
    EXPECT_EQ(shot.pixelColor(2, shot.height() - 1), QColor::fromRgb(colors::kDivider));
}

TEST_F(HeaderTest, CompactHeaderCentresTheTitleBetweenItsSlots)
{
    auto *back = new QPushButton(QStringLiteral("<"));
    back->setFixedSize(32, 32);
    CompactPageHeader header(QStringLiteral("审批"), back, nullptr);
    header.resize(390, 52);
    header.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(header.height(), 52);
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("审批"));
    EXPECT_EQ(header.titleLabel()->geometry().center().x(), 390 / 2 - 1 + (390 % 2));
    EXPECT_EQ(back->mapTo(&header, QPoint(0, 0)).x(), 16);
    EXPECT_EQ(header.trailing(), nullptr);

    auto *compose = new QPushButton(QStringLiteral("+"));
    compose->setFixedSize(32, 32);
    header.setTrailing(compose);
    QCoreApplication::processEvents();
    EXPECT_EQ(header.width() - 16 - (compose->mapTo(&header, QPoint(0, 0)).x() + compose->width()), 0);
}

TEST_F(HeaderTest, SurfacePanelPadsItsChildInsideTheBorder)
{
    auto *content = new QLabel(QStringLiteral("内容"));
    SurfacePanel panel(content);
    panel.setPadding(QMargins(20, 16, 20, 16));
    panel.resize(200, 100);
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->geometry(), QRect(20, 16, 160, 68));
    const QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 0), QColor::fromRgb(colors::kDivider));
    EXPECT_EQ(shot.pixelColor(10, 50), QColor::fromRgb(colors::kSurface));
    EXPECT_NE(shot.pixelColor(0, 0), QColor::fromRgb(colors::kSurface));  // rounded corner
}

}  // namespace
