#pragma once
// A sketch on a widget of its own with its palette: tool buttons, the tools' parameter panels,
// undo, clear and continuous entry, the status of the cursor and the pop-up menus. The views
// host the same palette over their own sketches.
#include "sketcher/Sketch.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class TSpeedPanels;
class TSketchOptionsDialog;
struct TPalettePanel;

class TSketchPaletteWidget : public QWidget, public ISketchPalette {
public:
    explicit TSketchPaletteWidget(QWidget *parent = nullptr);

    // The sketch the palette drives (none: everything disabled).
    void SetSketch(TSketch *sketch);
    TSketch *Sketch() const { return FSketch; }
    QToolButton *Button(const QString &name) const { return FButtons.value(name); }
    QLineEdit *Edit(const QString &name) const { return FEdits.value(name); }
    // The object menu's conversions ("Преобразовать в панель", "... в декор", "... в пол").
    std::function<void(const QString &item)> ObjectCommand;
    // Replaces the message box (tests record the texts instead).
    std::function<void(const QString &)> MessageHandler;
    QString CurrentPanel() const { return FPanel; }
    TSpeedPanels *SpeedPanels() const { return FSpeedPanels; }
    // "Настройки": new sketches copy its current block, its "OK" goes to the palette's sketch.
    TSketchOptionsDialog *OptionsDialog() const { return FOptionsDialog; }
    // A tool chosen through a button with variants: the command, then the variant.
    void ApplyVariant(int command, int variant);

    void EnablePalette(bool on) override;
    void SetEnabled(const QString &control, bool on) override;
    void SetDown(const QString &control, bool down) override;
    bool IsDown(const QString &control) const override;
    void ShowFaska(int group, int kind, double size) override;
    void SetStatus(int panel, const QString &text) override;
    QString EditText(const QString &control) const override;
    void SetEditText(const QString &control, const QString &text) override;
    void ShowParameterPanel(const QString &panel) override;
    void ShowMessage(const QString &text) override;
    void ShowPopupMenu(const QString &menu, const QStringList &enabledItems) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *AddButton(const QString &name, const QString &caption, std::function<void()> action, bool checkable = false);
    void AddPanel(const TPalettePanel &panel);
    // The four kind buttons and "R = " of a chamfer group (1 the chamfer tool, 2 the chamfered
    // rectangle).
    QWidget *AddFaskaGroup(int group, QWidget *page);
    // The group's kind and size into the active sketch's chamfer parameters: the kind always,
    // the size when it is a number above 0 (else "Неправильный параметр").
    bool ReadFaska(int group);

    TSketch *FSketch = nullptr;
    QHash<QString, QToolButton *> FButtons;
    QHash<QString, QLineEdit *> FEdits;
    QHash<QString, int> FPanelPages;
    QHash<QToolButton *, int> FGroupButtons;
    TSpeedPanels *FSpeedPanels = nullptr;
    TSketchOptionsDialog *FOptionsDialog = nullptr;
    QStackedWidget *FPanels = nullptr;
    QLabel *FStatus = nullptr;
    QString FStatusX, FStatusY, FPanel;
    bool FEnabled = false;
};

// A white drawing surface holding one sketch, one world unit per pixel.
class TSketchCanvas : public QWidget, public ISketchHost {
public:
    explicit TSketchCanvas(TSketchPaletteWidget *palette, QWidget *parent = nullptr);
    ~TSketchCanvas() override;

    TSketch *Sketch() const { return FSketch.get(); }

    QSize ControlSize() const override { return size(); }
    int ControlCursor() const override { return FCursorId; }
    void SetControlCursor(int id) override;
    void Changed() override { update(); }
    ISketchPalette *Palette() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPointer<TSketchPaletteWidget> FPalette;
    std::unique_ptr<TSketch> FSketch;
    int FCursorId = 0;
};

// The palette and a canvas side by side.
class TSketchEditor : public QWidget {
public:
    explicit TSketchEditor(QWidget *parent = nullptr);
    ~TSketchEditor() override;
    TSketchPaletteWidget *Palette() const { return FPalette; }
    TSketchCanvas *Canvas() const { return FCanvas; }

private:
    TSketchPaletteWidget *FPalette;
    TSketchCanvas *FCanvas;
};
