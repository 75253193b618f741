/*
 * Builds the editable row tables and the attachment block as widgets over the page's JSON lists,
 * and runs the upload of picked files. The lists hold the data, not the widgets: an input writes
 * its text into its row on each change, and adding or deleting a row changes the list and then
 * calls rebuild(). Handlers reach their row by the index it had when they were built, so a change
 * in the number of rows must be followed by a rebuild. Attachments are redrawn apart from the rest
 * by renderAttachments(), which has to run after a change to m_attachments or m_uploading.
 */
#include "app/business/item_applications/pre_apply_form_page.h"

#include "app/business/item_applications/pre_apply_form_rules.h"
#include "app/business/item_applications/pre_apply_repository.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/ui/controls/file_path_picker.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The form's row tables (purchase items, itinerary) and its attachment block with the uploads.

namespace kestrin::business::preapply {

using backend::jsonAt;
using backend::textOrFallback;

QWidget *PreApplyFormPage::buildPurchaseTable()
{
    auto *table = new PreApplyRowTable(QStringLiteral("采购明细列表"), QStringLiteral("新增明细"));
    table->setObjectName(QStringLiteral("pre-apply-purchase-table"));
    connect(table, &PreApplyRowTable::addRequested, this, [this] {
        m_purchaseRows.append(emptyPurchaseRow());
        rebuild();
    });
    // The last remaining row is passed as not deletable, so a table that starts with a row keeps
    // one to type in.
    const bool deletable = m_purchaseRows.size() > 1;
    for (int i = 0; i < m_purchaseRows.size(); ++i) {
        auto *card = new PreApplyRowCard(QStringLiteral("明细 %1").arg(i + 1), deletable, table);
        // The captured index holds until the list changes. Deleting row 0 of 3 moves the others to
        // 0 and 1 while their handlers still hold 1 and 2; rebuild() replaces the cards with
        // freshly numbered ones.
        connect(card, &PreApplyRowCard::deleteRequested, this, [this, i] {
            m_purchaseRows.removeAt(i);
            rebuild();
        });
        // Fills the input from the row before bind() connects it, so showing a stored row neither
        // writes back to it nor recomputes its subtotal.
        const auto cell = [this, card, i](const char *key, const QString &label, PreApplyKeyboard keyboard) {
            auto *input = new PreApplyTextInput(label, false, 1, keyboard, card);
            input->setObjectName(QStringLiteral("pre-apply-purchase-") + QString::fromLatin1(key));
            input->setText(textOrFallback(jsonAt(m_purchaseRows.at(i), key)));
            return input;
        };
        auto *name = cell("name", QStringLiteral("物品/服务名称"), PreApplyKeyboard::text);
        auto *details = cell(kPurchaseItemDetailsKey, QStringLiteral("规格说明"), PreApplyKeyboard::text);
        auto *price = cell("unitPrice", QStringLiteral("单价"), PreApplyKeyboard::unitPrice);
        auto *quantity = cell("quantity", QStringLiteral("数量"), PreApplyKeyboard::quantity);
        auto *dept = cell("useDept", QStringLiteral("使用部门"), PreApplyKeyboard::text);
        const auto subtotalText = [this, i] {
            const QString subtotal = textOrFallback(jsonAt(m_purchaseRows.at(i), "subtotal"));
            return subtotal.isEmpty() ? QStringLiteral("-") : subtotal;
        };
        auto *subtotal = new PreApplyInfoRow({{QStringLiteral("小计"), subtotalText()}}, card);
        subtotal->setObjectName(QStringLiteral("pre-apply-purchase-subtotal"));
        const auto bind = [this, i, subtotal, subtotalText](PreApplyTextInput *input, const char *key) {
            const std::string jsonKey = key;
            connect(input, &PreApplyTextInput::textChanged, this, [this, i, subtotal, subtotalText, jsonKey](const QString &text) {
                if (i >= m_purchaseRows.size())
                    return;
                Json &row = m_purchaseRows[i];
                row[jsonKey] = text.toStdString();
                // Runs for an edit in whichever field of the row, after the new text is stored, so
                // the product uses it. Price 12.5 and quantity 3 give "37.50"; when one of them
                // does not read, the subtotal becomes empty and shows as "-".
                row["subtotal"] = purchaseSubtotalText(textOrFallback(jsonAt(row, "unitPrice")),
                                                       textOrFallback(jsonAt(row, "quantity")))
                                      .toStdString();
                // Updates the label in place; a rebuild here would replace the input being typed
                // in.
                subtotal->setPairs({{QStringLiteral("小计"), subtotalText()}});
            });
        };
        bind(name, "name");
        bind(details, kPurchaseItemDetailsKey);
        bind(price, "unitPrice");
        bind(quantity, "quantity");
        bind(dept, "useDept");
        card->body()->addWidget(name);
        card->body()->addWidget(details);
        auto *pair = new QHBoxLayout;
        pair->setSpacing(10);
        pair->addWidget(price, 1);
        pair->addWidget(quantity, 1);
        card->body()->addLayout(pair);
        card->body()->addWidget(subtotal);
        card->body()->addSpacing(8);
        card->body()->addWidget(dept);
        table->cards()->addWidget(card);
    }
    return table;
}

QWidget *PreApplyFormPage::buildItineraryTable()
{
    auto *table = new PreApplyRowTable(QStringLiteral("行程安排列表"), QStringLiteral("新增节点"));
    table->setObjectName(QStringLiteral("pre-apply-itinerary-table"));
    connect(table, &PreApplyRowTable::addRequested, this, [this] {
        m_itineraryRows.append(emptyItineraryRow());
        rebuild();
    });
    const bool deletable = m_itineraryRows.size() > 1;
    for (int i = 0; i < m_itineraryRows.size(); ++i) {
        auto *card = new PreApplyRowCard(QStringLiteral("节点 %1").arg(i + 1), deletable, table);
        connect(card, &PreApplyRowCard::deleteRequested, this, [this, i] {
            m_itineraryRows.removeAt(i);
            rebuild();
        });
        // These keys are the ones emptyItineraryRow() creates and encodePreApplyRowTables() writes
        // out; a column added here alone would be lost on saving.
        const QList<QPair<const char *, QString>> cells = {{"description", QStringLiteral("节点描述")},
                                                           {"time", QStringLiteral("时间")},
                                                           {"location", QStringLiteral("地点")},
                                                           {"remark", QStringLiteral("备注")}};
        for (const auto &[key, label] : cells) {
            auto *input = new PreApplyTextInput(label, false, 1, PreApplyKeyboard::text, card);
            input->setObjectName(QStringLiteral("pre-apply-itinerary-") + QString::fromLatin1(key));
            input->setText(textOrFallback(jsonAt(m_itineraryRows.at(i), key)));
            const std::string jsonKey = key;
            connect(input, &PreApplyTextInput::textChanged, this, [this, i, jsonKey](const QString &text) {
                if (i < m_itineraryRows.size())
                    m_itineraryRows[i][jsonKey] = text.toStdString();
            });
            card->body()->addWidget(input);
        }
        table->cards()->addWidget(card);
    }
    return table;
}

QWidget *PreApplyFormPage::buildAttachmentField()
{
    auto *field = new QWidget;
    field->setObjectName(QStringLiteral("pre-apply-attachment-field"));
    // Set before the first renderAttachments(), which returns at once without a field. That method
    // casts the field's layout to QVBoxLayout, so a layout of this type must be in place by then.
    m_attachmentField = field;
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    renderAttachments();
    return field;
}

void PreApplyFormPage::renderAttachments()
{
    if (!m_attachmentField)
        return;
    auto *column = static_cast<QVBoxLayout *>(m_attachmentField->layout());
    // takeAt() hands over the layout item but not its widget, so both are released here. Widgets
    // go through deleteLater() because the redraw can run inside the clicked signal of a remove
    // button that is itself being cleared.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0)) {
                if (child->widget())
                    child->widget()->deleteLater();
                delete child;
            }
        }
        delete item;
    }
    auto *head = new QWidget(m_attachmentField);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(preApplyLabel(QStringLiteral("附件材料"), QStringLiteral("font-size:13px;color:#667085;"), head), 1);
    auto *add = new QPushButton(m_uploading ? QStringLiteral("上传中") : QStringLiteral("添加"), head);
    add->setObjectName(QStringLiteral("pre-apply-attachment-add"));
    add->setIcon(ui::materialIcon(QStringLiteral("attach_file"), ui::IconStyle::outlined, QColor("#245493"), 16));
    ui::setButtonKind(add, ui::ButtonKind::text);
    add->setEnabled(!m_uploading);
    // The returned task is dropped and the coroutine runs on by itself, which is why it has to
    // check whether the page still exists.
    connect(add, &QPushButton::clicked, this, [this] { uploadPreApplyAttachments(); });
    if (m_uploading)
        headRow->addWidget(new ui::ProgressRing(14, head));
    headRow->addWidget(add);
    column->addWidget(head);
    if (m_attachments.empty()) {
        auto *none = preApplyLabel(QStringLiteral("暂无附件"), QStringLiteral("font-size:13px;color:#98A2B3;"), m_attachmentField);
        none->setObjectName(QStringLiteral("pre-apply-attachment-none"));
        column->addWidget(none);
    }
    for (int i = 0; i < int(m_attachments.size()); ++i) {
        auto *line = new QWidget(m_attachmentField);
        line->setObjectName(QStringLiteral("pre-apply-attachment-entry"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(8, 4, 4, 4);
        auto *icon = new QLabel(line);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("insert_drive_file"), ui::IconStyle::outlined, QColor("#667085"), 16));
        row->addWidget(icon);
        // An entry without a name is shown by its place, the second one as "附件2".
        const QString name = textOrFallback(jsonAt(m_attachments[size_t(i)], "fileName"), QStringLiteral("附件%1").arg(i + 1));
        auto *label = preApplyLabel(name, QStringLiteral("font-size:13px;color:#243042;"), line);
        label->setObjectName(QStringLiteral("pre-apply-attachment-name"));
        row->addWidget(label, 1);
        auto *remove = new QPushButton(line);
        remove->setObjectName(QStringLiteral("pre-apply-attachment-remove"));
        remove->setToolTip(QStringLiteral("移除"));
        remove->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor("#667085"), 16));
        ui::setButtonKind(remove, ui::ButtonKind::icon);
        remove->setEnabled(!m_uploading);
        connect(remove, &QPushButton::clicked, this, [this, i] {
            // Copies the entries except number i into a new list. This takes the file off the
            // form's list; no request goes to the server here.
            Json kept = Json::array();
            for (int j = 0; j < int(m_attachments.size()); ++j)
                if (j != i)
                    kept.push_back(m_attachments[size_t(j)]);
            m_attachments = kept;
            renderAttachments();
        });
        row->addWidget(remove);
        column->addWidget(line);
    }
}

