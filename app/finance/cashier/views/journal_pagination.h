// The journal pagination bar (key "desktop-cashier-journal-pagination"): "共 n 条", "每页" with
// 20 / 50 / 100 ("-size"), "上一页" ("-previous"), page / count ("-page"), "下一页" ("-next").
#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;

namespace kestrin::finance {

class JournalPagination : public QFrame
{
    Q_OBJECT
public:
    explicit JournalPagination(QWidget *parent = nullptr);
    void setState(qint64 total, int page, int pageSize, int pageCount, bool loading);

Q_SIGNALS:
    void previous();
    void next();
    void pageSizeChosen(int size);

private:
    QLabel *m_total;
    QComboBox *m_size;
    QPushButton *m_previous;
    QLabel *m_page;
    QPushButton *m_next;
};

}  // namespace kestrin::finance
