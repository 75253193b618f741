// The page each section of the signed-in frame shows.
#pragma once

#include "app/ui/app_enums.h"

#include <QString>

class QWidget;

namespace kestrin::frame {

class AppShell;

// A section's page, or the sub-page that replaces it (the chronicle in the workbench section of a
// personal space, the personal payroll in the mine section).
enum class SectionPageKind { workbench, chronicle, message, business, approval, finance, mine, myPayroll };

SectionPageKind sectionPageKind(ui::AppShellTab tab, ui::AppIdentityMode mode, bool chronicleOpen, bool payrollOpen);
// "desktop-section-page-" + the page's name ("workbench", "chronicle", ..., "payroll").
QString sectionPageKey(SectionPageKind kind);

// Builds the page with the frame's inputs and callbacks. Pages that need the session follow
// shell.store() and AppShell::sessionScopeKeyChanged.
QWidget *buildSectionPage(AppShell &shell, SectionPageKind kind);

}  // namespace kestrin::frame
