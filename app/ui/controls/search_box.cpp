#include "app/ui/controls/search_box.h"

#include "app/ui/controls/field_leading_picture.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace kestrin::ui {

namespace {
constexpr int kSearchBoxHeight = 44;
constexpr int kSearchIconSize = 20;
constexpr int kClearIconSize = 18;
}  // namespace

SearchBox::SearchBox(const QString &hint, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kSearchBoxHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("search-box-field"));
    m_edit->setPlaceholderText(hint);
    m_edit->setFixedHeight(kSearchBoxHeight);
    addLeadingPicture(m_edit, QStringLiteral("search"), QColor::fromRgb(colors::kSearchIcon), kSearchIconSize);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, QColor::fromRgb(colors::kSearchText));
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgb(colors::kSearchHint));
    m_edit->setPalette(palette);
    layout->addWidget(m_edit);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("search-box-clear"));
    m_clear->setIcon(materialIcon(QStringLiteral("close"), IconStyle::outlined, QColor::fromRgb(colors::kSearchHint),
                                  kClearIconSize));
    m_clear->setIconSize(QSize(kClearIconSize, kClearIconSize));
    m_clear->setToolTip(QStringLiteral("清空"));
    m_clear->setAccessibleName(QStringLiteral("清空"));
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->hide();

    connect(m_edit, &QLineEdit::textEdited, this, &SearchBox::changed);
    connect(m_edit, &QLineEdit::textChanged, this, &SearchBox::updateClearButton);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_edit->text()); });
    connect(m_clear, &QToolButton::clicked, this, &SearchBox::clearRequested);
    m_edit->installEventFilter(this);
}

SearchBox::~SearchBox()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QString SearchBox::text() const { return m_edit->text(); }

void SearchBox::setText(const QString &text)
{
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void SearchBox::setHint(const QString &hint) { m_edit->setPlaceholderText(hint); }

void SearchBox::updateClearButton()
{
    const bool show = !m_edit->text().isEmpty();
    if (show) {
        const int x = m_edit->width() - kClearIconSize - 14;
        m_clear->setGeometry(x, (kSearchBoxHeight - kClearIconSize - 8) / 2, kClearIconSize + 8, kClearIconSize + 8);
        m_clear->raise();
    }
    m_clear->setVisible(show);
}

bool SearchBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == m_edit)
            qApp->installEventFilter(this);
        break;
    case QEvent::FocusOut:
        if (watched == m_edit)
            qApp->removeEventFilter(this);
        break;
    case QEvent::Resize:
        if (watched == m_edit)
            updateClearButton();
        break;
    case QEvent::MouseButtonPress: {
        // A press anywhere outside the field (and its clear button) takes the focus away.
        auto *target = qobject_cast<QWidget *>(watched);
        if (target && m_edit->hasFocus() && target != m_edit && target != m_clear && !m_edit->isAncestorOf(target))
            m_edit->clearFocus();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kestrin::ui
