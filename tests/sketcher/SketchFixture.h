/*
 * Puts a sketch on a fake host and palette and replays mouse input on it. What the sketch sets on
 * the palette lands in maps and lists, where a test can read it or leave edit text for the sketch
 * to fetch. SetUp makes a new sketch on the host for each test and enters it. Mouse actions and
 * tool choice go through the sketch's manager, while node and curve counts come from its main
 * graph.
 */
#pragma once
// A sketch on a fake control and palette, one world unit per pixel, driven by mouse sequences.
#include "sketcher/Sketch.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QMap>
#include <gtest/gtest.h>

class TFakePalette : public ISketchPalette {
public:
    void EnablePalette(bool on) override { enabled = on; }
    void SetEnabled(const QString &control, bool on) override { enabledControls[control] = on; }
    void SetDown(const QString &control, bool down) override { downControls[control] = down; }
    // A control that was not set reads as not down, and the lookup adds no entry.
    bool IsDown(const QString &control) const override { return downControls.value(control); }
    void ShowFaska(int, int, double) override {}
    void SetStatus(int panel, const QString &text) override { status[panel] = text; }
    QString EditText(const QString &control) const override { return edits.value(control); }
    void SetEditText(const QString &control, const QString &text) override { edits[control] = text; }
    void ShowParameterPanel(const QString &panel) override { this->panel = panel; }
    void ShowMessage(const QString &text) override { messages << text; }
    // The menu names pile up in order, but the items are those of the latest menu alone.
    void ShowPopupMenu(const QString &menu, const QStringList &items) override
    {
        menus << menu;
        menuItems = items;
    }

    bool enabled = false;
    QMap<QString, bool> enabledControls, downControls;
    QMap<int, QString> status;
    QMap<QString, QString> edits;
    QString panel;
    QStringList messages, menus, menuItems;
};

class TFakeHost : public ISketchHost {
public:
    QSize ControlSize() const override { return {1000, 800}; }
    int ControlCursor() const override { return cursor; }
    void SetControlCursor(int id) override { cursor = id; }
    void Changed() override { ++changes; }
    ISketchPalette *Palette() override { return &palette; }
    int cursor = 0;
    int changes = 0;
    TFakePalette palette;
};

class SketchFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        sketch = std::make_unique<TSketch>(&host, 1.0, 0.0, 0.0, 1.0);
        sketch->Enter();
    }
    TSketchManager *Manager() const { return sketch->Manager(); }
    TSketchGraph *Graph() const { return sketch->MainGraph(); }
    void Move(int x, int y) { Manager()->MouseMove({}, QPoint(x, y)); }
    // The move comes first so that the manager has the cursor at the point before the press;
    // MouseUp takes no position.
    void Click(int x, int y, TSketchButton b = TSketchButton::Left)
    {
        Move(x, y);
        Manager()->MouseDown(b, {}, QPoint(x, y));
        Manager()->MouseUp(b, {});
    }
    void Tool(int type) { Manager()->SetProcess(type); }
    int Nodes() const { return Graph()->FNodes->Count; }
    int Curves() const { return Graph()->FCurves->Count; }
    void Type(const QString &edit, const QString &text) { host.palette.edits[edit] = text; }

    // Declared before the sketch, which gets a pointer to it, so that it is destroyed after the
    // sketch.
    TFakeHost host;
    std::unique_ptr<TSketch> sketch;
};
