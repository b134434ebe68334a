#pragma once
// The window below the open dialog that shows the preview picture and the order information of
// the selected project file, read straight from the file.
#include <QWidget>

class QLabel;
class TSalonInfoFrm;

class TFormPreviewOpenProject : public QWidget {
    Q_OBJECT
public:
    explicit TFormPreviewOpenProject(QWidget *parent = nullptr);

    // True when the file is a readable project (the window is then to be shown).
    bool PreviewFile(const QString &fileName);

    QLabel *Image1;
    TSalonInfoFrm *SalonInfoFrm1;
};
