#pragma once
// How the root application object shows the sign-in pieces: the login page in its login slot, and
// the agreement pages above its start-up consent dialog.

class QString;
class QWidget;

namespace kestrin::frame {

class RootApp;

// A LoginPage on the root's session store, starting with the root's consent flag, recording the
// consent through RootApp::setPrivacyConsent, in this build's environment.
QWidget *createLoginView(RootApp &root);
// The agreement page ("service" or "privacy") in a modal window over the root.
void openAgreementFromRoot(RootApp &root, const QString &type);

}  // namespace kestrin::frame
