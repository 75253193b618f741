/*
 * Draws one upload field: label, limits, pick and upload buttons, and lists of waiting and
 * uploaded files. The view stores no file lists itself; refresh reads them from the shared form
 * state by the field's key and rebuilds the rows. The buttons hand their work to the state, whose
 * changed signal leads back to refresh, while the remove buttons edit the form directly and then
 * call refresh themselves.
 */
#include "app/approval/views/start/upload_field_view.h"

#include "app/approval/start/start_approval_form_state.h"
#include "app/approval/views/start/start_field_views.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/start/start_state_views.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

namespace ui = kestrin::ui;
namespace colors = kestrin::ui::colors;

// One file: icon, name over detail, and a remove button when removing is allowed.
QWidget *uploadFileRow(const QString &name, const QString &detail, const QString &iconName, std::function<void()> remove)
{
    auto *row = new QFrame;
    row->setProperty("uploadRow", true);
    // The property narrows the rule to the row. QLabel derives from QFrame, so a plain QFrame
    // selector would draw the border and white background around the icon label inside as well.
    row->setStyleSheet(QStringLiteral("QFrame[uploadRow=\"true\"]{background:white;border:1px solid #DDE4ED;border-radius:8px;}"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(ui::materialPixmap(iconName, ui::IconStyle::outlined, QColor(colors::kTextTertiary), 18,
                                       row->devicePixelRatioF()));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLabel = new ui::ElidedLabel(name);
    setLabelStyle(nameLabel, 13, 600, QColor(kestrin::ui::colors::kTextPrimary));
    texts->addWidget(nameLabel);
    auto *detailLabel = new ui::ElidedLabel(detail);
    setLabelStyle(detailLabel, 11, 400, QColor(colors::kTextTertiary));
    texts->addWidget(detailLabel);
    line->addLayout(texts, 1);
    // An empty function means removing is not allowed, and the row gets no button.
    if (remove) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("desktop-approval-upload-remove"));
        button->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor(colors::kTextTertiary), 16));
        button->setAutoRaise(true);
        button->setToolTip(QStringLiteral("移除"));
        QObject::connect(button, &QToolButton::clicked, button, [remove = std::move(remove)] { remove(); });
        line->addWidget(button);
    }
    return row;
}

}  // namespace

// Puts the field's limits into words: with maxFiles 5 the text starts 最多 5 个, and an accept of
// .pdf adds ，格式 .pdf at the end. An absent or empty accept adds nothing.
QString uploadFieldHint(const WorkflowFormField &field)
{
    QString hint = QStringLiteral("最多 ") + QString::number(field.maxFiles) + QStringLiteral(" 个，单个不超过 ")
        + formatUploadSizeLimit(field.maxSizeMB);
    if (field.accept && !field.accept->isEmpty())
        hint += QStringLiteral("，格式 ") + *field.accept;
    return hint;
}

// The view keeps its own copy of the field, as the click handlers use it long after construction.
// The body must read m_field, because field has been moved from.
UploadFieldView::UploadFieldView(StartApprovalFormState &state, WorkflowFormField field, QWidget *parent)
    : QWidget(parent), m_state(state), m_field(std::move(field))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    column->addWidget(approvalLabel(startFieldLabel(m_field), 14, 700, colors::kTextPrimary));
    column->addSpacing(6);
    column->addWidget(wrappingLabel(approvalLabel(uploadFieldHint(m_field), 12, 400, colors::kTextTertiary)));
    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_pick = new QPushButton(ui::materialIcon(QStringLiteral("attach_file"), ui::IconStyle::outlined, QColor(colors::kPrimary), 18),
                             QStringLiteral("选择文件"));
    m_pick->setObjectName(QStringLiteral("desktop-approval-upload-pick-") + m_field.key);
    m_upload = new QPushButton(QStringLiteral("上传"));
    m_upload->setObjectName(QStringLiteral("desktop-approval-upload-send-") + m_field.key);
    m_upload->setProperty("kind", QStringLiteral("filled"));
    m_uploadRing = new ui::ProgressRing(14);
    m_uploadRing->setObjectName(QStringLiteral("desktop-approval-upload-spinner"));
    m_uploadRing->setColor(QColor(colors::kOnPrimary));
    m_uploadRing->hide();
    auto *ringRow = new QHBoxLayout(m_upload);
    ringRow->setContentsMargins(12, 0, 0, 0);
    ringRow->addWidget(m_uploadRing, 0, Qt::AlignLeft | Qt::AlignVCenter);
    buttons->addWidget(m_pick);
    buttons->addWidget(m_upload);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // A container of its own lets refresh empty the lists without touching the label and buttons
    // above. refresh casts its layout to QVBoxLayout, so the type set here must stay the same.
    m_lists = new QWidget;
    new QVBoxLayout(m_lists);
    m_lists->layout()->setContentsMargins(0, 0, 0, 0);
    m_lists->layout()->setSpacing(8);
    column->addWidget(m_lists);

    connect(m_pick, &QPushButton::clicked, this, [this] { m_state.pickFieldFiles(m_field); });
    connect(m_upload, &QPushButton::clicked, this, [this] { m_state.uploadFieldFiles(m_field); });
    connect(&m_state, &StartApprovalFormState::changed, this, &UploadFieldView::refresh);
    refresh();
}

