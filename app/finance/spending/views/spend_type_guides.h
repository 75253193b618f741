// What each advance and payment type means to the user: its description, the hint of the
// purpose field and three tips.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::finance {

struct SpendTypeGuide
{
    QString name;
    QString description;
    QString descriptionHint;
    QStringList tips;
};

// None for an empty type; an unknown one reads as "差旅借支".
std::optional<SpendTypeGuide> personalAdvanceGuide(const QString &advanceType);
// None for an empty type; an unknown one reads as "服务费付款".
std::optional<SpendTypeGuide> paymentRequestGuide(const QString &paymentType);

}  // namespace kestrin::finance
