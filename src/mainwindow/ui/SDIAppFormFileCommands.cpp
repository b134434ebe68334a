// The File menu's commands: new, open, save, save as, the reserve copy, the save question and
// the file dialogs, the window caption and the preview picture saved with a project.
#include "mainwindow/ui/SDIAppForm.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "nodeframes/ui/FrameCupboard.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "walls/ui/RoomsMode.h"

#include "controls/ui/MessageBox.h"
#include "editing/LightShkaf.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/FileDialogs.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/ui/PreviewOpenProject.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "mainwindow/ui/ToolPages.h"
#include "startup/ui/NkForm.h"
#include "startup/ui/StartupSequence.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include <utility>

void TSDIAppForm::SetCaption()
{
    // An imported old project shows its file until it is saved under a name of its own.
    const QString shown = FProjectFileName.isEmpty() ? FImportedFrom : FProjectFileName;
    setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + QFileInfo(shown).fileName());
}

TSDIAppForm::TSafeAnswer TSDIAppForm::AskSave()
{
    if (SafePromptHook) return SafePromptHook();
    QMessageBox box(QMessageBox::Question, ProductName(),
                    TranslateText(QStringLiteral("Вы хотите записать текущий проект ?")), QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(TranslateText(QStringLiteral("Да")), QMessageBox::YesRole);
    QPushButton *no = box.addButton(TranslateText(QStringLiteral("Нет")), QMessageBox::NoRole);
    box.addButton(TranslateText(QStringLiteral("Отмена")), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == yes ? SafeYes : box.clickedButton() == no ? SafeNo : SafeCancel;
}

QString TSDIAppForm::ChooseFile(bool save)
{
    FDialogProposal = save ? ProposedSaveName(FProjectFileName, FImportedFrom) : QString();
    if (ChooseFileHook) return ChooseFileHook(save);
    QFileDialog dialog(this, QString(), ProjectDialogFolder(save ? FDialogProposal : FProjectFileName));
    dialog.setNameFilters(ProjectFileFilters(save, ApplicationTitle()));
    dialog.setDefaultSuffix(QStringLiteral("3di"));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the preview window follows the selection
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!FDialogProposal.isEmpty()) dialog.selectFile(QFileInfo(FDialogProposal).fileName());
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        connect(&dialog, &QFileDialog::currentChanged, this, [this, &dialog](const QString &path) {
            const QRect frame = dialog.frameGeometry();
            FPreviewWindow->move(frame.left() - 4, frame.bottom() + 4);
            FPreviewWindow->setVisible(FPreviewWindow->PreviewFile(path));
        });
    }
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    FPreviewWindow->hide();
    return chosen ? dialog.selectedFiles().first() : QString();
}

QString TSDIAppForm::ProjectDialogFolder(const QString &shownName) const
{
    return DialogStartFolder(shownName, DefaultProjectName(), ReadLastProjectFolder(ProgramFolderFile("settings.ini")),
                             Paths::ProgramFolder());
}

void TSDIAppForm::ShowFileMessage(const QString &text)
{
    ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text);
}

bool TSDIAppForm::HasUnsavedChanges() const
{
    const UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack();
    return stack && stack->StateMark() != FSavedMark;
}

void TSDIAppForm::MarkSaved()
{
    const UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack();
    FSavedMark = stack ? stack->StateMark() : 0;
}

bool TSDIAppForm::SaveChangesFirst(bool always)
{
    if (!always && !HasUnsavedChanges()) return true;
    const TSafeAnswer answer = AskSave();
    if (answer == SafeCancel) return false;
    // "Yes" that does not end in a saved project (a cancelled dialog, a failed save) goes no
    // further: the changes would be lost.
    return answer != SafeYes || SaveChanges();
}

void TSDIAppForm::NewProjectPutToolsAway()
{
    if (FToolPages) FToolPages->SetMouseMode(MOUSE_MODE_NONE, 0);
    SetPlanerPage(QString());
    CloseToolPage();
}

void TSDIAppForm::NewProjectRaiseModes()
{
    RaiseButtons({"BtnRoomWindows", "navigatorBtn", "BtnRoomLight", "BtnRoom", "BtnObjects", "AnimationSB", "mmaObjNavig"});
    if (auto *navigation = findChild<QDockWidget *>(QStringLiteral("NavigationDock"))) navigation->hide();
    // A new project starts with the node panel off and no node.
    SetNodePanelOn(false);
    if (FNodeMaterials) FNodeMaterials->SetNode(nullptr, false);
    if (FFrameCupboard) FFrameCupboard->ClearTree(FFurnitureTree);
    FDocument->Lamps.ShowAll(false);
    // The lights and rooms modes follow their buttons and give back the mode they took over:
    // the new project still starts with none.
    if (FToolPages) FToolPages->SetMouseMode(MOUSE_MODE_NONE, 0);
}

