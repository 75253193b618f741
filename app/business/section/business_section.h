// The business section: header "业务", the tab strip 工作台 / 协同 / 分析 / 存货 and under it a
// nested page stack whose first page hosts the tabs. A tab's page is created on its first
// selection and kept; choosing another tab closes every pushed page first, once their forms let
// them go.
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QStackedWidget;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::ui {
class PageStack;
}

namespace kestrin::business {

class BusinessSession;

// The strip of section tabs (key "desktop-business-navigation-strip").
class SectionTabStrip : public QWidget {
    Q_OBJECT
public:
    SectionTabStrip(const QStringList &labels, int selectedIndex, QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    // How far tab index has moved to the selected look (0 plain, 1 selected); it moves over 200 ms.
    qreal lookProgress(int index) const;

Q_SIGNALS:
    void tabSelected(int index);

private:
    QList<QPushButton *> m_items;
    int m_selected;
};

class BusinessSection : public QWidget {
    Q_OBJECT
public:
    BusinessSection(std::shared_ptr<backend::SessionStore> store, const QString &scopeKey, QWidget *parent = nullptr);

    BusinessSession *session() const { return m_session; }
    ui::PageStack *pageStack() const { return m_stack; }
    int currentTab() const { return m_current; }
    bool isTabOpened(int index) const { return m_opened.contains(index); }
    QWidget *tabPage(int index) const;
    void selectTab(int index);
    // The pushed pages that hold a form (a leave guard), the top first: a space switch asks them
    // first, then closes them (closeFormsOfOldSpace), as they belong to the space they were opened in.
    QList<QPointer<QWidget>> pushedForms() const { return pushedPages(true); }
    void closeFormsOfOldSpace();

private:
    QWidget *buildTabPage(int index);
    QCoro::Task<> selectTabOnceLeft(int index);
    void showTab(int index);
    // The pushed pages, the top first (forms only: those holding a leave guard).
    QList<QPointer<QWidget>> pushedPages(bool formsOnly) const;

    BusinessSession *m_session;
    SectionTabStrip *m_strip;
    ui::PageStack *m_stack;
    QStackedWidget *m_host;
    QList<QWidget *> m_slots;
    QList<int> m_opened;
    int m_current = 0;
};

}  // namespace kestrin::business
