// The catalogue tree frame's file commands: subtree and patch files through the folder table's
// exchange, the table's other exports, and a row's preview picture.
#include "catalogue/ui/FrameABaseTree.h"

#include "catalogue/FolderScan.h"
#include "catalogue/TreeExchange.h"
#include "framework/Error.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"
#include "startup/TextureIndex.h"

#include <QFileDialog>
#include <QFileInfo>

#include <QImage>
#include <QImageReader>
#include <QMessageBox>

namespace Catalogue {

namespace {
// The extension fills both places: "abc" gives "(*.abc) (*.abc)", the first for show, the last
// bracket being the pattern a Qt file dialog applies.
QString Filter(const QString &extension) { return QStringLiteral("(*.%1) (*.%1)").arg(extension); }
}

// The exchanger's refusals (another format, a damaged file) are shown; the catalogue is as it was.
template <class Work> void TFrameABaseTree::WithFileMessages(Work &&work)
{
    // NkError ends here, so the caller carries on after a refusal; exceptions of other types pass
    // through.
    try {
        work();
    } catch (const NkError &e) {
        ShowMessage(this, QMessageBox::Warning, TranslateText("Предупреждение"), e.Message());
    }
}

void TFrameABaseTree::CopyToFileClick()
{
    // An item row cannot be exported this way, and an empty FormatName turns off the other exports
    // too.
    if (!FFolderTable || FFolderTable->FormatName.isEmpty() || !FCurrent || !FIsFolder) return;
    const QString format = FFolderTable->FormatName;
    int chosen = 0;
    QString file;
    if (FFolderTable->Exports.empty()) {
        file = ChooseFile ? ChooseFile(true, format) : QString();
    } else {
        // The order matters: filter 0 is the table's own format and filter n stands for Exports[n
        // - 1].
        QStringList filters{Filter(format)};
        for (const TDBATableBase::TExport &x : FFolderTable->Exports) filters << x.Description + QStringLiteral(" (") + x.Filter + QLatin1Char(')');
        file = ChooseSaveFile ? ChooseSaveFile(filters, chosen) : QString();
    }
    if (file.isEmpty()) return;
    TAFolderBase *row = FCurrent;
    WithFileMessages([&] {
        if (chosen == 0) {
            // Only the own format gets its extension added: with "abc", "plan" becomes "plan.abc",
            // while "plan.abc" stays.
            if (!file.endsWith(QLatin1Char('.') + format)) file += QLatin1Char('.') + format;
            FFolderTable->ExportSubtree(row, FItemTable, file);
        } else if (chosen > 0 && std::size_t(chosen) <= FFolderTable->Exports.size()) {
            // Filter 2 takes Exports[1]; an index outside the list writes nothing.
            const TDBATableBase::TExport &x = FFolderTable->Exports[std::size_t(chosen - 1)];
            if (x.Operation) x.Operation(row, FFolderTable, FItemTable, file);
        }
    });
}

void TFrameABaseTree::LoadFromFileClick()
{
    if (!FFolderTable) return;
    WithFileMessages([&] { FFolderTable->ImportSubtree(FCurrent, FItemTable, ChooseFile); });
    // Runs after a refused import as well, because the error was already shown and swallowed.
    SortTree();
}

void TFrameABaseTree::LoadFromFolderClick()
{
    if (!OnLoadFolder || !FCurrent) return;
    const QString start = TTextureIndex::TextureFolder();
    const QString chosen = ChooseFolder ? ChooseFolder(start) : QFileDialog::getExistingDirectory(this, QString(), start);
    if (chosen.isEmpty()) return;
    TFolders root;
    root.IsFolder = true;
    // The full path must be set before the scan, which is given nothing else to find the folder
    // by.
    root.Name = QFileInfo(chosen).absoluteFilePath();
    ScanFolder(root, FLoadExtensions);
    // The scanned tree is a local, so the handler must not keep references into it after
    // returning.
    OnLoadFolder(root, FCurrent);
    SortTree();
}

void TFrameABaseTree::SavePatchToFileClick()
{
    // Unlike the subtree export, this accepts an item row as well as a folder.
    if (!FFolderTable || !FCurrent) return;
    WithFileMessages([&] { FFolderTable->ExportPatch(FCurrent, FItemTable, ChooseFile); });
}

void TFrameABaseTree::LoadPatchFromFileClick()
{
    if (!FFolderTable) return;
    WithFileMessages([&] { FFolderTable->ImportPatch(FCurrent, FItemTable, ChooseFile); });
    SortTree();
}

void TFrameABaseTree::ChangePreviewPictureClick()
{
    if (!FCurrent || !ChoosePicture) return;
    const QString file = ChoosePicture();
    if (file.isEmpty()) return;
    // BMP or JPEG only, read whole: anything else changes nothing.
    QImageReader reader(file);
    // An unrecognised file yields an empty format and is refused before any decoding.
    const QByteArray kind = reader.format().toLower();
    QImage picture;
    if ((kind != "bmp" && kind != "jpeg" && kind != "jpg") || !reader.read(&picture) || picture.isNull()) return;
    // Held locally so that the picture still goes to this row if the handler below changes the
    // selection.
    TAFolderBase *row = FCurrent;
    if (OnSelectRow) OnSelectRow(row);
    row->SetPreview(picture);
    row->IsModified = true;
    row->Post();
}

}
