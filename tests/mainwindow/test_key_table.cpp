/*
 * Tests KeyTableCommands, which turns a key, its modifiers and a flag for a text edit being in use
 * into the list of commands to run. The rows of the table are matched independently, so one key
 * press can give several commands or none. The first test covers the table with the flag off; the
 * second turns it on and expects the editing shortcuts to drop out while the others remain.
 */
#include "mainwindow/KeyTable.h"

#include <gtest/gtest.h>

using K = TKeyCommand;

// Extra modifiers do not stop a row unless it rules them out: Ctrl+Shift+V still pastes, but
// Ctrl+Shift+Z gives Redo without Undo. Ctrl+Alt+W meets both the Alt row and the Ctrl row and
// gives two commands.
TEST(KeyTable, EachRowRunsOnItsOwnAndOnlyTheNamedKeysAct)
{
    constexpr auto C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    const struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Compared as a vector, so the order counts as well: Ctrl+Alt+Z must give Undo before
        // ToggleZoom.
        std::vector<K> run;
    } cases[] = {
        {Qt::Key_F9, Qt::NoModifier, {K::RayTracing}},
        {Qt::Key_F9, C | S | A, {K::RayTracing}},
        {Qt::Key_C, C, {K::Copy}},
        {Qt::Key_V, C | S, {K::Paste}},
        {Qt::Key_X, C, {K::Cut}},
        {Qt::Key_Delete, S, {K::Cut}},
        {Qt::Key_S, C, {K::Save}},
        {Qt::Key_N, C, {K::New}},
        {Qt::Key_O, C, {K::Open}},
        {Qt::Key_R, C, {K::ToggleRotate}},
        {Qt::Key_P, C, {K::ToggleSlide}},
        {Qt::Key_Z, C, {K::Undo}},
        {Qt::Key_Z, C | S, {K::Redo}},               // redo once, no undo
        {Qt::Key_Z, C | A, {K::Undo, K::ToggleZoom}}, // independent rows
        {Qt::Key_W, A, {K::ZoomWindow}},
        {Qt::Key_Z, A, {K::ToggleZoom}},
        {Qt::Key_W, C | S, {K::AlignAll}},            // only one of the Ctrl+W rows
        {Qt::Key_W, C, {K::ToggleZoomArea}},
        {Qt::Key_W, C | A, {K::ZoomWindow, K::ToggleZoomArea}},
        {Qt::Key_G, C, {K::Group}},
        {Qt::Key_U, C, {K::Ungroup}},
        {Qt::Key_C, Qt::NoModifier, {}},
        {Qt::Key_W, Qt::NoModifier, {}},
        {Qt::Key_Delete, Qt::NoModifier, {}},
        {Qt::Key_F8, C, {}},
        {Qt::Key_Q, C, {}},
    };
    for (const Case &c : cases) {
        // std::hex stays in force for the modifiers too, so Ctrl+Shift is printed as 6000000.
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " modifiers " << int(c.modifiers));
        EXPECT_EQ(KeyTableCommands(c.key, c.modifiers, false), c.run);
    }
}

// Pasting text into an edit must not paste objects too.
TEST(KeyTable, ATextEditKeepsItsEditingKeysAndTheOtherShortcutsStillWork)
{
    constexpr auto C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    // The first pair spells out both types, which fixes the element type of the list; the braced
    // pairs after it then convert from the plain Qt enums.
    for (const auto &[key, modifiers] : {std::pair{int(Qt::Key_C), Qt::KeyboardModifiers(C)},
                                         {int(Qt::Key_V), C},
                                         {int(Qt::Key_X), C},
                                         {int(Qt::Key_Z), C},
                                         {int(Qt::Key_Z), C | S},
                                         {int(Qt::Key_Delete), S}}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(KeyTableCommands(key, modifiers, true).empty());
    }
    EXPECT_EQ(KeyTableCommands(Qt::Key_S, C, true), std::vector<K>{K::Save});
    EXPECT_EQ(KeyTableCommands(Qt::Key_W, A, true), std::vector<K>{K::ZoomWindow});
    // Commands are held back one by one, not by key press: the same keys outside an edit give Undo
    // and ToggleZoom, and here only Undo is dropped.
    EXPECT_EQ(KeyTableCommands(Qt::Key_Z, C | A, true), std::vector<K>{K::ToggleZoom});
}
