/*
 * Builds the sheet in which a user finds a tax registration and then has an account checked and
 * saved, in one view class that serves two kinds of account. The view keeps no form data of its
 * own: edits, mode choices and clicks go to one of two form states, and the state's change signal
 * makes the view redraw itself from that state. Widgets are therefore built first, the state is
 * created next, and a redraw may only run after both. Closing travels the other way: the view
 * emits its finish signal with a result, and a coroutine at the end of the file stores it,
 * dismisses the sheet and returns it to the caller once the sheet has closed.
 */
#include "app/finance/tax_filing/views/tax_account_sheets.h"

#include "app/finance/shared/text_limits.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"

#include <QCoroSignal>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

namespace {

constexpr double kSheetHeightShare = 0.9;
// Upper limit for the department code, applied in build() on top of the general line limit that
// field() sets.
constexpr int kDepartmentCodeLength = 3;

// Text of one entry in the registration list. With an empty name, the fallback "A" and an empty
// sequence it gives "A · 登记序号待确认", so an entry without a number can still be told from a numbered
// one. If both names are empty the text begins with the separator.
QString registrationEntry(const QString &name, const QString &fallbackName, const QString &sequence)
{
    return (name.isEmpty() ? fallbackName : name) + QStringLiteral(" · ")
           + (sequence.isEmpty() ? QStringLiteral("登记序号待确认") : sequence);
}

}  // namespace

// The close button is handed back through the out parameter, which is written without a check and
// so must not be null. The header neither names nor connects the button; the caller does both, as
// build() does.
QWidget *accountSheetHeader(const QString &title, const QString &subtitle, QPushButton **close, QWidget *parent)
{
    auto *header = new QFrame(parent);
    header->setObjectName(QStringLiteral("tax-account-sheet-header"));
    // The rule is tied to the object name because a style sheet also reaches child widgets;
    // without the selector the labels, which are frames too, would take the bottom border as well.
    header->setStyleSheet(QStringLiteral("#tax-account-sheet-header { border-bottom: 1px solid %1; }").arg(style::kBorder.name()));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 10);
    auto *texts = new QVBoxLayout;
    texts->addWidget(filingLabel(title, style::kDarkText, 17, true, header));
    texts->addWidget(filingElidedLabel(subtitle, style::kSecondaryText, 12, false, header));
    row->addLayout(texts, 1);
    auto *button = new QPushButton(header);
    button->setProperty("kind", QStringLiteral("icon"));
    button->setToolTip(QStringLiteral("关闭"));
    button->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, style::kSecondaryText, 20));
    row->addWidget(button, 0, Qt::AlignTop);
    *close = button;
    return header;
}

QWidget *accountStatusCard(bool ok, const QString &title, const QString &message, QWidget *parent)
{
    const QColor colour = ok ? style::kSuccess : style::kAttention;
    // Fill and border are the title's colour at a lower alpha. They have to be written out as
    // HexArgb below, since the plain name() drops the alpha and would paint both solid: an alpha
    // of 0.06 becomes the leading "0f" of the colour string.
    QColor fill = colour;
    fill.setAlphaF(0.06f);
    QColor border = colour;
    border.setAlphaF(0.3f);
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("tax-account-status-card"));
    card->setProperty("ok", ok);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#tax-account-status-card { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    auto *mark = new QLabel(card);
    mark->setPixmap(ui::materialPixmap(ok ? QStringLiteral("check_circle") : QStringLiteral("gpp_bad"), ui::IconStyle::outlined, colour, 22));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    QLabel *titleLabel = filingLabel(title, colour, 14, true, card);
    titleLabel->setObjectName(QStringLiteral("tax-account-status-title"));
    texts->addWidget(titleLabel);
    QLabel *messageLabel = filingLabel(message, style::kSecondaryText, 12, false, card);
    messageLabel->setObjectName(QStringLiteral("tax-account-status-message"));
    messageLabel->setWordWrap(true);
    texts->addWidget(messageLabel);
    row->addLayout(texts, 1);
    return card;
}

