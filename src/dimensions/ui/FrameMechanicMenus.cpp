// The dimension toolbar's two pop-up menus: the text menu of the text being typed (font,
// symbols, the size field, a prepared text) and the size menu (the direction of overall
// dimensions, prepared texts above and below a callout's shelf, the snap switches, copy,
// paste and cancel).
#include "dimensions/ui/FrameMechanic.h"

#include "dimensions/SizeNote.h"
#include "dimensions/SizeRadial.h"
#include "dimensions/ui/DimClipboard.h"
#include "dimensions/ui/ProvTextDialog.h"
#include "engine/MyD3DApp.h"
#include "framework/Cp1251.h"
#include "framework/Translate.h"

#include <QActionGroup>
#include <QFontDialog>
#include <QMenu>

namespace Dimensions {

namespace {
// Builds the text menu and the size menu once, brings their checks and entries into line with the
// base, and carries out the commands that change a text's font or insert symbols and prepared
// texts. Entries are looked up later by the object names given in MakeMenus, so a name changed
// there must change in RefreshMenus and Text3DPopupPopup too. The text commands work on the base's
// edited text and the shelf texts on its current item; without one they change nothing, but they
// still end by painting the views. MakeMenus must run before the text menu's popup handler.
struct TFrameMenuSnap {
    const char *Name, *Caption;
    bool Visible, Checkable;
    // RefreshMenus shows this bit as the entry's check, so it must be the bit the handler toggles:
    // 2048 goes with N30Click, for example.
    uint16_t Bit;
    void (TFrameMechanic::*Handler)();
} const FrameMenuSnaps[] = {{"mnuSnapObjectPoint", "К точке объекта", true, true, 2, &TFrameMechanic::Snap1Click},
                            {"mnuSnapPerpendicular", "Перпендикулярность", false, true, 4, &TFrameMechanic::Snap3Click},
                            {"mnuSnapAxisParallel", "Параллельность осям координат", false, true, 16, &TFrameMechanic::Snap2Click},
                            {"mnuSnapSegmentPoints", "К точкам отрезка", true, true, 64, &TFrameMechanic::SnapLineClick},
                            {"mnuSnapObjectCenter", "Центр объекта", false, true, 128, &TFrameMechanic::SnapCenterClick},
                            {"mnuSnapSegmentMiddle", "Середина отрезка", true, true, 32, &TFrameMechanic::SnapMiddleClick},
                            {"mnuSnapObjectBounds", "Габариты объекта", false, false, 512, &TFrameMechanic::N21Click},
                            {"mnuSnapCrossing", "Пересечение", true, true, 256, &TFrameMechanic::SnapCrossingClick},
                            {"mnuSnapAlign", "Выравнивание", true, false, 2048, &TFrameMechanic::N30Click},
                            {"mnuSnapFittingHoles", "Отверстия фурнитуры", false, false, 1024, &TFrameMechanic::N27Click}};

// The caption is translated but the name is not, so lookups by name work in every language.
QAction *FrameMenuAction(QMenu *menu, const char *name, const char *caption, bool visible = true)
{
    QAction *a = menu->addAction(TranslateText(QString::fromUtf8(caption)));
    a->setObjectName(QString::fromLatin1(name));
    a->setVisible(visible);
    return a;
}

// The name is put on the submenu itself and not on its entry in the parent menu, which is reached
// through menuAction.
QMenu *FrameMenuSub(QMenu *menu, const char *name, const char *caption)
{
    QMenu *sub = menu->addMenu(TranslateText(QString::fromUtf8(caption)));
    sub->setObjectName(QString::fromLatin1(name));
    return sub;
}
}

void TFrameMechanic::MakeMenus()
{
    // The frame is the parent and deletes the menu with itself.
    TextMenu = new QMenu(this);
    TextMenu->setObjectName(QStringLiteral("Text3DPopup"));
    connect(FrameMenuAction(TextMenu, "mnuFont", "Шрифт"), &QAction::triggered, this, &TFrameMechanic::N1Click);
    QMenu *symbols = FrameMenuSub(TextMenu, "mnuInsertSymbol", "Вставить символ");
    connect(FrameMenuAction(symbols, "mnuSymbolDiameter", "Диаметр"), &QAction::triggered, this, &TFrameMechanic::N3Click);
    connect(FrameMenuAction(symbols, "mnuSymbolRadius", "Радиус"), &QAction::triggered, this, &TFrameMechanic::N4Click);
    connect(FrameMenuAction(symbols, "mnuSymbolSquare", "Квадрат"), &QAction::triggered, this, &TFrameMechanic::N5Click);
    connect(FrameMenuAction(symbols, "mnuSymbolOther", "Другой ...", false), &QAction::triggered, this, &TFrameMechanic::N6Click);
    connect(FrameMenuAction(TextMenu, "mnuInsertAutoSize", "Вставить авторазмер"), &QAction::triggered, this, &TFrameMechanic::N7Click);
    connect(FrameMenuAction(TextMenu, "mnuInsertText", "Вставить текст", false), &QAction::triggered, this, &TFrameMechanic::N20Click);
    TextMenu->addSeparator()->setObjectName(QStringLiteral("N24"));
    connect(FrameMenuAction(TextMenu, "mnuCopyText", "Копировать"), &QAction::triggered, this, &TFrameMechanic::N25Click);
    connect(FrameMenuAction(TextMenu, "mnuPasteText", "Вставить"), &QAction::triggered, this, &TFrameMechanic::N26Click);
    // aboutToShow comes before the menu is drawn, so the size field's entry is worked out afresh
    // for the text being edited at that moment.
    connect(TextMenu, &QMenu::aboutToShow, this, &TFrameMechanic::Text3DPopupPopup);

    SizeMenu = new QMenu(this);
    SizeMenu->setObjectName(QStringLiteral("PopupSize"));
    connect(SizeMenu, &QMenu::aboutToShow, this, &TFrameMechanic::PopupSizePopup);
    QMenu *input = FrameMenuSub(SizeMenu, "GabariteSizeMenu", "Режим ввода");
    // The menu's line in its parent is a separate action, and hiding that is what removes the
    // submenu from view.
    input->menuAction()->setVisible(false);
    // An action group is exclusive by default: checking one direction unchecks the others, so
    // RefreshMenus has to set only the current one.
    auto *directions = new QActionGroup(this);
    struct TDirection {
        const char *Name, *Caption;
        // These handlers also serve the bar's buttons, hence the bool. It receives the checked
        // state and is ignored, so choosing the checked direction again simply sets it again.
        void (TFrameMechanic::*Handler)(bool);
    } const directionList[] = {{"mnuDirectionAxial", "Осевой", &TFrameMechanic::SpeedButton6Click},
                               {"X1", "||X", &TFrameMechanic::SpeedButton8Click},
                               {"Y1", "||Y", &TFrameMechanic::SpeedButton9Click},
                               {"Z1", "||Z", &TFrameMechanic::SpeedButton10Click}};
    for (const TDirection &d : directionList) {
        QAction *a = FrameMenuAction(input, d.Name, d.Caption);
        a->setCheckable(true);
        directions->addAction(a);
        connect(a, &QAction::triggered, this, d.Handler);
    }
    QMenu *prepared = FrameMenuSub(SizeMenu, "Note_InsertProvText", "Вставить текст");
    prepared->menuAction()->setVisible(false);
    connect(FrameMenuAction(prepared, "UpNoteText", "Над полкой..."), &QAction::triggered, this, &TFrameMechanic::UpNoteTextClick);
    connect(FrameMenuAction(prepared, "DownNoteText", "Под полкой..."), &QAction::triggered, this, &TFrameMechanic::DownNoteTextClick);
    QMenu *snaps = FrameMenuSub(SizeMenu, "mnuSnaps", "Привязки");
    snaps->menuAction()->setVisible(false);
    connect(FrameMenuAction(snaps, "mnuSnapAll", "Проставить все привязки"), &QAction::triggered, this, &TFrameMechanic::N23Click);
    snaps->addSeparator()->setObjectName(QStringLiteral("N22"));
    for (const TFrameMenuSnap &s : FrameMenuSnaps) {
        // Entries with Visible false are still made and connected, so RefreshMenus finds them and
        // keeps their checks up to date.
        QAction *a = FrameMenuAction(snaps, s.Name, s.Caption, s.Visible);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, s.Handler);
    }
    snaps->addSeparator()->setObjectName(QStringLiteral("N18"));
    // This entry is kept out of FrameMenuSnaps because the loop in RefreshMenus greys everything
    // in that table while bit 1 is set; greyed too, it could not be switched off from the menu.
    QAction *none = FrameMenuAction(snaps, "mnuSnapNone", "Запретить все привязи");
    none->setCheckable(true);
    connect(none, &QAction::triggered, this, &TFrameMechanic::SnapNoClick);
    connect(FrameMenuAction(SizeMenu, "mnuCopySize", "Копировать", false), &QAction::triggered, this, &TFrameMechanic::N28Click);
    connect(FrameMenuAction(SizeMenu, "mnuPasteSize", "Вставить", false), &QAction::triggered, this, &TFrameMechanic::N29Click);
    connect(FrameMenuAction(SizeMenu, "mnuCancel", "Отмена"), &QAction::triggered, this, &TFrameMechanic::N17Click);
}

