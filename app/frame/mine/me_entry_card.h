#pragma once
// A card of the mine page: a header (title, subtitle), a divider, then one row per entry. A card
// without entries shows a single line with the empty text instead.

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

namespace kestrin::frame {

struct MeEntry
{
    QString key;  // view key of the row
    QString title;
    QString subtitle;
    QString icon;  // an outlined icon of the set
    QRgb color;
    QRgb background;
    std::function<void()> action;
    bool emphasised = false;
};

class MeEntryRow : public QWidget
{
    Q_OBJECT
public:
    explicit MeEntryRow(const MeEntry &entry, QWidget *parent = nullptr);

Q_SIGNALS:
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fadeTo(qreal hover);

    bool m_emphasised;
    qreal m_hover = 0;
    class QVariantAnimation *m_fade;
};

class MeEntryCard : public QWidget
{
    Q_OBJECT
public:
    MeEntryCard(const QString &key, const QString &title, const QString &subtitle, const QList<MeEntry> &entries,
                const QString &emptyText = QString(), QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A white box with radius 12 and the mine page's 1-pixel border.
void paintMineCard(QWidget *widget);

}  // namespace kestrin::frame
