#pragma once
// The fixed chip row above the notice list: "全部" drawn selected, "审批", "业务", "财务" not; the
// chips neither react to taps nor filter.

#include <QWidget>

namespace kestrin::message_centre {

class NoticeCategoryChips : public QWidget {
    Q_OBJECT
public:
    explicit NoticeCategoryChips(QWidget *parent = nullptr);
};

}  // namespace kestrin::message_centre
