// The item-application workspace of the start-approval page: the type selector, or the embedded
// form of the chosen type. Its result goes to the start-approval page through onOutcome.
#pragma once

#include "app/business/item_applications/pre_apply_form_page.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace kestrin::business::preapply {

// The six type tiles: 3 columns from a grid width of 760, else 2.
int preApplyTypeTileColumns(int gridWidth);

class PreApplyTypeSelector : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-pre-apply-type-selector"; tiles "desktop-pre-apply-type-" + code.
    PreApplyTypeSelector(std::function<void()> onBack, std::function<void(const QString &)> onChoose, QWidget *parent = nullptr);
    int columns() const { return m_columns; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrangeTiles();

    QWidget *m_grid;
    QList<QWidget *> m_tiles;
    int m_columns = 2;
};

class PreApplyWorkspace : public QWidget
{
    Q_OBJECT
public:
    PreApplyWorkspace(std::shared_ptr<backend::SessionStore> store, std::optional<QString> initialType,
                      std::function<void()> onBackToFlows, PreApplyOutcomeHandler onOutcome, QWidget *parent = nullptr);

    std::optional<QString> selectedType() const { return m_selectedType; }
    QWidget *current() const { return m_current; }

private:
    void show(std::optional<QString> type);

    std::shared_ptr<backend::SessionStore> m_store;
    bool m_hadInitialType;
    std::function<void()> m_onBackToFlows;
    PreApplyOutcomeHandler m_onOutcome;
    std::optional<QString> m_selectedType;
    QVBoxLayout *m_column;
    QWidget *m_current = nullptr;
};

}  // namespace kestrin::business::preapply
