// The start-up dialog "服务协议与隐私政策" that asks for the privacy consent.
#pragma once

#include <QDialog>

#include <functional>

namespace kestrin::frame {

class PrivacyConsentDialog : public QDialog {
    Q_OBJECT
public:
    // openAgreement receives "service" or "privacy" from the two link buttons.
    // View keys: "desktop-privacy-consent-dialog", "-service-link", "-privacy-link", "-decline", "-accept".
    PrivacyConsentDialog(std::function<void(const QString &type)> openAgreement, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(const QString &)> m_openAgreement;
};

}  // namespace kestrin::frame
