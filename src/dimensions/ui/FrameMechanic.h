#pragma once
// The dimension toolbar of the "Размеры" page: the style, variant and direction buttons that
// drive one dimension base, and the road of the views' mouse and keys into it. The toolbar
// keeps no state of its own: after every command its buttons follow the base.
#include "dimensions/DimensionBase.h"
#include "dimensions/ui/EngineViews.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QToolButton>
#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>

class CMyD3DApp;
class QToolButton;

namespace Dimensions {

class TFrameMechanic : public QWidget {
public:
    explicit TFrameMechanic(QWidget *parent = nullptr);
    ~TFrameMechanic() override;

    // Makes the base of the application's views (or drives `base`, which its owner keeps) and
    // connects it to the application, whose renders then paint it.
    void SetSizeBaze(CMyD3DApp *app, TSizeBaze *base = nullptr);
    void Bind(CMyD3DApp *app, TSizeBaze *base = nullptr) { SetSizeBaze(app, base); }
    TSizeBaze *Baze() const { return FBaze; }
    // The base's style file in the program folder.
    QString StyleFileName = QStringLiteral("SizeBaze.dat");
    static inline const QString DraftStyleFileName = QStringLiteral("DraftSizeBaze.dat");

    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void KeyDown(int key, int shift);
    // A double click in a view, and the characters typed while a text is edited.
    void DblClick(int x, int y);
    bool Typing() const;
    void KeyPress(QChar ch);
    // A key pressed over the views: the typed text takes its characters, the rest go as key
    // codes. False for keys that mean nothing here.
    bool KeyEvent(const class QKeyEvent &event);
    // The Windows key code of a Qt key: letters and digits keep theirs; 0 for others.
    static int WindowsKey(int qtKey);
    void KeyUp(int key, int shift);
    // The base's creation and editing stopped, the state idle.
    void ResetMode();
    void LeaveMode();
    void ClearAll();
    void Refresh();
    // The buttons, menus and property groups brought into line with the base and its item;
    // the directions along the view's axis are blocked (an item along it turns).
    void UpdateControls();
    void ShowPropertyGroup(QWidget *group);
    // Called at the end of every refresh (the draft window follows with its document buttons).
    std::function<void()> OnRefresh;

    // The tool button of that name (the one found first among the frame's children).
    QToolButton *Button(const QString &name) const;
    // "Настройка размеров...": the style dialog of the base, modal.
    class TFormSettingsSizeBaze *SettingsDialog() const { return FSettingsDialog; }
    void ShowSettings();
    // The selected callout to the system clipboard (its record and its length, other formats
    // kept) and back.
    void Copy();
    bool Paste();
    static const QString ClipboardFormat, ClipboardSizeFormat;
    // The prepared texts library of the program folder's "bazetext.dat", made on first use.
    class TProvText *ProvText();
    QString ProvTextFileName = QStringLiteral("bazetext.dat");
    // The text menu of the text being typed (the base's right press opens it) and the size
    // menu (a right press over the toolbar).
    class QMenu *TextMenu = nullptr, *SizeMenu = nullptr;
    void TypeSymbol(const char *face, int code);
    void NoteProvText(int which);
    void RefreshMenus();

