#include "app/backend/pre_apply_type.h"

#include <QStringList>

namespace kestrin::backend {

QString normalizePreApplyType(const Json &record)
{
    struct TypeRule
    {
        const char *number;
        const char *name;
        const char *code;
    };
    static const TypeRule rules[] = {
        {"1", "出差", "TRAVEL"},  {"2", "采购", "PURCHASE"}, {"3", "请假", "LEAVE"},
        {"4", "加班", "OVERTIME"}, {"5", "用车", "CAR_USE"},  {"6", "用印", "SEAL_USE"},
    };
    const QString key = firstFilledText({textOrFallback(jsonAt(record, "applyType")),
                                         textOrFallback(jsonAt(record, "applyTypeName")),
                                         textOrFallback(jsonAt(record, "applyTypeCode"))},
                                        QString())
                            .toUpper();
    for (const TypeRule &rule : rules) {
        const QString code = QLatin1String(rule.code);
        if (key == QLatin1String(rule.number) || key.contains(QString::fromUtf8(rule.name)) || key == code)
            return code;
    }
    return QStringLiteral("LEAVE");
}

} // namespace kestrin::backend
