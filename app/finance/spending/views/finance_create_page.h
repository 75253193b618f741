// The page every spend form lays itself out on: a header with the back arrow, a progress bar while
// the form loads, the body with its side panel (beside it from 860 wide, else below), and the
// action bar whose buttons lock while the form submits.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrin::finance {

struct FinanceCreateActions
{
    std::function<void()> onBack;       // the back arrow and "取消"
    std::function<void()> onSaveDraft;  // optional
    std::function<void()> onSubmit;     // optional
    QString backTooltip;
    std::function<void()> onRetryLoad;  // "重新加载" after a failed load; optional
    std::function<void()> onCheckHeld;  // "重新核对" of a save whose outcome is unknown; optional
};

class FinanceCreatePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSideBySideWidth = 860;
    static constexpr int kSidePanelWidth = 276;

    // The page's view key is "desktop-finance-create-" + keySuffix.
    FinanceCreatePage(const QString &keySuffix, FinanceCreateActions actions, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setBody(QWidget *body);
    // The side panel's cards, replacing the ones shown; an empty list hides the panel.
    void setSideCards(const QList<QWidget *> &cards);
    // While loading, and after a failed load (its text shown with "重新加载"), the body takes no
    // typing and nothing saves; while submitting, back and the bar's buttons wait too.
    void setLoading(bool loading);
    void setLoadFailure(const std::optional<QString> &failure);
    void setSubmitting(bool submitting);
    // 保存草稿 and 提交审批 stay disabled: the document may already have been made.
    void setSendLocked(bool locked);
    // Why the form cannot send (a save whose outcome is unknown) with its "重新核对"; empty hides it.
    void setHeldNotice(const QString &text);

    QWidget *content() const { return m_content; }
    QWidget *sidePanel() const { return m_side; }
    bool sidePanelBeside() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeSidePanel();
    void applyLocks();

    FinanceCreateActions m_actions;
    QLabel *m_title;
    QLabel *m_subtitle;
    QProgressBar *m_progress;
    QWidget *m_content;
    QBoxLayout *m_contentLayout;
    QWidget *m_body = nullptr;
    QWidget *m_side;
    QVBoxLayout *m_sideLayout;
    QToolButton *m_back;
    QWidget *m_loadError;
    QLabel *m_loadErrorText;
    QWidget *m_held;
    QLabel *m_heldText;
    bool m_loading = false;
    bool m_loadFailed = false;
    bool m_submitting = false;
    bool m_sendLocked = false;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_saveDraft = nullptr;
    QPushButton *m_submit = nullptr;
};

}  // namespace kestrin::finance
