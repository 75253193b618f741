#include "app/approval/start/start_form_values.h"

#include "app/backend/json_wire.h"
#include "app/ui/format/typed_number.h"

namespace kestrin::approval {

using Kind = kestrin::ui::ApprovalStartFieldKind;

namespace {

bool isTextLikeStartField(Kind kind)
{
    return kind == Kind::input || kind == Kind::textarea || kind == Kind::number;
}

bool isBlankStartValue(const Json &value)
{
    if (value.is_null())
        return true;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed().isEmpty();
    if (value.is_array())
        return value.empty();
    return false;
}

// The figure a number field's text reads as, by the shared rule, as a JSON number with exactly the
// digits read (an integer when whole); never the nearest double, never a text. A text that does not
// read has no figure: the start refuses it first (startFieldProblem).
Json startNumberJson(const QString &text)
{
    const auto value = ui::readNumberField(text, kStartNumberKind, ui::NumberSign::nonNegative).value;
    return value ? kestrin::backend::decimalJson(*value) : Json();
}

}  // namespace

void initStartFormValues(StartFormValues &form, const QList<WorkflowFormField> &fields)
{
    form.values.clear();
    form.uploaded.clear();
    form.pendingFiles.clear();
    form.uploading.clear();
    for (const WorkflowFormField &field : fields) {
        const Json &fallback = field.defaultValue;
        switch (field.kind) {
        case Kind::input:
        case Kind::textarea:
        case Kind::number:
            form.texts[field.key] = fallback.is_null() ? QString() : kestrin::backend::jsonTextForm(fallback).value_or(QString());
            break;
        case Kind::checkbox:
            form.values[field.key] = fallback.is_array() ? fallback : fallback.is_null() ? Json::array() : Json::array({fallback});
            break;
        case Kind::toggle:
            form.values[field.key] = fallback.is_boolean() ? fallback.get<bool>() : false;
            break;
        case Kind::upload:
            form.uploaded[field.key] = readUploadedDefault(fallback);
            form.pendingFiles[field.key] = {};
            form.uploading[field.key] = false;
            break;
        default:  // select, radio, date, unsupported: the default as given
            form.values[field.key] = fallback;
            break;
        }
    }
}

bool isStartFieldEmpty(const StartFormValues &form, const WorkflowFormField &field)
{
    switch (field.kind) {
    case Kind::input:
    case Kind::textarea:
    case Kind::number:
        return !form.texts.contains(field.key) || form.texts.value(field.key).trimmed().isEmpty();
    case Kind::select:
    case Kind::radio:
    case Kind::date: {
        const Json value = form.values.value(field.key);
        return value.is_null() || kestrin::backend::jsonTextForm(value).value_or(QString()).trimmed().isEmpty();
    }
    case Kind::checkbox: {
        const Json value = form.values.value(field.key);
        return !value.is_array() || value.empty();
    }
    case Kind::upload:
        return form.uploaded.value(field.key).isEmpty();
    case Kind::toggle:
    case Kind::unsupported:
        return false;
    }
    return false;
}

ui::NumberKind startNumberKindOf(const WorkflowFormField &field)
{
    if (field.label.contains(QStringLiteral("单价")))
        return ui::NumberKind::unitPrice;
    for (const char16_t *money : {u"金额", u"预算", u"费", u"款", u"薪", u"工资"})
        if (field.label.contains(QStringView(money)))
            return ui::NumberKind::amount;
    return ui::NumberKind::quantity;
}

std::optional<QString> startFieldProblem(const StartFormValues &form, const WorkflowFormField &field)
{
    if (field.kind != Kind::number)
        return std::nullopt;
    const QString problem = ui::readNumberField(form.texts.value(field.key), startNumberKindOf(field), ui::NumberSign::nonNegative).problem;
    return problem.isEmpty() ? std::nullopt : std::optional(field.label + QStringLiteral("：") + problem);
}

Json buildStartFormData(const StartFormValues &form, const QList<WorkflowFormField> &fields)
{
    Json data = Json::object();
    for (const WorkflowFormField &field : fields) {
        Json value;
        if (isTextLikeStartField(field.kind)) {
            if (form.texts.contains(field.key)) {
                const QString text = form.texts.value(field.key).trimmed();
                value = field.kind == Kind::number && !text.isEmpty() ? startNumberJson(text) : Json(text.toStdString());
            }
        } else if (field.kind == Kind::checkbox) {
            value = Json::array();
            for (const Json &entry : form.values.value(field.key)) {
                if (!entry.is_null())
                    value.push_back(entry);
            }
        } else if (field.kind == Kind::upload) {
            value = Json::array();
            for (const UploadedFileRecord &record : form.uploaded.value(field.key))
                value.push_back(uploadedFileRecordToJson(record));
        } else {
            value = form.values.value(field.key);
        }
        if (!isBlankStartValue(value))
            data[field.key.toStdString()] = value;
    }
    return data;
}

void setCheckboxOption(StartFormValues &form, const QString &key, const Json &value, bool checked)
{
    const Json list = form.values.value(key).is_array() ? form.values.value(key) : Json::array();
    Json updated = Json::array();
    bool present = false;
    for (const Json &entry : list) {
        present = present || entry == value;
        if (checked || entry != value)
            updated.push_back(entry);
    }
    if (checked && !present)
        updated.push_back(value);
    form.values[key] = updated;
}

Json uploadedFileRecordToJson(const UploadedFileRecord &record)
{
    Json map{{"id", record.id}, {"name", record.name.toStdString()}, {"url", record.url.toStdString()}};
    if (record.size)
        map["size"] = *record.size;
    return map;
}

UploadedFileRecord uploadedFileRecordFromJson(const Json &map)
{
    UploadedFileRecord record;
    record.id = jsonAt(map, "id");
    record.name = kestrin::backend::jsonTextForm(jsonAt(map, "name")).value_or(QString());
    record.url = kestrin::backend::jsonTextForm(jsonAt(map, "url")).value_or(QString());
    record.size = kestrin::backend::readIntValue(jsonAt(map, "size"));
    if (!record.size)
        record.size = kestrin::backend::readIntValue(jsonAt(map, "byteSize"));
    return record;
}

QList<UploadedFileRecord> readUploadedDefault(const Json &value)
{
    QList<UploadedFileRecord> records;
    if (!value.is_array())
        return records;
    for (const Json &entry : value) {
        UploadedFileRecord record = uploadedFileRecordFromJson(kestrin::backend::asStringKeyedMap(entry));
        if (!record.name.isEmpty() && !record.url.isEmpty())
            records.append(record);
    }
    return records;
}

std::optional<QStringList> allowedUploadExtensions(const std::optional<QString> &accept)
{
    if (!accept || accept->trimmed().isEmpty())
        return std::nullopt;
    QStringList extensions;
    for (const QString &rawPart : accept->split(QLatin1Char(','))) {
        QString part = rawPart.trimmed().toLower();
        if (part.startsWith(QLatin1Char('.')))
            part.remove(0, 1);
        if (!part.isEmpty() && !part.contains(QLatin1Char('/')))
            extensions.append(part);
    }
    if (extensions.isEmpty())
        return std::nullopt;
    return extensions;
}

QString uploadContentTypeOf(const QString &extension)
{
    static const std::pair<const char *, const char *> types[] = {
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"pdf", "application/pdf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"txt", "text/plain"},
    };
    const QString key = extension.toLower();
    for (const auto &[ext, type] : types) {
        if (key == QLatin1String(ext))
            return QString::fromLatin1(type);
    }
    return QStringLiteral("application/octet-stream");
}

QString formatUploadSizeLimit(double maxSizeMB)
{
    const QString number = maxSizeMB == std::floor(maxSizeMB) && std::fabs(maxSizeMB) < 9e15 ? QString::number(qint64(maxSizeMB))
                                                               : QString::number(maxSizeMB, 'g', QLocale::FloatingPointShortest);
    return number + QStringLiteral("MB");
}

QString formatUploadFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double kilobytes = bytes / 1024.0;
    if (kilobytes < 1024)
        return QString::number(kilobytes, 'f', kilobytes < 100 ? 1 : 0) + QStringLiteral(" KB");
    const double megabytes = kilobytes / 1024.0;
    return QString::number(megabytes, 'f', megabytes < 100 ? 1 : 0) + QStringLiteral(" MB");
}

void removePendingFile(StartFormValues &form, const QString &key, qsizetype index)
{
    QList<PickedFile> &files = form.pendingFiles[key];
    if (index >= 0 && index < files.size())
        files.removeAt(index);
}

void removeUploadedRecord(StartFormValues &form, const QString &key, qsizetype index)
{
    QList<UploadedFileRecord> &records = form.uploaded[key];
    if (index >= 0 && index < records.size())
        records.removeAt(index);
}

}  // namespace kestrin::approval
