// The pager of the paged business lists and their error banner.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace kestrin::ui {

// The page window around the current page: at most five numbers.
struct PagerWindow
{
    int page;   // the current page clamped to 1 … pageCount
    int pages;  // max(1, pageCount)
    int first;
    int last;
};
PagerWindow pagerWindow(int page, int pageCount);
inline constexpr int kListRowsPerPage = 10;
// "显示 21–23 条，共 23 条".
QString pagerInfoText(int page, int pageCount, qint64 total, int rowCount, int rowsPerPage = kListRowsPerPage);

// A 30 × 30 page number: the current one filled #245493 and inert, the others grey and tappable.
class PagerPageButton : public QPushButton {
    Q_OBJECT
public:
    PagerPageButton(int number, bool selected, QWidget *parent = nullptr);
};

// Information text, "上一页", the page window and "下一页"; rebuilt in place by setState.
class ListPager : public QWidget {
    Q_OBJECT
public:
    explicit ListPager(QWidget *parent = nullptr);
    void setState(int page, int pageCount, qint64 total, int rowCount, int rowsPerPage = kListRowsPerPage);

Q_SIGNALS:
    void pageChanged(int page);

private:
    QLabel *m_info;
    QPushButton *m_previous;
    QPushButton *m_next;
    QHBoxLayout *m_numbers;
    int m_page = 1;
};

// An error icon, the text and "重新加载", in #C83B36 on a tint of it.
class ListErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit ListErrorBanner(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};

}  // namespace kestrin::ui