void TSDIAppForm::NewItemClick()
{
    NewProjectPutToolsAway();
    FSceneExtent = 15;
    if (!SaveChangesFirst(true)) return;
    // The current project goes only when the dialog builds the new one: cancelled, it stays.
    if (ShowNewProjectDlg([this] { ClearForNewProject(); })) return;
    ClearForNewProject();
}

void TSDIAppForm::ClearForNewProject()
{
    FProjectFileName = DefaultProjectName();
    FImportedFrom.clear();
    SetCaption();
    FCurveEditorState = 14;
    ClearProject();
    NewProjectRaiseModes();
    if (FD3DApp) {
        FD3DApp->Render();
        FD3DApp->SelectView(0);
        // ClearProject forgot the maximise: a new project starts with view 0 alone.
        BtnZoomWindowClick();
    }
}

void TSDIAppForm::OpenPrjClick()
{
    const QString name = ChooseFile(false);
    if (name.isEmpty()) return;
    if (!SaveChangesFirst(false)) return;
    OpenProject(name);
}

bool TSDIAppForm::OpenProject(const QString &fileName)
{
    // The file is read and checked before the document is touched: a file that cannot be read
    // leaves the previous document and its name in place.
    QFile file(fileName);
    QByteArray image;
    if (!file.open(QIODevice::ReadOnly) || (image = file.readAll(), file.error() != QFileDevice::NoError)) {
        ShowFileMessage(TranslateText(QStringLiteral("Ошибка открытия файла!")));
        return false;
    }
    const bool project = fileName.right(3).compare(QStringLiteral("3di"), Qt::CaseInsensitive) == 0;
    if (project) {
        if (!Project::LooksLikeProject(image)) {
            ShowFileMessage(NotAProjectMessage(fileName));
            return false;
        }
        FProjectFileName = fileName;
        FImportedFrom.clear();
        SetCaption();
        const TRenderOnce once(FD3DApp.get());
        ClearProject();
        const auto result = LoadProjectFile(image);
        // What could not be read is named in the reader's message; the damaged file itself is
        // kept aside by the first save under its name.
        if (Project::TProjectFile::IsRecovered(result)) FDocument->MarkRecovered(fileName);
        NoteProjectFolder(fileName);
        ShowLoadedProject();
        // Only opened: nothing the user did is unsaved yet.
        MarkSaved();
        return result == Project::TProjectFile::TLoadResult::Loaded;
    }
    if (!OpenLegacyProject(image, QFileInfo(fileName).absolutePath())) return false;
    NoteProjectFolder(fileName);
    RefreshObjectList();
    // The binary project never takes the old text file's name: the first save asks, proposing
    // the same name with ".3di".
    FProjectFileName.clear();
    FImportedFrom = fileName;
    SetCaption();
    MarkSaved();
    return true;
}

void TSDIAppForm::ShowLoadedProject()
{
    if (FD3DApp) {
        FD3DApp->SelectView(0);
        FD3DApp->SelectView(0);
        // Maximise and restore: the views are laid out again as they were.
        BtnZoomWindowClick();
        BtnZoomWindowClick();
    }
    Command("BtnObjects")->setChecked(true);
    BtnObjectsClick();
    RefreshObjectList();
    DrawPanelResize();
}

Project::TProjectFile::TLoadResult TSDIAppForm::LoadProjectFile(const QByteArray &image)
{
    if (!FD3DApp) return Project::TProjectFile::TLoadResult::Failed;
    FD3DApp->BeginUpdate();
    MainProgressBar->setRange(0, 0);
    MainProgressBar->show();
    const auto result = FDocument->LoadImage(image);
    // The project's accompanying items come with its saved price lines, after the lines of the
    // fittings it was saved with (those come from the scene itself).
    Pricing::TPriceInfoLines &lines = FDocument->PriceInfoLines;
    lines.Fittings = Pricing::FittingLinesAtHead(lines.Lines, SceneFittingLines());
    if (FPriceDlg) FPriceDlg->TakeProjectLines(lines);
    if (FRooms) FRooms->Rebuild3D();
    MainProgressBar->hide();
    FD3DApp->Render();
    FD3DApp->EndUpdate();
    if (result == Project::TProjectFile::TLoadResult::Loaded || Project::TProjectFile::IsRecovered(result)) ApplyLoadedRegime();
    return result;
}

void TSDIAppForm::mmaSaveClick() { SaveChanges(); }