// The menus follow the base: the snap switches' checks, the direction, the size field entry.
void TFrameMechanic::RefreshMenus()
{
    if (!SizeMenu || !FBaze) return;
    // "Запретить все привязи" greys the switches it overrides.
    const bool allOff = FBaze->IsSnap(1);
    for (const TFrameMenuSnap &s : FrameMenuSnaps)
        if (QAction *a = SizeMenu->findChild<QAction *>(QString::fromLatin1(s.Name))) {
            // A click on a checkable entry flips its check by itself, so the state is set again
            // from the base. setChecked does not send triggered, so no handler runs. Greyed
            // entries still show their own bits.
            a->setChecked(FBaze->IsSnap(s.Bit));
            a->setEnabled(!allOff);
        }
    if (QAction *a = SizeMenu->findChild<QAction *>(QStringLiteral("mnuSnapNone"))) a->setChecked(FBaze->IsSnap(1));
    // Indexed by the base's orientation: 3 gives "Y1", for example. Orientation 1 has no entry,
    // hence the null.
    const char *directions[] = {"mnuDirectionAxial", nullptr, "X1", "Y1", "Z1"};
    const int o = FBaze->CreateOrientation;
    // With orientation 1 or one outside the table, no entry is touched and the earlier check
    // stays.
    if (o >= 0 && o <= 4 && directions[o])
        if (QAction *a = SizeMenu->findChild<QAction *>(QString::fromLatin1(directions[o]))) a->setChecked(true);
}

