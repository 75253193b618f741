// Renders one page made of the shared controls and checks what a person would see: the theme's
// colours in place and Chinese text drawn. Set KESTRIN_SNAPSHOT_DIR to keep the picture.
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/date_picker_field.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/segmented_tab_bar.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/surface_panel.h"
#include "app/backend/views/user_avatar.h"
#include "app/ui/format/amount_format.h"
#include "controls_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace kestrin::ui;

namespace {

using SamplePageTest = test_support::ThemedTest;

QPushButton *button(const QString &text, ButtonKind kind)
{
    auto *b = new QPushButton(text);
    setButtonKind(b, kind);
    return b;
}

// Pixels inside r that are much darker than the background: the strokes of drawn glyphs.
int inkPixels(const QImage &image, const QRect &r)
{
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 140)
                ++ink;
    return ink;
}

TEST_F(SamplePageTest, PageOfSharedControlsRendersInTheThemeColours)
{
    QWidget page;
    page.setObjectName(QStringLiteral("sample-page"));
    page.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *header = new PageHeaderBar(QStringLiteral("审批中心"), QStringLiteral("待我处理的审批 12 条，含 3 条紧急"),
                                     {button(QStringLiteral("刷新"), ButtonKind::outlined),
                                      button(QStringLiteral("发起审批"), ButtonKind::filled)});
    column->addWidget(header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 0, 24, 24);
    body->setSpacing(16);
    column->addLayout(body);
    body->addWidget(new SearchBox(QStringLiteral("搜索标题、单号、申请人或表单内容")));

    auto *cardContent = new QWidget;
    auto *cardRow = new QHBoxLayout(cardContent);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(12);
    cardRow->addWidget(new kestrin::backend::UserAvatar(QStringLiteral("张三"), QString(), 60));
    auto *cardTexts = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("张三 · 财务部"));
    applyTextStyle(name, TextRole::titleMedium);
    auto *amount = new QLabel(QStringLiteral("报销金额 ¥") + formatAmount(1234567.891));
    applyTextStyle(amount, TextRole::bodyMedium);
    cardTexts->addWidget(name);
    cardTexts->addWidget(amount);
    cardRow->addLayout(cardTexts, 1);
    cardRow->addWidget(new kestrin::backend::UserAvatar(QString(), QString(), 38));
    auto *panel = new SurfacePanel(cardContent);
    panel->setPadding(QMargins(20, 16, 20, 16));
    body->addWidget(panel);

    body->addWidget(new SegmentedTabBar({QStringLiteral("待审批"), QStringLiteral("已处理"), QStringLiteral("我发起的"),
                                         QStringLiteral("抄送我")},
                                        0, {128}));
    body->addWidget(new SegmentedTabBar({QStringLiteral("会话"), QStringLiteral("通知"), QStringLiteral("联系人"),
                                         QStringLiteral("AI")},
                                        2, {0, 5}, true));

    auto *form = new QHBoxLayout;
    form->addWidget(new DatePickerField(QStringLiteral("开始日期"), QDate(2024, 3, 7)));
    form->addWidget(new DatePickerField(QStringLiteral("结束日期")));
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("请输入备注"));
    form->addWidget(edit);
    body->addLayout(form);

    auto *choices = new QHBoxLayout;
    auto *remember = new QCheckBox(QStringLiteral("记住账号"));
    remember->setChecked(true);
    choices->addWidget(remember);
    choices->addWidget(new QCheckBox(QStringLiteral("自动登录")));
    auto *personal = new QRadioButton(QStringLiteral("个人空间"));
    personal->setChecked(true);
    choices->addWidget(personal);
    choices->addWidget(new QRadioButton(QStringLiteral("企业空间")));
    auto *chip = new QPushButton(QStringLiteral("全部"));
    chip->setCheckable(true);
    chip->setChecked(true);
    setStyleFlag(chip, kChipProperty, true);
    choices->addWidget(chip);
    auto *chip2 = new QPushButton(QStringLiteral("紧急"));
    chip2->setCheckable(true);
    setStyleFlag(chip2, kChipProperty, true);
    choices->addWidget(chip2);
    choices->addWidget(button(QStringLiteral("查看审批"), ButtonKind::text));
    choices->addStretch(1);
    body->addLayout(choices);

    auto *table = new QTableView;
    auto *model = new QStandardItemModel(0, 3, table);
    model->setHorizontalHeaderLabels({QStringLiteral("单号"), QStringLiteral("申请人"), QStringLiteral("金额")});
    model->appendRow({new QStandardItem(QStringLiteral("BX-2024-0001")), new QStandardItem(QStringLiteral("李四")),
                      new QStandardItem(formatAmount(-1234.5))});
    model->appendRow({new QStandardItem(QStringLiteral("FK-2024-0002")), new QStandardItem(QStringLiteral("王五")),
                      new QStandardItem(formatAmount(999.995))});
    table->setModel(model);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setFixedHeight(140);
    body->addWidget(table);

    auto *states = new QHBoxLayout;
    states->addWidget(new ErrorStateView(QStringLiteral("当前未配置可用接口地址，无法读取列表。")));
    states->addWidget(new EmptyStateView(QStringLiteral("暂无审批记录")));
    states->addWidget(new LoadingStateView(QStringLiteral("正在加载")));
    body->addLayout(states);

    auto *compact = new CompactPageHeader(QStringLiteral("消息"), new QLabel(QStringLiteral("‹")),
                                          button(QStringLiteral("+"), ButtonKind::icon));
    body->addWidget(compact);

    page.resize(960, 980);
    page.show();
    showSnackText(&page, QStringLiteral("审批已提交"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kestrin::testing::kWaitCeilingMs));
    const QImage shot = page.grab().toImage();

    if (const QString dir = qEnvironmentVariable("KESTRIN_SNAPSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(QDir(dir).filePath(QStringLiteral("shared_controls_page.png")));
    }

    // Page background, header bar, and the filled button in their theme colours.
    EXPECT_EQ(shot.pixelColor(4, shot.height() - 4), QColor::fromRgb(colors::kPageBackground));
    EXPECT_EQ(shot.pixelColor(4, 4), QColor::fromRgb(colors::kSurface));
    auto *filled = header->findChildren<QPushButton *>().last();
    const QPoint filledAt = filled->mapTo(&page, QPoint(5, filled->height() / 2));
    EXPECT_EQ(shot.pixelColor(filledAt), QColor::fromRgb(colors::kPrimary));

    // The Chinese title is drawn with ink, not left blank.
    const QRect title = header->titleLabel()->geometry().translated(header->pos());
    EXPECT_GT(inkPixels(shot, title), 40);
}

}  // namespace