bool TSDIAppForm::SaveChanges()
{
    FAskFileName = FProjectFileName.isEmpty();
    return SaveProjectAs();
}

void TSDIAppForm::SaveItemClick()
{
    FAskFileName = true;
    SaveProjectAs();
}

bool TSDIAppForm::SaveProjectAs()
{
    if (QFileInfo(FProjectFileName) == QFileInfo(DefaultProjectName())) FAskFileName = true;
    QString target = FProjectFileName;
    if (FAskFileName) {
        target = ChooseFile(true);
        if (target.isEmpty()) return false;
    }
    // A recovered project never replaces its damaged file before that is kept aside.
    while (FDocument && FDocument->KeepDamagedOriginal(target) == TProjectDocument::TSaveOver::AskNewName) {
        ShowFileMessage(TranslateText(QStringLiteral("Поврежденный файл проекта не может быть заменен. Выберите другое имя.")));
        target = ChooseFile(true);
        if (target.isEmpty()) return false;
    }
    // The window takes the new name only once the file is written: a failed "Save as" leaves
    // the project under the name it has.
    if (!SaveProjectFile(target)) return false;
    FProjectFileName = target;
    FImportedFrom.clear();
    SetCaption();
    return true;
}

bool TSDIAppForm::SaveProjectFile(const QString &fileName)
{
    if (!FD3DApp) return false;
    FD3DApp->BeginUpdate();
    // The saved fitting lines are the project's fittings as it is saved: its reader tells them
    // from the accompanying items by the fittings it opens with.
    Pricing::RenewFittingLines(FDocument->PriceInfoLines, SceneFittingLines());
    const bool saved = FDocument->Save(fileName);
    FD3DApp->EndUpdate();
    if (saved) {
        NoteProjectFolder(fileName);
        MarkSaved();
    }
    return saved;
}

void TSDIAppForm::NoteProjectFolder(const QString &fileName)
{
    // The file dialogs of the next run start there too.
    if (QFileInfo(fileName).absoluteFilePath() != QFileInfo(DefaultProjectName()).absoluteFilePath())
        WriteLastProjectFolder(ProgramFolderFile("settings.ini"), QFileInfo(fileName).absolutePath());
}

QByteArray TSDIAppForm::RenderPreview()
{
    const int view = FD3DApp->ActiveView;
    bool lamps = false;
    {
        // Without frames and captions for the picture only, also when rendering throws.
        const auto restore = qScopeGuard([frames = std::exchange(CMyD3DApp::FramesAndCaptions, false)] {
            CMyD3DApp::FramesAndCaptions = frames;
        });
        // The lamps' markers, lines and cones belong to the lights mode, not to the scene: the
        // picture shows the room without them, as a reopened project shows it.
        lamps = GetMouseMode() == MOUSE_MODE_LIGHTS;
        FDocument->Lamps.ShowAll(false);
        const auto showLamps = qScopeGuard([this, lamps] { FDocument->Lamps.ShowAll(lamps); });
        // Saving holds the render lock: the preview is rendered now, for itself, in the active
        // view only, and not shown.
        FD3DApp->RenderActiveViewPicture();
    }
    QImage image = FDrawPanel->Device().ViewImage(view);
    // The view's picture is again the one on the screen: the same scene with its frame and
    // caption, and with the lamps where the lights mode shows them (those change the scene).
    if (lamps)
        FD3DApp->RenderActiveView();
    else
        FD3DApp->PaintFrameAndCaption(uint32_t(view));
    if (image.isNull()) return {};
    image = image.scaled(image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 85)) return {};
    // The picture also stays beside the program, where reports look for it.
    QDir().mkpath(ProgramFolderFile("PrintFile"));
    QFile preview(ProgramFolderFile("PrintFile/preview.jpg"));
    if (preview.open(QIODevice::WriteOnly)) preview.write(bytes);
    return bytes;
}

void TSDIAppForm::ReserveCopyMenuClick()
{
    // A reserve copy that is missing or no project leaves the open project as it is.
    const QString name = ProgramFolderFile("rc.3di");
    QFile file(name);
    QByteArray image;
    if (!file.open(QIODevice::ReadOnly) || (image = file.readAll(), file.error() != QFileDevice::NoError)) {
        ShowFileMessage(TranslateText(QStringLiteral("Резервная копия проекта не найдена.")));
        return;
    }
    if (!Project::LooksLikeProject(image)) {
        ShowFileMessage(NotAProjectMessage(name));
        return;
    }
    if (!SaveChangesFirst(false)) return;
    // The reserve copy does not rename the project.
    ClearProject();
    LoadProjectFile(image);
    ShowLoadedProject();
}
