// The label/value card of profile pages: one row per pair, in the given order.
#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

namespace kestrin::messaging {

struct ProfileField {
    QString label;
    QString value;
};

class ProfileFieldList : public QWidget {
    Q_OBJECT
public:
    explicit ProfileFieldList(const QList<ProfileField> &fields, QWidget *parent = nullptr);
};

}  // namespace kestrin::messaging