QWidget *accountStepHeading(const QString &number, const QString &title, QWidget *parent)
{
    auto *heading = new QWidget(parent);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 6, 0, 0);
    QLabel *square = filingLabel(number, style::kProgress, 12, true, heading);
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(22, 22);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(style::kBlueTone.background.name()));
    row->addWidget(square);
    row->addWidget(filingLabel(title, style::kDarkText, 14, true, heading), 1);
    return heading;
}

// The inputs are copied into m_inputs first, because the parameter itself is moved into the form
// state further down while build() and refresh() still need the subject name. build() runs before
// either state exists, so its handlers may look at m_iit and m_social only when they fire, not
// while they are being connected.
TaxAccountSheetView::TaxAccountSheetView(Kind kind, TaxAccountFormInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_key(kind == Kind::iit ? QStringLiteral("desktop-tax-iit-sheet") : QStringLiteral("desktop-tax-social-sheet"))
    , m_inputs(inputs)
{
    setObjectName(m_key);
    build();
    // Exactly one of the two states is created, and it stays for the life of the view. The rest of
    // the class takes a non-null m_iit to mean the iit kind and otherwise uses m_social, in most
    // places without a further check.
    if (kind == Kind::iit) {
        m_iit = std::make_unique<IitAccountFormState>(std::move(inputs), static_cast<TaxAccountFormPrompts &>(*this));
        connect(m_iit.get(), &IitAccountFormState::changed, this, &TaxAccountSheetView::refresh);
    } else {
        m_social = std::make_unique<SocialSecurityAccountFormState>(std::move(inputs), static_cast<TaxAccountFormPrompts &>(*this));
        connect(m_social.get(), &SocialSecurityAccountFormState::changed, this, &TaxAccountSheetView::refresh);
    }
    // Draws the first state by hand, since a change signalled while the state was being
    // constructed would have come before the connection.
    refresh();
}

// The state was given this view as its prompts, so it is destroyed here, while the view's other
// members are still whole. The pointer for the other kind is null and its reset does nothing.
TaxAccountSheetView::~TaxAccountSheetView()
{
    m_iit.reset();
    m_social.reset();
}

void TaxAccountSheetView::showSnack(const QString &text)
{
    ui::showSnackText(this, text);
}

// The only place that reports true: showAccountSheet() stores the value as its result and
// dismisses the sheet. The close button emits false instead.
void TaxAccountSheetView::closeSaved()
{
    Q_EMIT finished(true);
}

// Adds a label and an edit to the column and registers the edit in m_fields under its suffix. The
// suffix is the link to the state and has to appear in the name tables below, or typed text never
// reaches the state, and in refresh(), or changes made by the state never reach the edit. The
// parent is whatever m_inputsArea points to at the moment, which build() uses to place fields
// inside sub-rows.
QLineEdit *TaxAccountSheetView::field(const QString &suffix, const QString &label, bool obscured, QVBoxLayout *column)
{
    auto *edit = new QLineEdit(m_inputsArea);
    edit->setObjectName(m_key + QStringLiteral("-") + suffix);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    if (obscured)
        edit->setEchoMode(QLineEdit::Password);
    ui::limitTextLength(edit, kFinanceLineTextMax, label);
    column->addWidget(filingLabel(label, style::kSecondaryText, 12, false, m_inputsArea));
    column->addWidget(edit);
    m_fields.insert(suffix, edit);
    // Listens to textEdited, which fires for the user's edits but not for setText(), so the texts
    // that refresh() writes are not sent back to the state.
    connect(edit, &QLineEdit::textEdited, this, [this, suffix](const QString &text) {
        if (m_iit) {
            // The two arrays are paired by position: "real-password" is names[2] and writes
            // targets[2], realNamePassword. A new field needs an entry at the same place in both
            // and a higher loop bound.
            QString *targets[] = {&m_iit->declarationPassword, &m_iit->realNameAccount, &m_iit->realNamePassword, &m_iit->departmentCode,
                                  &m_iit->departmentName};
            const char *names[] = {"password", "account", "real-password", "department-code", "department-name"};
            for (int i = 0; i < 5; ++i) {
                if (suffix == QLatin1String(names[i]))
                    *targets[i] = text;
            }
            // The state was updated just above, so this refresh finds the edit's text equal to the
            // stored one and leaves the edit and its cursor alone.
            if (suffix.startsWith(QLatin1String("department")))
                refresh();
        } else if (m_social) {
            // Taken by reference, so the pointers below lead into the form's own fields; a copy
            // would lose each edit when the handler returns.
            SocialSecurityFormFields &fields = m_social->fields();
            QString *targets[] = {&fields.unitNo, &fields.declarationPassword, &fields.username, &fields.usernamePassword};
            const char *names[] = {"unit", "password", "username", "user-password"};
            for (int i = 0; i < 4; ++i) {
                if (suffix == QLatin1String(names[i]))
                    *targets[i] = text;
            }
        }
    });
    return edit;
}

// Creates the widgets of the kind in hand once; later changes of state only show, hide, fill or
// enable them in refresh(). The status cards and the entries of the registration list are the
// exception, as they are made anew on each refresh.
void TaxAccountSheetView::build()
{
    const bool iit = m_kind == Kind::iit;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(accountSheetHeader(iit ? QStringLiteral("个人所得税账号") : QStringLiteral("社会保险费账号"), m_inputs.subjectName, &m_close, this));
    m_close->setObjectName(m_key + QStringLiteral("-close"));
    connect(m_close, &QPushButton::clicked, this, [this] { Q_EMIT finished(false); });

    auto *body = new QWidget(this);
    // Pages are chosen by index in refresh(), so the order of adding matters: the loading view
    // must be page 0 and the scrolled form page 1.
    m_modes = new QStackedLayout(body);
    auto *loading = new ui::LoadingStateView;
    loading->setObjectName(m_key + QStringLiteral("-loading"));
    m_modes->addWidget(loading);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(10);
    // Left empty here; refresh() puts a status card in it when the state has an account.
    m_statusSlot = new QVBoxLayout;
    contentColumn->addLayout(m_statusSlot);
    m_error = filingErrorNotice(QString(), content);
    m_error->setObjectName(m_key + QStringLiteral("-error"));
    contentColumn->addWidget(m_error);
    m_sharedNote = filingLabel(QStringLiteral("请返回办税账号区域处理企业税登录状态。"), style::kSecondaryText, 13, false, content);
    m_sharedNote->setObjectName(m_key + QStringLiteral("-shared"));
    contentColumn->addWidget(m_sharedNote);

    // Holds both steps, the save button and the note under it, so that refresh() can hide the
    // whole form at once when the account is shared.
    m_inputsArea = new QWidget(content);
    auto *inputs = new QVBoxLayout(m_inputsArea);
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->setSpacing(8);
    inputs->addWidget(accountStepHeading(QStringLiteral("1"), iit ? QStringLiteral("查询个税登记信息") : QStringLiteral("查询企业社保登记"), m_inputsArea));
    // Only the social form has this field. The query handler relies on that: for the iit form the
    // lookup of "unit" gives null and the length check is skipped.
    if (!iit)
        field(QStringLiteral("unit"), QStringLiteral("社保单位编号（如当地要求）"), false, inputs);
    m_query = new QPushButton(m_inputsArea);
    m_query->setObjectName(m_key + QStringLiteral("-query"));
    m_query->setIcon(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, style::kDarkText, 18));
    connect(m_query, &QPushButton::clicked, this, [this] {
        // The query sends the unit number alone; what it would cut is refused at its field.
        if (QLineEdit *unit = m_fields.value(QStringLiteral("unit"))) {
            if (const QString problem = ui::textLengthProblemOf(unit); !problem.isEmpty()) {
                unit->setFocus(Qt::OtherFocusReason);
                showSnack(unit->accessibleName() + QStringLiteral("：") + problem);
                return;
            }
        }
        // The returned value is dropped on purpose. Progress and errors come back through the
        // state's changed signal, after which refresh() reads querying and the error text.
        if (m_iit)
            (void)m_iit->runIitRegistrationQuery();
        else
            (void)m_social->runSocialSecurityRegistrationQuery();
    });
    inputs->addWidget(m_query, 0, Qt::AlignLeft);
    m_registrations = new QComboBox(m_inputsArea);
    m_registrations->setObjectName(m_key + QStringLiteral("-registration"));
    m_registrations->setAccessibleName(iit ? QStringLiteral("个税登记") : QStringLiteral("社保登记"));
    // Uses activated, which fires only on the user's choice. refresh() clears and refills this
    // list, and with currentIndexChanged each refill would be taken for a new selection. The item
    // data read here is the registration sequence stored by refresh().
    connect(m_registrations, &QComboBox::activated, this, [this](int index) {
        const QString sequence = m_registrations->itemData(index).toString();
        if (m_iit)
            m_iit->selectRegistration(sequence);
        else
            m_social->selectRegistration(sequence);
    });
    inputs->addWidget(m_registrations);
    m_registrationDetail = filingLabel(QString(), style::kSecondaryText, 12, false, m_inputsArea);
    m_registrationDetail->setObjectName(m_key + QStringLiteral("-registration-detail"));
    inputs->addWidget(m_registrationDetail);

    inputs->addWidget(accountStepHeading(QStringLiteral("2"), iit ? QStringLiteral("校验个税账号") : QStringLiteral("校验社保账号"), m_inputsArea));
    auto *modes = new QHBoxLayout;
    modes->setSpacing(0);
    // The first string of each pair is the login mode as the state knows it. It also ends the
    // button's object name and keys the matching modeRow() below, so all three must agree. The
    // codes belong to their kind: "2" is the real-name account in the iit form but user name and
    // password in the social one.
    const QList<QPair<QString, QString>> modeLabels =
        iit ? QList<QPair<QString, QString>>{{QStringLiteral("0"), QStringLiteral("申报密码")}, {QStringLiteral("2"), QStringLiteral("实名账号")}}
            : QList<QPair<QString, QString>>{{QStringLiteral("1"), QStringLiteral("单位申报密码")}, {QStringLiteral("2"), QStringLiteral("用户名密码")}};
    for (const auto &modeLabel : modeLabels) {
        const QString value = modeLabel.first;
        const QString label = modeLabel.second;
        QPushButton *button = segmentButton(label, m_key + QStringLiteral("-mode-") + value, m_inputsArea);
        connect(button, &QPushButton::clicked, this, [this, value] {
            if (m_iit)
                m_iit->setLoginMode(value);
            else
                m_social->setLoginMode(value);
            // Redraws at once, so the checked button and the visible row follow the mode the state
            // now holds, whatever the click itself did to the button.
            refresh();
        });
        modes->addWidget(button);
        m_modeButtons.append(button);
    }
    modes->addStretch(1);
    inputs->addLayout(modes);
    // Makes one container for the fields of a login mode, so that refresh() can show or hide them
    // together. field() parents its widgets to m_inputsArea, so that pointer is turned to the row
    // while the fields are made. It must be put back afterwards, because the widgets that follow,
    // the save check and refresh() all mean the whole form by it.
    const auto modeRow = [&](const QString &mode, const QList<std::tuple<QString, QString, bool>> &fields) {
        auto *row = new QWidget(m_inputsArea);
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        QWidget *saved = m_inputsArea;
        m_inputsArea = row;
        for (const auto &[suffix, label, obscured] : fields)
            field(suffix, label, obscured, rowColumn);
        m_inputsArea = saved;
        inputs->addWidget(row);
        m_modeFields.append({mode, row});
    };
    if (iit) {
        modeRow(QStringLiteral("0"), {{QStringLiteral("password"), QStringLiteral("个税申报密码"), true}});
        modeRow(QStringLiteral("2"), {{QStringLiteral("account"), QStringLiteral("实名账号"), false},
                                      {QStringLiteral("real-password"), QStringLiteral("实名密码"), true}});
        // Made for the iit form only, and shown only when the chosen registration has
        // departmentFiling set. Uses the same temporary switch of m_inputsArea as modeRow().
        m_department = new QWidget(m_inputsArea);
        auto *departmentColumn = new QVBoxLayout(m_department);
        departmentColumn->setContentsMargins(0, 0, 0, 0);
        QWidget *saved = m_inputsArea;
        m_inputsArea = m_department;
        // field() has already applied the general line limit to this edit; the shorter one for the
        // code is set after it on the same edit.
        ui::limitTextLength(field(QStringLiteral("department-code"), QStringLiteral("部门编号"), false, departmentColumn),
                            kDepartmentCodeLength, QStringLiteral("部门编号"));
        field(QStringLiteral("department-name"), QStringLiteral("部门名称"), false, departmentColumn);
        m_inputsArea = saved;
        inputs->addWidget(m_department);
    } else {
        // The suffix "password" is used by both kinds. They never meet in one view, and the edit
        // handler writes it to the declaration password of whichever state exists.
        modeRow(QStringLiteral("1"), {{QStringLiteral("password"), QStringLiteral("社保申报密码"), true}});
        modeRow(QStringLiteral("2"), {{QStringLiteral("username"), QStringLiteral("用户名"), false},
                                      {QStringLiteral("user-password"), QStringLiteral("密码"), true}});
    }
    m_save = new QPushButton(m_inputsArea);
    m_save->setObjectName(m_key + QStringLiteral("-save"));
    m_save->setProperty("kind", QStringLiteral("filled"));
    m_save->setIcon(ui::materialIcon(QStringLiteral("check_circle"), ui::IconStyle::outlined, Qt::white, 18));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Saving looks at the text fields of the whole form, where the query looks at the unit
        // number alone. A non-empty result is the message to show, and nothing is sent.
        if (const QString overlong = ui::focusFirstOverlongTextField(m_inputsArea); !overlong.isEmpty()) {
            showSnack(overlong);
            return;
        }
        if (m_iit)
            (void)m_iit->saveIitAccount();
        else
            (void)m_social->saveSocialSecurityAccount();
    });
    inputs->addWidget(m_save);
    QLabel *note = filingLabel(QStringLiteral("密码仅用于本次安全校验，不在 Fiscora 保存。"), style::kSecondaryText, 12, false, m_inputsArea);
    note->setAlignment(Qt::AlignCenter);
    inputs->addWidget(note);
    contentColumn->addWidget(m_inputsArea);
    contentColumn->addStretch(1);
    // Done last, since a scroll area expects the widget's layout to be in place before it takes
    // the widget over.
    scroll->setWidget(content);
    m_modes->addWidget(scroll);
    column->addWidget(body, 1);
}

