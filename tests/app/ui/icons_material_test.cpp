// The icon helper: the compiled-in icon set drawn in the colour asked for, at the size and device
// pixel ratio asked for, cached, and nothing but a warning for an icon the program does not carry.
#include "app/ui/icons/material_icons.h"
#include "support/pixel_checks.h"

#include <QDirIterator>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kestrin::ui;
using kestrin::test_support::pixelsNear;

namespace {

// Collects the warnings logged while it lives.
class WarningLog {
public:
    WarningLog()
    {
        s_current = this;
        s_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg && s_current)
            s_current->warnings.append(message);
    }
    static inline WarningLog *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

int coveredPixels(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(argb.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

int maxAlpha(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int alpha = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            alpha = std::max(alpha, qAlpha(argb.pixel(x, y)));
    return alpha;
}

}  // namespace

TEST(MaterialIconsTest, KnownIconIsDrawnOnlyInTheRequestedColour)
{
    const QColor red(0xE5, 0x39, 0x35);
    const QImage image = materialPixmap(QStringLiteral("dashboard"), IconStyle::outlined, red, 24).toImage();
    ASSERT_EQ(image.size(), QSize(24, 24));
    // The outlined dashboard is four framed tiles: a fair share of the square, with transparent
    // holes inside the frames.
    const int opaque = pixelsNear(image, red, 255, {}, 255);
    EXPECT_GT(opaque, 24 * 24 / 6);
    EXPECT_LT(coveredPixels(image), 24 * 24 * 3 / 4);
    // Every fully covered pixel is exactly the colour; partly covered edge pixels are too, but for
    // the rounding of their alpha.
    EXPECT_EQ(pixelsNear(image, red, 0, {}, 255), opaque);
    EXPECT_EQ(pixelsNear(image, red, 4, {}, 64), pixelsNear(image, red, 255, {}, 64));
}

TEST(MaterialIconsTest, DevicePixelRatioGivesMorePixelsAtTheSameLogicalSize)
{
    const QPixmap pixmap = materialPixmap(QStringLiteral("undo"), IconStyle::round, Qt::white, 20, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(40, 40));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(20, 20));
    EXPECT_GT(pixelsNear(pixmap.toImage(), Qt::white, 0, {}, 255), 40);
}

TEST(MaterialIconsTest, SecondRequestComesFromTheCache)
{
    const QColor blue(0x24, 0x54, 0x93);
    const QPixmap first = materialPixmap(QStringLiteral("fact_check"), IconStyle::outlined, blue, 22, 1.0);
    const QPixmap again = materialPixmap(QStringLiteral("fact_check"), IconStyle::outlined, blue, 22, 1.0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    // Any other colour, size, ratio or style is a picture of its own.
    EXPECT_NE(materialPixmap(QStringLiteral("fact_check"), IconStyle::outlined, Qt::red, 22, 1.0).cacheKey(),
              first.cacheKey());
    EXPECT_NE(materialPixmap(QStringLiteral("fact_check"), IconStyle::outlined, blue, 24, 1.0).cacheKey(),
              first.cacheKey());
    EXPECT_NE(materialPixmap(QStringLiteral("fact_check"), IconStyle::outlined, blue, 22, 2.0).cacheKey(),
              first.cacheKey());
    const QPixmap round = materialPixmap(QStringLiteral("person_outline"), IconStyle::round, blue, 22, 1.0);
    EXPECT_NE(round.cacheKey(),
              materialPixmap(QStringLiteral("person"), IconStyle::outlined, blue, 22, 1.0).cacheKey());
}

TEST(MaterialIconsTest, UnknownIconGivesNothingButAWarning)
{
    WarningLog log;
    EXPECT_TRUE(materialIcon(QStringLiteral("no_such_icon"), IconStyle::outlined, Qt::black, 20).isNull());
    EXPECT_TRUE(materialPixmap(QStringLiteral("no_such_icon"), IconStyle::outlined, Qt::black, 20).isNull());
    // Present in one style is not present in another.
    EXPECT_TRUE(materialPixmap(QStringLiteral("dashboard"), IconStyle::sharp, Qt::black, 20).isNull());
    ASSERT_EQ(log.warnings.size(), 2);
    EXPECT_EQ(log.warnings[0], QStringLiteral("Icon not found: :/assets/icons/outlined/no_such_icon.svg"));
    EXPECT_EQ(log.warnings[1], QStringLiteral("Icon not found: :/assets/icons/sharp/dashboard.svg"));
}

TEST(MaterialIconsTest, IconRendersSharpAtTheAskedRatioAndFadesWhenDisabled)
{
    const QColor green(0x16, 0x84, 0x5B);
    const QIcon icon = materialIcon(QStringLiteral("check_circle"), IconStyle::filled, green, 18);
    ASSERT_FALSE(icon.isNull());
    const QPixmap sharp = icon.pixmap(QSize(18, 18), 2.0);
    EXPECT_EQ(sharp.size(), QSize(36, 36));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_GT(pixelsNear(sharp.toImage(), green, 0, {}, 255), 36 * 36 / 3);

    const QImage disabled = icon.pixmap(QSize(18, 18), 1.0, QIcon::Disabled).toImage();
    EXPECT_NEAR(maxAlpha(disabled), qRound(255 * 0.38), 2);
    EXPECT_GT(pixelsNear(disabled, green, 3, {}, 64), 0);

    // Painted through QIcon::paint into a 2x device: the device's ratio is used.
    QImage target(48, 48, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    icon.paint(&painter, QRect(0, 0, 24, 24));
    painter.end();
    EXPECT_GT(pixelsNear(target, green, 0, {}, 255), 48 * 48 / 3);
}

// Every icon compiled in draws something: a broken or mislisted file would be blank.
TEST(MaterialIconsTest, EveryCompiledInIconDraws)
{
    const QList<std::pair<QString, IconStyle>> styles = {{QStringLiteral("filled"), IconStyle::filled},
                                                         {QStringLiteral("outlined"), IconStyle::outlined},
                                                         {QStringLiteral("round"), IconStyle::round},
                                                         {QStringLiteral("sharp"), IconStyle::sharp}};
    int icons = 0;
    for (const auto &[folder, style] : styles) {
        QDirIterator files(QStringLiteral(":/assets/icons/") + folder, {QStringLiteral("*.svg")});
        while (files.hasNext()) {
            const QString name = QFileInfo(files.next()).completeBaseName();
            const QImage image = materialPixmap(name, style, Qt::black, 24).toImage();
            EXPECT_GT(coveredPixels(image), 20) << folder.toStdString() << "/" << name.toStdString();
            ++icons;
        }
    }
    EXPECT_GE(icons, 40);
}
