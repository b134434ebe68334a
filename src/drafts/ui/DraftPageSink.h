#pragma once
// The program's print preview of the drafts: the pages the print road hands over, each with its
// pane pictures at their places, their captions and the title block, shown in the print
// preview (printer or PDF) or drawn straight into a paged device.
#include "drafts/DraftPrintRoad.h"

#include <QImage>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QWidget;

namespace Drafts {

class TDraftPageSink : public TDraftPrintSink {
public:
    struct TPicture {
        QImage Image;
        double Left = 0, Top = 0, Width = 0, Height = 0;
        QString Caption;
    };
    struct TPage {
        bool Landscape = false;
        QStringList Title;
        std::vector<TPicture> Pictures;
    };

    // Without a device, ShowModal opens the print preview over `parent`.
    QPagedPaintDevice *Device = nullptr;
    QWidget *Parent = nullptr;
    // The title block's lines of the page being added.
    std::function<QStringList()> TitleLines;

    void Initialize(const QString &spoolDir) override { FSpool = spoolDir; }
    void Clear() override { Pages.clear(); }
    void AddObject(int, const QString &) override {}
    void AddMaterialPanel(const QString &, double, const QString &, double, const QString &, const QString &,
                          const QString &) override {}
    void AddPanel(int, double, double, const QString &) override {}
    int AddPage(bool landscape, const QString &text) override;
    void AddPicture(const QString &fileName, int page, int objectKey, double left, double top, double width, double height,
                    double scale, const QString &caption) override;
    void ShowModal() override;
    // False when there is no page or the device cannot be painted.
    bool PaintPages(QPagedPaintDevice &device) const;

    std::vector<TPage> Pages;

private:
    QString FSpool;
};

}