// Redraws the whole view from the state and may be called at any time after construction; calling
// it twice with the same state shows the same thing. The first half collects the values of either
// kind into common locals, and the second half applies them to the widgets without caring where
// they came from.
void TaxAccountSheetView::refresh()
{
    const auto setField = [this](const char *suffix, const QString &text) {
        // Equal text is skipped because setText() moves the cursor to the end and would disturb
        // someone typing. A suffix that this kind has no edit for is ignored.
        if (QLineEdit *edit = m_fields.value(QString::fromLatin1(suffix)); edit && edit->text() != text)
            edit->setText(text);
    };
    bool loading;
    bool querying;
    bool saving;
    std::optional<QString> error;
    QString mode;
    bool hasRegistrations;
    bool shared = false;
    QString selected;
    QList<QPair<QString, QString>> entries;  // value, text
    QString detail;
    bool departmentShown = false;
    // Removes the card of the last refresh, or the cards would pile up. takeAt() hands over only
    // the layout item, which does not own its widget, so the two are deleted separately.
    while (QLayoutItem *item = m_statusSlot->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (m_iit) {
        const IitAccountFormState &s = *m_iit;
        loading = s.loading();
        querying = s.querying();
        saving = s.saving();
        error = s.errorText();
        mode = s.loginMode();
        // Tells whether a list is present, not whether it has entries: an empty list still counts,
        // and the registration box is then shown with nothing in it.
        hasRegistrations = s.registrations().has_value();
        selected = s.selectedSequence();
        if (s.account()) {
            const IitAccount &account = *s.account();
            m_statusSlot->addWidget(accountStatusCard(account.status == QLatin1String("VALID"),
                                                      account.configured ? QStringLiteral("当前账号") : QStringLiteral("尚未配置"),
                                                      account.loginAccountMasked.isEmpty() ? QStringLiteral("个税账号与企业税登录相互独立")
                                                                                           : account.loginAccountMasked));
        }
        // value_or() returns a list by value, which the loop keeps alive; with no registrations
        // yet it runs zero times. An entry without a name of its own falls back to the subject's
        // name.
        for (const IitRegistration &registration : s.registrations().value_or(QList<IitRegistration>{}))
            entries.append({registration.registrationSequence,
                            registrationEntry(registration.enterpriseName, m_inputs.subjectName, registration.registrationSequence)});
        if (const std::optional<IitRegistration> chosen = s.selectedIitRegistration()) {
            QStringList parts;
            // Empty parts are left out so that no stray separator appears: with a status "A" and
            // no authority the detail is just "A", with authority "B" it is "A · B".
            for (const QString &part : {chosen->taxpayerStatus, chosen->taxAuthority}) {
                if (!part.isEmpty())
                    parts.append(part);
            }
            detail = parts.join(QStringLiteral(" · "));
            departmentShown = chosen->departmentFiling;
        }
        setField("password", s.declarationPassword);
        setField("account", s.realNameAccount);
        setField("real-password", s.realNamePassword);
        setField("department-code", s.departmentCode);
        setField("department-name", s.departmentName);
    } else {
        const SocialSecurityAccountFormState &s = *m_social;
        const SocialSecurityFormFields &fields = s.fields();
        loading = fields.loading;
        querying = fields.querying;
        saving = fields.saving;
        error = s.errorText();
        mode = fields.loginMode;
        hasRegistrations = s.registrations().has_value();
        selected = fields.selectedSequence;
        if (s.account()) {
            const SocialSecurityAccount &account = *s.account();
            // In this mode the account reuses the enterprise tax login. The flag changes the
            // card's texts, hides the entire form and shows the note that sends the user back to
            // the account page.
            shared = account.providerMode == QLatin1String("guangdong");
            // Unlike the iit form, where only VALID gives the green card, SHARED counts as good
            // here too.
            const bool ok = account.status == QLatin1String("VALID") || account.status == QLatin1String("SHARED");
            m_statusSlot->addWidget(accountStatusCard(
                ok, shared ? QStringLiteral("复用企业税登录") : account.configured ? QStringLiteral("当前账号") : QStringLiteral("尚未配置"),
                shared ? QStringLiteral("广东社保无需配置独立社保密码")
                       : account.loginAccountMasked.isEmpty() ? QStringLiteral("独立社保账号")
                                                              : account.loginAccountMasked));
        }
        // The taxpayer's name is preferred and the enterprise name is the fallback; the subject's
        // name is not used for this kind.
        for (const SocialSecurityRegistration &registration : s.registrations().value_or(QList<SocialSecurityRegistration>{}))
            entries.append({registration.registrationSequence,
                            registrationEntry(registration.taxpayerName.isEmpty() ? registration.enterpriseName : registration.taxpayerName,
                                              QString(), registration.registrationSequence)});
        setField("unit", fields.unitNo);
        setField("password", fields.declarationPassword);
        setField("username", fields.username);
        setField("user-password", fields.usernamePassword);
    }
    m_modes->setCurrentIndex(loading ? 0 : 1);
    // The close button is off while a save runs, so it cannot report false before the outcome is
    // known.
    m_close->setEnabled(!saving);
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    m_sharedNote->setVisible(shared);
    m_inputsArea->setVisible(!shared);
    m_query->setText(querying ? QStringLiteral("正在查询") : QStringLiteral("查询登记信息"));
    m_query->setEnabled(!querying);
    m_registrations->setVisible(hasRegistrations);
    // The list is rebuilt each time, which loses the current choice, so the selection is set again
    // from the state once the entries are in.
    m_registrations->clear();
    for (const auto &[value, text] : entries)
        m_registrations->addItem(text, value);
    // An empty selection is tested first because a registration may itself have an empty sequence,
    // and findData() could then pick it although nothing was chosen. A sequence that is not in the
    // list also gives -1, which leaves the box without a selection.
    const int selectedIndex = selected.isEmpty() ? -1 : m_registrations->findData(selected);
    m_registrations->setCurrentIndex(selectedIndex);
    m_registrationDetail->setVisible(m_iit && hasRegistrations && !detail.isEmpty());
    m_registrationDetail->setText(detail);
    for (QPushButton *button : m_modeButtons)
        button->setChecked(button->objectName().endsWith(QStringLiteral("-mode-") + mode));
    for (const auto &[value, row] : m_modeFields)
        row->setVisible(value == mode);
    if (m_department)
        m_department->setVisible(departmentShown);
    m_save->setText(saving ? QStringLiteral("正在校验") : QStringLiteral("校验并保存"));
    // Ties the second step to the first: without registrations there is nothing to save against.
    // Switching it off during a save also prevents a second one from being started.
    m_save->setEnabled(hasRegistrations && !saving);
}

namespace {

// Shows the sheet and finishes when it has closed. The result is true only if the view emitted
// finished(true); if the sheet could not be shown or closed in some other way it stays false.
QCoro::Task<bool> showAccountSheet(QWidget *context, TaxAccountSheetView::Kind kind, TaxAccountFormInputs inputs)
{
    auto *view = new TaxAccountSheetView(kind, std::move(inputs));
    auto *panel = new ui::SheetPanel(view, std::nullopt, nullptr, kSheetHeightShare);
    ui::BottomSheet *sheet = ui::BottomSheet::show(context, panel);
    if (!sheet)
        co_return false;
    // Shared between this coroutine and the handler below, so the value stays valid for whichever
    // of them lasts longer, and it can be read after the sheet and its view are gone.
    auto saved = std::make_shared<bool>(false);
    QObject::connect(view, &TaxAccountSheetView::finished, sheet, [sheet, saved](bool result) {
        *saved = result;
        sheet->dismiss();
    });
    co_await ui::untilSheetClosed(sheet);
    co_return *saved;
}

}  // namespace

// Not a coroutine itself: it moves the inputs into showAccountSheet() and passes that task on, so
// awaiting it gives the same result.
QCoro::Task<bool> showIitAccountSheet(QWidget *context, TaxAccountFormInputs inputs)
{
    return showAccountSheet(context, TaxAccountSheetView::Kind::iit, std::move(inputs));
}

QCoro::Task<bool> showSocialSecurityAccountSheet(QWidget *context, TaxAccountFormInputs inputs)
{
    return showAccountSheet(context, TaxAccountSheetView::Kind::socialSecurity, std::move(inputs));
}

}  // namespace kestrin::finance::tax_filing
