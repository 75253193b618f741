/*
 * Builds a footer bar with a total, a page-size choice and two page buttons, and keeps no paging
 * position of its own. What the user does leaves as signals; the owner answers through setState,
 * which writes the numbers and the enabled states. Until its first call both number labels are
 * empty.
 */
#include "app/finance/cashier/views/journal_pagination.h"

#include "app/finance/cashier/views/cashier_views.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kestrin::finance {

JournalPagination::JournalPagination(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-cashier-journal-pagination"));
    setFixedHeight(48);
    setStyleSheet(QStringLiteral("#desktop-cashier-journal-pagination{border:none;border-top:1px solid #DDE4ED;background:#FFFFFF;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(8);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("desktop-cashier-journal-pagination-total"));
    m_total->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:12px;"));
    row->addWidget(m_total);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("每页"), this));
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("desktop-cashier-journal-pagination-size"));
    for (int size : {20, 50, 100})
        m_size->addItem(QStringLiteral("%1 条").arg(size), size);
    row->addWidget(m_size);
    m_previous = cashierIconButton(QStringLiteral("chevron_left"), QStringLiteral("上一页"),
                                   QStringLiteral("desktop-cashier-journal-pagination-previous"), this);
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("desktop-cashier-journal-pagination-page"));
    m_page->setFixedWidth(72);
    m_page->setAlignment(Qt::AlignCenter);
    m_next = cashierIconButton(QStringLiteral("chevron_right"), QStringLiteral("下一页"),
                               QStringLiteral("desktop-cashier-journal-pagination-next"), this);
    row->addWidget(m_previous);
    row->addWidget(m_page);
    row->addWidget(m_next);
    connect(m_previous, &QPushButton::clicked, this, &JournalPagination::previous);
    connect(m_next, &QPushButton::clicked, this, &JournalPagination::next);
    // activated reports the user's choice and not a setCurrentIndex call; the size travels as item
    // data, so "50 条" is never parsed.
    connect(m_size, &QComboBox::activated, this, [this](int index) { Q_EMIT pageSizeChosen(m_size->itemData(index).toInt()); });
}

void JournalPagination::setState(qint64 total, int page, int pageSize, int pageCount, bool loading)
{
    m_total->setText(QStringLiteral("共 %1 条").arg(total));
    {
        // Holds back the combo's signals inside this block, so showing the owner's page size is
        // not announced as a change. A size that is not in the list makes findData return -1,
        // which clears the selection.
        const QSignalBlocker quiet(m_size);
        m_size->setCurrentIndex(m_size->findData(pageSize));
    }
    m_size->setEnabled(!loading);
    m_previous->setEnabled(!loading && page >= 1);
    // page counts from 0: with pageCount 3 the button works on pages 0 and 1 and stops on 2. With
    // pageCount 0 the bound is -1, so page 0 has no next.
    m_next->setEnabled(!loading && page < pageCount - 1);
    m_page->setText(QStringLiteral("%1 / %2").arg(page + 1).arg(pageCount));
}

}  // namespace kestrin::finance
