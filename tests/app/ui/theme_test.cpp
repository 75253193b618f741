#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kestrin::ui;

namespace {

QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages << message;
    if (g_previous)
        g_previous(type, context, message);
}

QColor fillPixel(QWidget *widget)
{
    return widget->grab().toImage().pixelColor(5, widget->height() / 2);  // inside the padding, off the text
}

TEST(Theme, StyleSheetParsesAndStylesEveryControl)
{
    g_messages.clear();
    g_previous = qInstallMessageHandler(recordMessage);
    applyTheme(*qApp);

    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *outlined = new QPushButton(QStringLiteral("取消"));
    auto *filled = new QPushButton(QStringLiteral("同意并继续"));
    setButtonKind(filled, ButtonKind::filled);
    auto *text = new QPushButton(QStringLiteral("暂不同意"));
    setButtonKind(text, ButtonKind::text);
    auto *disabledFilled = new QPushButton(QStringLiteral("提交"));
    setButtonKind(disabledFilled, ButtonKind::filled);
    disabledFilled->setEnabled(false);
    auto *chip = new QPushButton(QStringLiteral("全部"));
    chip->setCheckable(true);
    chip->setChecked(true);
    setStyleFlag(chip, kChipProperty, true);
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("请输入"));
    auto *errorEdit = new QLineEdit;
    setStyleFlag(errorEdit, kErrorProperty, true);
    auto *card = new QFrame;
    setStyleFlag(card, kCardProperty, true);
    card->setMinimumSize(60, 40);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    auto *table = new QTableView;
    auto *model = new QStandardItemModel(3, 2, table);
    model->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("金额")});
    table->setModel(model);
    auto *list = new QListWidget;
    list->addItem(QStringLiteral("审批中心"));
    for (QWidget *w : std::initializer_list<QWidget *>{outlined, filled, text, disabledFilled, chip, edit, errorEdit,
                                                      new QCheckBox(QStringLiteral("记住账号")),
                                                      new QRadioButton(QStringLiteral("个人空间")), new QComboBox,
                                                      new QToolButton, card, divider, table, list})
        layout->addWidget(w);
    page.resize(400, 900);
    page.show();
    QMenu menu;
    menu.addAction(QStringLiteral("退出登录"));
    menu.ensurePolished();
    QScrollBar bar(Qt::Vertical);
    bar.ensurePolished();
    page.grab();
    QCoreApplication::processEvents();
    qInstallMessageHandler(g_previous);

    for (const QString &message : g_messages)
        EXPECT_FALSE(message.contains(QLatin1String("Could not parse"))) << message.toStdString();

    // The rules reach the widgets.
    EXPECT_EQ(fillPixel(filled), QColor::fromRgb(colors::kPrimary));
    EXPECT_EQ(fillPixel(disabledFilled), QColor::fromRgb(colors::kFilledButtonDisabled));
    EXPECT_EQ(fillPixel(chip), QColor::fromRgb(colors::kPrimaryContainer));
    EXPECT_EQ(filled->height(), 38);
    EXPECT_EQ(text->sizeHint().height(), 34);
    EXPECT_EQ(filled->font().pixelSize(), 13);
    EXPECT_EQ(filled->font().weight(), QFont::DemiBold);
    EXPECT_EQ(bar.sizeHint().width(), 8);
    EXPECT_EQ(table->horizontalHeader()->sizeHint().height(), 42);
    const QImage cardImage = card->grab().toImage();
    EXPECT_EQ(cardImage.pixelColor(cardImage.width() / 2, 0), QColor::fromRgb(colors::kDivider));
    EXPECT_EQ(cardImage.pixelColor(cardImage.width() / 2, cardImage.height() / 2), QColor::fromRgb(colors::kCard));
}

TEST(Theme, PaletteCarriesTheColourRoles)
{
    const Theme &theme = appTheme();
    const QPalette &p = theme.palette;
    EXPECT_EQ(p.color(QPalette::Window), QColor::fromRgb(0xF1F4F8));
    EXPECT_EQ(p.color(QPalette::Base), QColor::fromRgb(0xFFFFFF));
    EXPECT_EQ(p.color(QPalette::Text), QColor::fromRgb(0x1D2939));
    EXPECT_EQ(p.color(QPalette::WindowText), QColor::fromRgb(0x1D2939));
    EXPECT_EQ(p.color(QPalette::Highlight), QColor::fromRgb(0x245493));
    EXPECT_EQ(p.color(QPalette::HighlightedText), QColor::fromRgb(0xFFFFFF));
    EXPECT_EQ(p.color(QPalette::PlaceholderText), QColor::fromRgb(0x8B98A9));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), QColor::fromRgb(0xB8C1CC));
    EXPECT_EQ(theme.base.progressIndicator, QColor::fromRgb(0x245493));
    EXPECT_EQ(theme.base.progressTrack, QColor::fromRgb(0xEAF2FC));
    EXPECT_EQ(theme.scheme.error, QColor::fromRgb(0xC83B36));
}

TEST(Theme, TextStylesFollowTheTable)
{
    struct Row {
        TextRole role;
        int size;
        int weight;
        QRgb color;
        qreal lineHeight;
    };
    const Row rows[] = {
        {TextRole::displaySmall, 24, 700, 0x1D2939, 1.25}, {TextRole::headlineSmall, 20, 700, 0x1D2939, 1.3},
        {TextRole::titleLarge, 17, 700, 0x1D2939, 1.35},   {TextRole::titleMedium, 14, 600, 0x1D2939, 1.4},
        {TextRole::titleSmall, 13, 600, 0x1D2939, 1.4},    {TextRole::bodyLarge, 14, 400, 0x1D2939, 1.5},
        {TextRole::bodyMedium, 13, 400, 0x5F6C7B, 1.5},    {TextRole::bodySmall, 12, 400, 0x8B98A9, 1.45},
        {TextRole::labelLarge, 13, 600, 0x1D2939, 1.2},    {TextRole::labelMedium, 12, 600, 0x5F6C7B, 1.2},
        {TextRole::labelSmall, 11, 600, 0x8B98A9, 1.2},
    };
    for (const Row &row : rows) {
        const TextStyle &style = appTheme().text(row.role);
        EXPECT_EQ(style.font.pixelSize(), row.size) << int(row.role);
        EXPECT_EQ(style.font.weight(), row.weight) << int(row.role);
        EXPECT_EQ(style.color, QColor::fromRgb(row.color)) << int(row.role);
        EXPECT_DOUBLE_EQ(style.lineHeight, row.lineHeight) << int(row.role);
    }
}

TEST(Theme, FontFamiliesReachAChineseFace)
{
    const Theme &theme = appTheme();
    EXPECT_EQ(theme.fontFamilies.mid(0, 3),
              (QStringList{QStringLiteral("Microsoft YaHei"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")}));
    EXPECT_TRUE(theme.fontFamilies.contains(QStringLiteral("Noto Sans CJK SC")));
    // Whichever family wins on this machine, it has the glyphs of the Chinese UI texts.
    const QFontMetrics metrics(theme.baseFont);
    for (char32_t c : U"审批中心用户服务协议")
        if (c)
            EXPECT_TRUE(metrics.inFontUcs4(c)) << QFontInfo(theme.baseFont).family().toStdString();
}

TEST(Theme, TooltipDelayComesFromTheTheme)
{
    applyTheme(*qApp);
    EXPECT_EQ(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 450);
}

}  // namespace
