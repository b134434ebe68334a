#pragma once
// The placement the stay-open choosers share (settings.ini, section "Materials"): restored when
// one is shown and put against the right edge of its screen, saved when it is hidden.
class QWidget;

namespace Catalogue {
void RestoreChooserPlacement(QWidget *form);
void SaveChooserPlacement(const QWidget *form);
} // namespace Catalogue