void TFrameMechanic::Text3DPopupPopup()
{
    TText3D *text = FBaze ? FBaze->EditedText() : nullptr;
    QAction *field = TextMenu->findChild<QAction *>(QStringLiteral("mnuInsertAutoSize"));
    if (!text || !field) return;
    // A text takes one size field at most from this menu: once it has one, the entry is greyed.
    field->setEnabled(!text->HasField());
    // The owner is found by comparing addresses over the texts of all items. A text that belongs
    // to none of them leaves the owner null, and the entry is hidden.
    const TSizeMinimum *owner = nullptr;
    for (const auto &item : FBaze->Items())
        for (const auto &t : item->Texts)
            if (t.get() == text) owner = item.get();
    // Only the styles started by AddLinRazmerClick (1), AddRadialSizeClick (4) and
    // AddAngleSizeClick (6) are offered a size field.
    field->setVisible(owner && (owner->Style == 1 || owner->Style == 4 || owner->Style == 6));
}

void TFrameMechanic::TypeSymbol(const char *face, int code)
{
    if (TText3D *text = FBaze ? FBaze->EditedText() : nullptr) {
        // A copy of the input format, put back after the key press, so the symbol's face applies
        // to this one character and typing goes on in the old font. Only the face is changed in
        // the second copy; the other settings stay.
        const TLogFontPlus kept = text->GetInputFormat();
        TLogFontPlus symbol = kept;
        symbol.SetFaceName(QString::fromLatin1(face));
        text->SetInputFormat(&symbol);
        // The code is the face's byte; the text keeps the code page's character for it.
        text->KeyPress(Cp1251::ToString(QByteArray(1, char(code))).at(0));
        text->SetInputFormat(&kept);
    }
    RenderViews();
}

// The font dialog starts with the typed text's input format; the font chosen becomes the input
// format and the selected characters' (the dialog has no colour: the input's stays).
void TFrameMechanic::N1Click()
{
    TText3D *text = FBaze ? FBaze->EditedText() : nullptr;
    if (text) {
        const TLogFontPlus f = text->GetInputFormat();
        // False from the start, so a PickFont that does not set it counts as a cancelled dialog
        // and the text is left unchanged.
        bool ok = false;
        const QFont start = LogFontPlusToFont(f);
        const QFont chosen = PickFont ? PickFont(start, ok) : QFontDialog::getFont(&ok, start, this);
        // The old format is handed over together with its colour, as a QFont can't carry
        // everything a TLogFontPlus holds.
        if (ok) text->ApplyFont(FontToLogFontPlus(chosen, f.Colour, f));
    }
    RenderViews();
}

// A prepared text in place of the whole text above (0) or below (1) the selected callout's shelf.
void TFrameMechanic::NoteProvText(int which)
{
    auto *note = FBaze ? dynamic_cast<TSizeNote *>(FBaze->CurrentItem) : nullptr;
    // The callout is tested before the dialog, so the library opens only when there is a text to
    // replace, and the old text is deleted only after a choice is made.
    if (note && ProvText()->Execute()) {
        // The index is used unchecked, so it must be 0 or 1, as the two menu handlers pass it.
        TText3D &text = *note->Texts[size_t(which)];
        text.DeleteText(0, text.GetLength());
        text.InsertText(ProvText()->ChosenText, 0, nullptr);
        note->Dirty = true;
    }
    RenderViews();
}

void TFrameMechanic::RenderViews()
{
    // Without an application there is nothing to paint, so commands may be called before
    // SetSizeBaze has supplied one.
    if (FApp) FApp->Render();
}

}