void UploadFieldView::refresh()
{
    const QString &key = m_field.key;
    // value() gives false or an empty list for a key the form does not hold yet, so an untouched
    // field shows no lists and a disabled upload button.
    const bool uploading = m_state.form.uploading.value(key);
    const QList<PickedFile> pending = m_state.form.pendingFiles.value(key);
    const QList<UploadedFileRecord> uploaded = m_state.form.uploaded.value(key);
    m_pick->setEnabled(!uploading);
    m_upload->setEnabled(!uploading && !pending.isEmpty());
    m_upload->setText(uploading ? QStringLiteral("上传中") : QStringLiteral("上传"));
    // While uploading a ring stands where the icon was.
    m_upload->setIcon(uploading ? QIcon()
                                : ui::materialIcon(QStringLiteral("upload"), ui::IconStyle::outlined, QColor(colors::kOnPrimary), 18));
    m_uploadRing->setVisible(uploading);

    auto *layout = static_cast<QVBoxLayout *>(m_lists->layout());
    // takeAt hands over the item but not its widget, so both need removing; spacers from
    // addSpacing have no widget. Rows are hidden and detached at once but deleted later, because
    // refresh may be running inside the click of a remove button in one of them, which must live
    // until its handler returns.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    const auto heading = [layout](const QString &text) {
        layout->addSpacing(6);
        layout->addWidget(approvalLabel(text, 12, 700, colors::kTextSecondary));
    };
    if (!pending.isEmpty()) {
        heading(QStringLiteral("待上传"));
        for (qsizetype i = 0; i < pending.size(); ++i) {
            std::function<void()> remove;
            // While uploading, the rows get no remove button, so the list cannot be edited from
            // here under a running upload.
            if (!uploading)
                remove = [this, i] {
                    // The captured index holds just until the list changes, hence the refresh
                    // right after: removing index 1 from a, b, c leaves a, c, and the row for c is
                    // rebuilt with index 1 instead of 2.
                    removePendingFile(m_state.form, m_field.key, i);
                    refresh();
                };
            layout->addWidget(uploadFileRow(pending[i].name, formatUploadFileSize(pending[i].size), QStringLiteral("schedule"), remove));
        }
    }
    if (!uploaded.isEmpty()) {
        heading(QStringLiteral("已上传"));
        for (qsizetype i = 0; i < uploaded.size(); ++i) {
            std::function<void()> remove;
            if (!uploading)
                remove = [this, i] {
                    // These indexes count within the uploaded list alone, apart from the waiting
                    // files above.
                    removeUploadedRecord(m_state.form, m_field.key, i);
                    refresh();
                };
            const UploadedFileRecord &record = uploaded[i];
            // A record without a size shows its URL on the second line instead.
            layout->addWidget(uploadFileRow(record.name, record.size ? formatUploadFileSize(*record.size) : record.url,
                                            QStringLiteral("insert_drive_file"), remove));
        }
    }
}

void UploadFieldView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(colors::kOutlineVariant));
    painter.setBrush(QColor(0xF8FAFC));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget: at 200 px wide the path runs from 0.5 to 199.5 and the line covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace kestrin::approval
