#include "app/backend/agreements/agreement_page.h"

#include "app/backend/agreements/html_to_plain_text.h"
#include "app/backend/api_client.h"
#include "app/backend/app_errors.h"
#include "app/backend/session_store.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::backend {

namespace {

class TopBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgb(ui::colors::kDivider));
    }
};

}  // namespace

AgreementPage::AgreementPage(QString type, std::shared_ptr<SessionStore> store, QWidget *parent)
    : QWidget(parent), m_type(std::move(type)), m_store(std::move(store))
{
    setObjectName(QStringLiteral("desktop-agreement-page"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new TopBar(this);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("desktop-agreement-close"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined,
                                    QColor::fromRgb(ui::colors::kTextPrimary), 22));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(40, 40);
    connect(close, &QToolButton::clicked, this, &AgreementPage::closeRequested);
    row->addWidget(close);
    m_titleLabel = new QLabel(bar);
    m_titleLabel->setObjectName(QStringLiteral("desktop-agreement-title"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #1D2939;"));
    row->addWidget(m_titleLabel, 1);
    column->addWidget(bar);

    auto *bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loadingView = new ui::LoadingStateView(QString(), bodyHost);
    m_loadingView->setObjectName(QStringLiteral("desktop-agreement-loading"));
    m_body->addWidget(m_loadingView);

    m_errorView = new QWidget(bodyHost);
    m_errorView->setObjectName(QStringLiteral("desktop-agreement-error"));
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->setContentsMargins(24, 24, 24, 24);
    errorColumn->addStretch(1);
    auto *icon = new QLabel(m_errorView);
    icon->setObjectName(QStringLiteral("desktop-agreement-error-icon"));
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined,
                                       QColor::fromRgb(ui::colors::kError), 48, icon->devicePixelRatioF()));
    errorColumn->addWidget(icon, 0, Qt::AlignHCenter);
    errorColumn->addSpacing(12);
    auto *headline = new QLabel(QStringLiteral("无法加载协议内容"), m_errorView);
    headline->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #1D2939;"));
    errorColumn->addWidget(headline, 0, Qt::AlignHCenter);
    errorColumn->addSpacing(6);
    m_errorDetail = new QLabel(m_errorView);
    m_errorDetail->setObjectName(QStringLiteral("desktop-agreement-error-text"));
    m_errorDetail->setTextFormat(Qt::PlainText);
    m_errorDetail->setWordWrap(true);
    m_errorDetail->setAlignment(Qt::AlignHCenter);
    m_errorDetail->setStyleSheet(QStringLiteral("font-size: 12px; color: #8B98A9;"));
    errorColumn->addWidget(m_errorDetail);
    errorColumn->addSpacing(10);
    auto *reload = new QPushButton(QStringLiteral("重新加载"), m_errorView);
    reload->setObjectName(QStringLiteral("desktop-agreement-reload"));
    ui::setButtonKind(reload, ui::ButtonKind::text);
    connect(reload, &QPushButton::clicked, this, &AgreementPage::reload);
    errorColumn->addWidget(reload, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_body->addWidget(m_errorView);

    m_text = new QTextEdit(bodyHost);
    m_text->setObjectName(QStringLiteral("desktop-agreement-content"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(QStringLiteral("QTextEdit { background: #FFFFFF; border: none; padding: 16px; color: #1D2939; }"));
    QFont font = ui::appTheme().baseFont;
    font.setPixelSize(15);
    m_text->document()->setDefaultFont(font);
    m_body->addWidget(m_text);
    column->addWidget(bodyHost, 1);

    rebuild();
    loadAgreement();
}

AgreementPage::~AgreementPage() = default;

void AgreementPage::rebuild()
{
    m_titleLabel->setText(m_title);
    if (m_loading) {
        m_body->setCurrentWidget(m_loadingView);
    } else if (!m_errorText.isEmpty()) {
        m_errorDetail->setText(m_errorText);
        m_body->setCurrentWidget(m_errorView);
    } else {
        m_text->setPlainText(htmlToPlainText(m_content));
        QTextCursor cursor(m_text->document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setLineHeight(180, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(spacing);
        m_text->moveCursor(QTextCursor::Start);
        m_body->setCurrentWidget(m_text);
    }
    Q_EMIT stateChanged();
}

QCoro::Task<> AgreementPage::loadAgreement()
{
    QPointer<AgreementPage> self = this;
    const QString baseUrl = m_store ? m_store->connection().baseUrl : QString();
    const QString type = m_type;
    ApiClientPtr client;
    std::exception_ptr failure;
    Json data;
    try {
        client = newApiClient(baseUrl);
        QueryMap query;
        query.emplace_back(QStringLiteral("type"), type);
        const Json reply = co_await getJson(*client, QStringLiteral("/agreement"), std::move(query));
        data = requireJsonMap(jsonAt(reply, "data"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (client)
        closeApiClient(*client);
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        m_title = QStringLiteral("加载失败");
        m_errorText = errorTextForm(failure);
    } else {
        m_title = jsonTextForm(jsonAt(data, "title")).value_or(QString());
        m_content = jsonTextForm(jsonAt(data, "content")).value_or(QString());
        m_errorText.clear();
    }
    rebuild();
}

void AgreementPage::reload()
{
    m_loading = true;
    m_errorText.clear();
    rebuild();
    loadAgreement();
}

void showAgreementDialog(QWidget *anchor, const QString &type, std::shared_ptr<SessionStore> store)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    auto *dialog = new QDialog(window, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("desktop-agreement-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new AgreementPage(type, std::move(store), dialog);
    QObject::connect(page, &AgreementPage::closeRequested, dialog, &QDialog::reject);
    layout->addWidget(page);
    if (window) {
        dialog->setGeometry(window->geometry());
    } else {
        dialog->resize(960, 720);
    }
    dialog->open();
}

}  // namespace kestrin::backend