    // The handlers of the bar's controls and menu items, each under its control's name.
    // Style buttons: down starts making items of the style, up stops.
    void AddLinRazmerClick(bool down);
    void AddNoteClick(bool down);
    void AddTextClick(bool down);
    void AddRadialSizeClick(bool down);
    void AddAngleSizeClick(bool down);
    void AddShadingSizeClick(bool down);
    void AddLineClick(bool down);
    void RedaktRazmerClick(bool down);
    // The overall dimension's variants (single, from an edge, from a common base, chain) and
    // directions (along the clicks, X, Y, Z); also the size menu's N9, X1, Y1, Z1.
    void SpeedButton3Click(bool = false);
    void SpeedButton5Click(bool = false);
    void SpeedButton18Click(bool = false);
    void SpeedButton17Click(bool = false);
    void SpeedButton6Click(bool = false);
    void SpeedButton8Click(bool = false);
    void SpeedButton9Click(bool = false);
    void SpeedButton10Click(bool = false);
    // The snap switches of the size menu.
    void Snap1Click();
    void Snap3Click();
    void Snap2Click();
    void SnapLineClick();
    void SnapCenterClick();
    void SnapMiddleClick();
    void SnapCrossingClick();
    void N21Click();
    void N27Click();
    void N30Click();
    void SnapNoClick();
    void N23Click();
    // Cancel, copy and paste of the size menu.
    void N17Click();
    void N28Click();
    void N29Click();
    void PopupSizePopup() {}
    // Prepared texts above and below the callout's shelf, and the callout's texts shown.
    void UpNoteTextClick();
    void DownNoteTextClick();
    void CheckBox2Click();
    void CheckBox3Click();
    // Hatches: inner objects picked (for the whole program), the style and the colour.
    void CheckBox1Click(bool on);
    void StyleShadingChange(int position);
    void ColorBoxShadingChange(int index);
    // The text menu: font, diameter, radius and square signs, another symbol, the size field,
    // a prepared text, copy and paste; before it opens, the size field's entry.
    void N1Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N20Click();
    void N25Click();
    void N26Click();
    void Text3DPopupPopup();
    // The hidden "PPP": the style dialog.
    void SpeedButton16Click();
    // The keys the small edit takes in the dimension mode go to the base; the edit is emptied
    // and the key handed back becomes "a".
    void KeyInsKeyDown(int &key, int shift);
    void KeyInsKeyPress(QChar &ch);
    void KeyInsKeyUp(int &key, int shift);
    // The fitting group: the typed turn and shift of the selected fitting item, and the move,
    // mirror and copy instruments while their buttons are down.
    void FurnRotXChange();
    void FurnRotYChange();
    void FurnRotZChange();
    void SetMoveFurnitureClick(bool = false);
    void FurnMoveXKeyDown(int key);
    void FurnMoveYKeyDown(int key);
    void FurnMoveZKeyDown(int key);
    void MoveFurnitureClick(bool down);
    void RepulseFurnitureClick(bool down);
    void CopyFurnitureClick(bool down);
    void RefreshFittingBox();
    // The font dialog unless a test answers.
    std::function<QFont(const QFont &, bool &)> PickFont;
    // The hatch's custom colour: the colour dialog unless a test answers.
    std::function<QColor(const QColor &)> PickCustomColour;

    // The small edit that takes the keys in the dimension mode.
    class QLineEdit *KeyIns = nullptr;

protected:
    void contextMenuEvent(class QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The buttons found by name: every refresh asks for dozens, each a search of the whole frame.
    mutable QHash<QString, QPointer<QToolButton>> FButtonsByName;
    void MakeMenus();
    void MakeFittingBox(class QVBoxLayout *layout);
    void RenderViews();
    QToolButton *AddButton(const char *name, const char *hint, const char *text);
    void StartVariant(int variant);
    void SetOrientation(int orientation);
    void StyleButtonClick(int style, bool down);
    void ToggleSnapClick(uint16_t bit);
    void NoteTextsShown();
    void TurnFitting();
    void SelectInstrumentClick(int mode, bool down);
    bool FittingEditKey(QObject *watched, QEvent *event);
    void LetGoOfAlt();
    void TakeKeyFocus();

    CMyD3DApp *FApp = nullptr;
    std::unique_ptr<TEngineViews> FViews;
    std::unique_ptr<TSizeBaze> FOwnBaze;
    TSizeBaze *FBaze = nullptr;
    int FRefreshDepth = 0;
    bool FAltHeld = false;
    class TFormSettingsSizeBaze *FSettingsDialog;
    class TProvText *FProvText = nullptr;
};

}
