#include "app/business/shared/business_form_page.h"
#include "app/business/shared/detail_page.h"
#include "app/ui/controls/column_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace kestrin::business;

TEST(DetailLayout, ChipsColumnsAndConnector)
{
    EXPECT_TRUE(visibleStatusChips({{"审批", " ", Qt::red}}, "  ").isEmpty());
    const auto fallback = visibleStatusChips({{"审批", "", Qt::red}}, " 执行中 ");
    ASSERT_EQ(fallback.size(), 1);
    EXPECT_EQ(fallback[0].value, "执行中");
    EXPECT_EQ(fallback[0].colour, QColor("#356AE6"));
    EXPECT_EQ(visibleStatusChips({{"审批", "通过", Qt::red}, {"阶段", "", Qt::blue}}, "x").size(), 1);

    const std::tuple<int, int, int> fields[] = {{722, 230, 3}, {721, 230, 2}, {476, 230, 2}, {475, 230, 1}};
    for (const auto &[width, min, columns] : fields)
        EXPECT_EQ(detailFieldColumns(width, min), columns) << width;
    EXPECT_EQ(detailMetricColumns(1040, 1), 1);
    EXPECT_EQ(detailMetricColumns(1040, 5), 4);
    EXPECT_EQ(detailMetricColumns(1039, 5), 2);
    EXPECT_EQ(detailMetricColumns(619, 5), 1);

    EXPECT_DOUBLE_EQ(stageConnectorX(300, 0, 0), 150);
    EXPECT_DOUBLE_EQ(stageConnectorX(390, 4, 9), stageConnectorX(390, 4, 3));
    EXPECT_DOUBLE_EQ(stageConnectorX(390, 4, 1), 75 + 30 + 37.5);
}

TEST(DetailScaffold, ErrorReplacesBodyAndSideColumnFollowsWidth)
{
    DetailPageScaffold page;
    page.resize(899, 700);
    page.show();
    auto *main = new QLabel("main");
    auto *side = new QLabel("side");
    page.setHeader({"项目甲", "P-1 · 客户", "", {}, {{"提交审批", "save", [] {}, true, true}}});
    page.setBody({nullptr, " 项目概览与资料 ", "", {}, main, side, nullptr});
    QApplication::processEvents();
    EXPECT_GT(side->y(), main->y());  // stacked below 900
    page.resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(side->y(), main->y());
    EXPECT_GT(side->x(), main->x());
    EXPECT_NE(page.findChild<QWidget *>("desktop-business-detail-overview"), nullptr);
    EXPECT_FALSE(page.findChild<QPushButton *>("desktop-business-detail-action")->isEnabled());  // busy
    EXPECT_NE(page.findChild<QWidget *>("desktop-business-detail-action-busy"), nullptr);
    if (const QString dir = qEnvironmentVariable("KESTRIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        page.setBody({nullptr, "项目概览与资料", "项目数据、基本信息与协同记录",
                      {{"项目金额", "1,200,000", "payments", QColor("#245493"), "项目约定总额"},
                       {"已回款", "300,000", "payments", QColor("#16845B"), "已确认到账金额"}},
                      new DetailSectionCard("项目基本信息", detailFieldGrid({{"项目编号", "P-1"}, {"客户", "星河"}, {"空", " "}}), "description"),
                      detailLoadingCard(true), nullptr});
        page.resize(1200, 700);
        QApplication::processEvents();
        page.grab().save(dir + "/business-detail-page.png");
    }

    page.setLoading(true);
    page.setErrorText("读取失败");
    EXPECT_TRUE(page.findChild<QProgressBar *>("desktop-business-detail-loading-bar")->isVisible());
    EXPECT_TRUE(page.findChild<QWidget *>("desktop-business-detail-error")->isVisible());
    EXPECT_FALSE(main->isVisible());
    int retries = 0;
    QObject::connect(&page, &DetailPageScaffold::retryRequested, [&] { ++retries; });
    QTest::mouseClick(page.findChild<QPushButton *>("desktop-business-detail-retry"), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(detailLoadingCard(true)->findChildren<QWidget *>("desktop-business-detail-loading-line").size(), 4);
    EXPECT_EQ(detailLoadingCard(false)->findChildren<QWidget *>("desktop-business-detail-loading-line").size(), 7);
}

TEST(BusinessForm, SavingAndSubmitStates)
{
    BusinessFormPage page("新建项目", "维护项目基础信息、回款计划与里程碑", "创建项目", new QLineEdit, 1220);
    auto *back = page.findChild<QPushButton *>("desktop-business-form-back");
    auto *cancel = page.findChild<QPushButton *>("desktop-business-form-cancel");
    auto *submit = page.findChild<QPushButton *>("desktop-business-form-submit");
    struct Case
    {
        bool canSubmit, saving, leaveEnabled, submitEnabled;
        const char *label;
    };
    const Case cases[] = {{true, false, true, true, "创建项目"}, {false, false, true, false, "创建项目"}, {true, true, false, false, "正在保存"}};
    for (const Case &c : cases) {
        page.setCanSubmit(c.canSubmit);
        page.setSaving(c.saving);
        EXPECT_EQ(back->isEnabled(), c.leaveEnabled);
        EXPECT_EQ(cancel->isEnabled(), c.leaveEnabled);
        EXPECT_EQ(submit->isEnabled(), c.submitEnabled);
        EXPECT_EQ(submit->text(), QString::fromUtf8(c.label));
    }
}
