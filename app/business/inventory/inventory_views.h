// The small kit every inventory screen is built from: the sub-page frame, the filter bar, the
// titled section card, metric cards and their grid, the status tag, the report tab strip, the
// home's error banner and the tables' empty state. All are redrawn from what their owner sets.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QProgressBar;
class QVBoxLayout;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

// Shared colours of the inventory views.
inline constexpr QRgb kInvBorder = 0xFFDDE4ED;
inline constexpr QRgb kInvText = 0xFF1D2939;
inline constexpr QRgb kInvMuted = 0xFF5F6C7B;

// The frame of an inventory sub page (key "desktop-inventory-subpage"): back, title, subtitle,
// optional primary action, a 2 px busy bar over the top edge, the body below.
class InventoryPageFrame : public QWidget {
    Q_OBJECT
public:
    InventoryPageFrame(const QString &title, const QString &subtitle, QWidget *body,
                       const QString &actionLabel = {}, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    QPushButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void backRequested();
    void actionRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_action = nullptr;
    QProgressBar *m_busyBar;
    bool m_busy = false;
};

// One labelled filter control (key "desktop-inventory-filter-field-" + label), exactly width wide.
class InventoryFilterField : public QWidget {
    Q_OBJECT
public:
    InventoryFilterField(const QString &label, int width, QWidget *control, QWidget *parent = nullptr);
};

// The filter card (key "desktop-inventory-filter"): fields, then "重置" and "查询" in a 176 × 42 box.
class InventoryFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit InventoryFilterBar(const QList<InventoryFilterField *> &fields, QWidget *parent = nullptr);
    void setBusy(bool busy);
    // All fields and the buttons fit on one line in the inner width.
    static bool fitsOneRow(const QList<int> &fieldWidths, int width);
    bool isOneRow() const { return m_oneRow; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void searchRequested();
    void resetRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool apply);

    QList<InventoryFilterField *> m_fields;
    QWidget *m_actions;
    QPushButton *m_reset;
    QPushButton *m_search;
    bool m_oneRow = true;
};

// A white card: title and optional subtitle, trailing view, a divider, the child with 16 px padding.
class InventorySectionCard : public QWidget {
    Q_OBJECT
public:
    InventorySectionCard(const QString &title, const QString &subtitle, QWidget *child, QWidget *trailing = nullptr,
                         QWidget *parent = nullptr);
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;

private:
    QLabel *m_subtitle;
};

struct InventoryMetricLine
{
    QString label;
    QString value;
    QColor colour;
};

struct InventoryMetricCard
{
    QString title;
    QString value;
    QString hint;
    QColor accent;
    QList<InventoryMetricLine> lines;
};

// 4 columns from 850, 2 from 520, else 1; never more than the cards.
int inventoryMetricColumns(int width, int cardCount);
// Every card in a row from 880 (or with fewer than 3 cards), else 2 per row.
int inventoryGroupColumns(int width, int cardCount);

class InventoryMetricGrid : public QWidget {
    Q_OBJECT
public:
    explicit InventoryMetricGrid(QWidget *parent = nullptr);
    void setCards(const QList<InventoryMetricCard> &cards);
    ui::ColumnGrid *grid() const { return m_grid; }

private:
    ui::ColumnGrid *m_grid;
    int m_cardCount = 0;
};

// The report tab strip (key "desktop-inventory-report-tabs"); a tap reports its index, also on the
// selected tab; the owner sets the selection.
class CompactTabStrip : public QWidget {
    Q_OBJECT
public:
    CompactTabStrip(const QStringList &labels, int selectedIndex, QWidget *parent = nullptr);
    void setSelectedIndex(int index);

Q_SIGNALS:
    void tabTapped(int index);

private:
    QList<QPushButton *> m_tabs;
};

// The amber warning banner of the inventory home with its "重试" button.
class InventoryNoticeBanner : public QWidget {
    Q_OBJECT
public:
    explicit InventoryNoticeBanner(QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_message;
};

// The grey placeholder of an empty inventory table: a box icon over the text.
class InventoryEmptyPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit InventoryEmptyPlaceholder(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};

// A text button in the inventory look ("刷新", "刷新列表"), with an optional icon.
QPushButton *newInventoryTextButton(const QString &text, const QString &icon, const QString &key,
                                    QWidget *parent = nullptr);

}  // namespace kestrin::business