// Picks files, uploads them one after another and adds their records to the list in one step after
// the last. If an upload throws, the list stays as it was. While m_uploading is set, a further
// call returns at once and the add and remove buttons are disabled.
QCoro::Task<> PreApplyFormPage::uploadPreApplyAttachments()
{
    if (!m_repository || m_uploading)
        co_return;
    // The coroutine's own copy of the flag outlives the page, so after each await it can be read
    // before a member is touched.
    const std::shared_ptr<bool> alive = m_alive;
    const QStringList files = co_await ui::pickFilePaths(this);
    if (!*alive || files.isEmpty())
        co_return;
    // Set after the picker returns, so a cancelled choice leaves no state to undo.
    m_uploading = true;
    renderAttachments();
    syncFlags();
    try {
        Json records = Json::array();
        for (const QString &path : files) {
            const QFileInfo info(path);
            // QFileInfo gives size 0 for an empty or missing file; such a file is passed over
            // without a message.
            if (info.size() <= 0)
                continue;
            const Json data = co_await m_repository->uploadAttachment(path);
            if (!*alive)
                co_return;
            records.push_back(preApplyAttachmentRecord(data, info.fileName(), m_type));
        }
        Json combined = m_attachments;
        for (const Json &record : records)
            combined.push_back(record);
        m_attachments = combined;
        if (!records.empty())
            ui::showSnackText(this, QStringLiteral("附件已上传。"));
    } catch (...) {
        if (!*alive)
            co_return;
        ui::showSnackFailure(this, preApplyErrorText(std::current_exception()));
    }
    // Reached after success and failure alike. The flag has to be cleared before the redraw, which
    // reads it for the button text, the progress ring and the enabled states.
    m_uploading = false;
    renderAttachments();
    syncFlags();
}

}  // namespace kestrin::business::preapply
