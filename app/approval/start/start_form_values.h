// The values of a start form beside its field schema: texts of the text-like fields, stored values
// of the choice, date and toggle fields, uploaded records and picked files of upload fields; the
// rules that fill them from defaults, tell an empty field and build the form data that is sent.
#pragma once

#include "app/ui/format/typed_number.h"

#include "app/approval/workflow/workflow_repository.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::approval {

// A file as the file dialog hands it over, its content read.
struct PickedFile
{
    QString name;
    std::optional<QString> path;
    std::optional<QByteArray> bytes;  // none when it could not be read
    qint64 size = 0;
};

struct StartFormValues
{
    QHash<QString, QString> texts;  // input, textarea and number fields
    QHash<QString, Json> values;    // select, radio, date, toggle, checkbox, unsupported
    QHash<QString, QList<UploadedFileRecord>> uploaded;
    QHash<QString, QList<PickedFile>> pendingFiles;
    QHash<QString, bool> uploading;
};

// Resets values, uploads and pending files from the fields' defaults; texts already typed into a
// field that keeps its key are overwritten by its default only when the field is text-like.
void initStartFormValues(StartFormValues &form, const QList<WorkflowFormField> &fields);
bool isStartFieldEmpty(const StartFormValues &form, const WorkflowFormField &field);
// The widest kind a number field is read as (eight decimals), 0 and above: what every start field
// of a narrower kind accepts reads alike as this.
inline constexpr ui::NumberKind kStartNumberKind = ui::NumberKind::quantity;
// The kind of figure a workflow number field holds, told by its label (the schema has no other
// word for it): money ("报销金额", "预算", "费用") is an amount, "单价" a unit price, any other a
// quantity ("请假天数" may be 0.5).
ui::NumberKind startNumberKindOf(const WorkflowFormField &field);
// "<label>：<the rule's message>" for a number field whose text does not read; none otherwise.
std::optional<QString> startFieldProblem(const StartFormValues &form, const WorkflowFormField &field);
// Field key → value in field order; empty values are left out, a toggle is always sent.
Json buildStartFormData(const StartFormValues &form, const QList<WorkflowFormField> &fields);
// Ticks or unticks an option of a checkbox field (first-insertion order, no duplicates).
void setCheckboxOption(StartFormValues &form, const QString &key, const Json &value, bool checked);

// {"id","name","url"} and "size" when known.
Json uploadedFileRecordToJson(const UploadedFileRecord &record);
UploadedFileRecord uploadedFileRecordFromJson(const Json &map);
QList<UploadedFileRecord> readUploadedDefault(const Json &value);

// Extensions of an accept text (".pdf, image/*, .PNG" gives pdf, png); none for no extension.
std::optional<QStringList> allowedUploadExtensions(const std::optional<QString> &accept);
QString uploadContentTypeOf(const QString &extension);
// "10MB", "0.5MB".
QString formatUploadSizeLimit(double maxSizeMB);
// "512 B", "1.5 KB", "200 KB", "5.0 MB".
QString formatUploadFileSize(qint64 bytes);
// Drop one pending file or uploaded record of an upload field; an index outside the list does nothing.
void removePendingFile(StartFormValues &form, const QString &key, qsizetype index);
void removeUploadedRecord(StartFormValues &form, const QString &key, qsizetype index);

}  // namespace kestrin::approval
