#pragma once
// What the sketch model needs of its palette and of the control it draws on. The palette's
// controls are reached by their names ("sbUndo", "sbContCurvesEnter", edit names of the
// parameter panels); a window supplies the real ones, tests a fake.
#include <QString>
#include <QStringList>
#include <QSize>

struct TSketchClipboard;

class ISketchPalette {
public:
    virtual ~ISketchPalette() = default;
    // Enables or disables the drawing and editing buttons; disabling releases continuous entry.
    virtual void EnablePalette(bool on) = 0;
    virtual void SetEnabled(const QString &control, bool on) = 0;
    virtual void SetDown(const QString &control, bool down) = 0;
    virtual bool IsDown(const QString &control) const = 0;
    // Chamfer parameters of the chamfer tool (group 1) and the chamfered rectangle (group 2).
    virtual void ShowFaska(int group, int kind, double size) = 0;
    // Status bar panels 1 and 3 hold the cursor's X and Y.
    virtual void SetStatus(int panel, const QString &text) = 0;
    virtual QString EditText(const QString &control) const = 0;
    virtual void SetEditText(const QString &control, const QString &text) = 0;
    // The parameter panel of a tool by name ("" hides every panel).
    virtual void ShowParameterPanel(const QString &panel) = 0;
    // An error box captioned "Ошибка" with one OK button.
    virtual void ShowMessage(const QString &text) = 0;
    // A pop-up menu by name with the names of its enabled items; its choice comes back through
    // the manager's MenuCommand.
    virtual void ShowPopupMenu(const QString &menu, const QStringList &enabledItems) = 0;
};

// The control a sketch draws on.
class ISketchHost {
public:
    virtual ~ISketchHost() = default;
    virtual QSize ControlSize() const = 0;
    virtual int ControlCursor() const = 0;
    virtual void SetControlCursor(int id) = 0;
    // The sketch's picture changed; the control repaints when it can.
    virtual void Changed() = 0;
    virtual ISketchPalette *Palette() = 0;
    // The clipboard shared with other sketches; none: the sketch keeps its own.
    virtual TSketchClipboard *Clipboard() { return nullptr; }
};

// A palette that shows nothing, for sketches without a window (wall profiles, tests).
class TNullSketchPalette : public ISketchPalette {
public:
    void EnablePalette(bool) override {}
    void SetEnabled(const QString &, bool) override {}
    void SetDown(const QString &, bool) override {}
    bool IsDown(const QString &) const override { return false; }
    void ShowFaska(int, int, double) override {}
    void SetStatus(int, const QString &) override {}
    QString EditText(const QString &) const override { return {}; }
    void SetEditText(const QString &, const QString &) override {}
    void ShowParameterPanel(const QString &) override {}
    void ShowMessage(const QString &) override {}
    void ShowPopupMenu(const QString &, const QStringList &) override {}
};

class TNullSketchHost : public ISketchHost {
public:
    QSize ControlSize() const override { return {800, 600}; }
    int ControlCursor() const override { return FCursor; }
    void SetControlCursor(int id) override { FCursor = id; }
    void Changed() override {}
    ISketchPalette *Palette() override { return &FPalette; }

private:
    int FCursor = 0;
    TNullSketchPalette FPalette;
};
