// Anchored sinks and hobs and long items in the running main window: a seated sink follows its
// base through drags, undo and reopen, changes slots within its base in one undo step, a worktop
// runs between two picked units, and the anchor editor teaches a seat.
#include "ObjectsWindowFixture.h"

using namespace Objects;

namespace {

TEST_F(ObjectsWindow, SinkSeatedInABaseFollowsItThroughDragUndoAndReopen)
{
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    PressProduct(QStringLiteral("Стол-тумба 600"));
    const QPoint centre = View()->geometry().center();
    ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseMove, centre + QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, centre + QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 1);
    CFurnitureNode *base = form->FurnitureTree()->GetFirst();
    const D3DVECTOR topCentre{0.5f, 0.98f, 0.5f};

    // A sink from its folder arms the insertion: nothing is placed until a slot is clicked.
    Browser()->btnUp->click();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Мойки"));
    PressProduct(QStringLiteral("Мойка 500"));
    ViewMouse(QEvent::MouseMove, centre + QPoint(200, 150), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 1);
    ASSERT_TRUE(form->Anchors()->Armed());
    // Empty floor is no slot: the mode stays armed.
    ViewMouse(QEvent::MouseButtonPress, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 1);
    EXPECT_TRUE(form->Anchors()->Armed());

    // The top of the base shows as a thin band in this view: the first point near its middle
    // where the slot lies under the cursor.
    const QPoint slot = NearPoint([this](QPoint p) { return form->Anchors()->FindSlot(form->D3DApp(), p.x(), p.y()).Base != nullptr; },
                                  OnScreen(base, topCentre));
    ViewMouse(QEvent::MouseMove, slot, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(form->Anchors()->Hovered());
    Screenshot("objects-slot.png");
    ViewMouse(QEvent::MouseButtonPress, slot, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, slot, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 2);
    CFurnitureNode *sink = OtherThan(base);
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    EXPECT_EQ(sink->GetAbout()->m_Product.article, QStringLiteral("МК500"));
    EXPECT_FALSE(form->Anchors()->Armed());
    // The middle of the object's box in the room, on the floor plan.
    const auto where = [](CFurnitureNode *n) {
        D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
        n->GetAbout()->AddCarriedBox(lo, hi);
        return QPointF((lo.x + hi.x) / 2, (lo.z + hi.z) / 2);
    };
    const QPointF baseAt = where(base), sinkAt = where(sink);
    Screenshot("objects-sink.png");

    // A move step of the base (one undo step, the tree telling its followers as scene editing
    // does after each step) carries the sink.
    const auto step = [this](CFurnitureNode *n, float dx, float dz) {
        CFurnitureTree *tree = form->FurnitureTree();
        D3DMATRIX m = n->GetAbout()->m_mLocal;
        m(3, 0) += dx;
        m(3, 2) += dz;
        UndoRedo::BeginAdd(2, QStringLiteral("Смещение объекта"));
        tree->SetNodeMatrix(n, m);
        tree->ApplyMatrix(n, nullptr);
        tree->OnNodeMoved.Fire(tree, n);
        UndoRedo::EndAdd(nullptr);
        form->D3DApp()->Render();
    };
    step(base, 0.5f, 0.25f);
    const QPointF moved = where(base) - baseAt;
    ASSERT_GT(std::hypot(moved.x(), moved.y()), 0.05);
    const QPointF carried = where(sink) - sinkAt;
    EXPECT_NEAR(carried.x(), moved.x(), 1e-4);
    EXPECT_NEAR(carried.y(), moved.y(), 1e-4);
    Screenshot("objects-dragged.png");

    // Undo puts both back; a second undo takes the sink away with its anchoring, redo brings both.
    form->UndoMenuClick();
    EXPECT_NEAR(where(base).x(), baseAt.x(), 1e-4);
    EXPECT_NEAR(where(sink).x(), sinkAt.x(), 1e-4);
    form->UndoMenuClick();
    ASSERT_EQ(TopCount(), 1);
    EXPECT_TRUE(form->Anchors()->Anchorings().empty());
    form->RedoMenuClick();
    ASSERT_EQ(TopCount(), 2);
    EXPECT_EQ(form->Anchors()->GetAnchorOf(OtherThan(base)->GetKey()), base->GetKey());

    // The project keeps the anchoring: after a reopen, moving the base still carries the sink.
    const QString file = root.filePath(QStringLiteral("kitchen.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_EQ(TopCount(), 0);
    EXPECT_TRUE(form->Anchors()->Anchorings().empty());
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TopCount(), 2);
    CFurnitureNode *base2 = nullptr, *sink2 = nullptr;
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        (n->GetAbout()->m_Product.article == QStringLiteral("МК500") ? sink2 : base2) = n;
    ASSERT_TRUE(base2 && sink2);
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink2->GetKey()), base2->GetKey());
    const QPointF sinkBefore = where(sink2);
    step(base2, 0, -0.4f);
    EXPECT_GT(std::hypot(where(sink2).x() - sinkBefore.x(), where(sink2).y() - sinkBefore.y()), 0.02);
    Screenshot("objects-reopened.png");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A sink dragged with the mouse over another slot of its base unit moves there in one undo
// step "Изменение привязки", and undo brings it back; released over a slot of another unit it
// stays in its seat (a sink changes slots within its own base only).
TEST_F(ObjectsWindow, ADraggedSinkMovesToAnotherSlotOfItsBaseInOneUndoStep)
{
    // A second sink slot on the units' tops, to the left of the catalogue's middle one and
    // later in table order (where both lie under the cursor, the later one is taken).
    TDBRowAnchor *second = ObjectDatabases()->DBTableAnchors->NewRow(nullptr);
    second->Article = QStringLiteral("НМ600");
    second->AnchorArticle = QStringLiteral("МК500");
    second->OX[0] = second->OY[1] = second->OZ[2] = 1;
    second->X = 0.1, second->Y = 0.85, second->Z = 0.28;
    second->AnchorX = 0.2, second->AnchorY = 0.2, second->AnchorZ = 0.5;
    second->Center[1] = 0.1;
    second->IsReplace = true;
    second->IsModified = true;
    second->Post();

    // Side by side, 0.2 m apart, facing the view.
    const auto [base, other] = TwoBaseUnits(-0.7f, 0.1f);
    ASSERT_TRUE(base && other);
    CFurnitureTree *tree = form->FurnitureTree();

    // The sink goes into the middle slot of the first unit.
    ArmSink();
    const QPoint slot = NearPoint([&](QPoint p) {
        const TAnchorsInfo::TSlotHit hit = form->Anchors()->FindSlot(form->D3DApp(), p.x(), p.y());
        return hit.Base == base && hit.Row != second;
    }, OnScreen(base, {0.5f, 1, 0.5f}));
    ViewMouse(QEvent::MouseMove, slot, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, slot, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, slot, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 3);
    CFurnitureNode *sink = nullptr;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
        if (n != base && n != other) sink = n;
    ASSERT_TRUE(sink);
    ASSERT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    const D3DMATRIX seated = sink->GetAbout()->m_mWorld;

    ASSERT_TRUE(form->Anchors()->FindAnchoring(sink->GetKey()));
    // Pressed on `from`, moved in steps onto the point `to` gives once pressed, released there.
    const auto drag = [&](QPoint from, const std::function<QPoint()> &to) {
        ViewMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(tree->IsSelected(sink));
        const QPoint end = to();
        for (int i = 1; i <= 6; ++i)
            ViewMouse(QEvent::MouseMove, from + (end - from) * std::min(i, 5) / 5 + QPoint(0, i == 6), Qt::NoButton,
                      Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, end + QPoint(0, 1), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    };
    // The move tool drags the pressed object.
    QAction *move = Command("BtnObjOffset");
    ASSERT_TRUE(move);
    if (!move->isChecked()) move->trigger();
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
    QApplication::processEvents(); // the tool's page changes the views' size
    form->D3DApp()->Render();
    // A point of the sink that a press picks.
    const QPoint grip = NearPoint([&](QPoint p) {
        _COMPLEXMESH *picked = form->D3DApp()->PickMesh(p.x(), p.y());
        for (CFurnitureIterator it(sink); !it.Done(); it.Next())
            if (picked && it.GetBrush() && it.GetBrush()->m_pMesh == picked) return true;
        return false;
    }, OnScreen(sink, {0.5f, 0.9f, 0.5f}));
    // Over the second slot (and the pixel below it, where the release lands).
    const auto secondSlot = [&] {
        const TAnchorsInfo::TFurnitAnchored &a = *form->Anchors()->FindAnchoring(sink->GetKey());
        return NearPoint([&](QPoint p) {
            return form->Anchors()->FindReslot(form->D3DApp(), a, p.x(), p.y()).Row == second &&
                   form->Anchors()->FindReslot(form->D3DApp(), a, p.x(), p.y() + 1).Row == second;
        }, WorldToScreen(base, {0.1f, 0.95f, 0.28f}));
    };

    // Released over the second slot of its own unit: it moves there, 0.2 m to the left, in
    // one undo step (the drag itself, put back at every step, records none).
    const QString seatStep = UndoRedo::GetUndoName();
    ASSERT_NE(seatStep, QStringLiteral("Смещение объекта"));
    drag(grip, secondSlot);
    Screenshot("objects-reslot.png");
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Изменение привязки"));
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0) - 0.2f, 1e-3);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 2), seated(3, 2), 1e-3);

    // One undo brings it back to the middle slot; redo moves it again.
    form->UndoMenuClick();
    EXPECT_EQ(UndoRedo::GetUndoName(), seatStep);
    ASSERT_EQ(TopCount(), 3);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0), 1e-4);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 2), seated(3, 2), 1e-4);
    form->RedoMenuClick();
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0) - 0.2f, 1e-3);
    form->UndoMenuClick();

    // Released over a slot of the other unit, it stays in its seat on its own unit.
    drag(grip, [&] { return OnScreen(other, {0.5f, 1, 0.5f}); });
    EXPECT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), base->GetKey());
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 0), seated(3, 0), 1e-4);
    EXPECT_NEAR(sink->GetAbout()->m_mWorld(3, 2), seated(3, 2), 1e-4);
    EXPECT_EQ(UndoRedo::GetUndoName(), seatStep);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ObjectsWindow, AWorktopRunsBetweenTwoPickedUnitsInOneUndoStep)
{
    // The two units stand in a row 1.2 m apart (their boxes from x = 0 and x = 1.8).
    const auto [left, right] = TwoBaseUnits(0, 1.8f);
    ASSERT_TRUE(left && right);
    CFurnitureTree *tree = form->FurnitureTree();
    const QPoint centre = View()->geometry().center();
    const auto box = [](CFurnitureNode *n, D3DVECTOR &lo, D3DVECTOR &hi) {
        StartEmptyBox(lo, hi);
        n->GetAbout()->AddCarriedBox(lo, hi);
    };

    // A worktop arms the picking of the run's ends: nothing is placed yet.
    Browser()->btnUp->click();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Столешницы"));
    PressProduct(QStringLiteral("Столешница 1200"));
    ViewMouse(QEvent::MouseMove, centre + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 2);
    ASSERT_EQ(form->LongItems()->State(), 1);

    // A click on nothing is taken and changes nothing; one on each unit picks the ends.
    ViewMouse(QEvent::MouseButtonPress, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, QPoint(2, 2) + View()->pos(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->LongItems()->State(), 1);
    const QPoint onRight = OnScreen(right, {0.5f, 0.5f, 1});
    ViewMouse(QEvent::MouseMove, onRight, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(form->LongItems()->Hovered());
    ViewMouse(QEvent::MouseButtonPress, onRight, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, onRight, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(form->LongItems()->State(), 2);
    EXPECT_TRUE(tree->Selection().empty());
    const QPoint onLeft = OnScreen(left, {0.5f, 0.5f, 1});
    ViewMouse(QEvent::MouseMove, onLeft, Qt::NoButton, Qt::NoButton);
    Screenshot("objects-run-ends.png");
    ViewMouse(QEvent::MouseButtonPress, onLeft, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, onLeft, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->LongItems()->State(), 0);

    // The list offers every long item with the chosen one checked.
    auto *dialog = form->findChild<TFormInsertVarLength *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QListWidget *list = dialog->chlstVarLengths;
    ASSERT_GE(list->count(), 6);
    int checked = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
            ++checked;
            EXPECT_EQ(list->item(i)->text(), QStringLiteral("СТ1200 Столешница 1200"));
        }
    EXPECT_EQ(checked, 1);
    if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
        dialog->grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/objects-long-items.png"));
    dialog->btnInsert->click();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(TopCount(), 3);
    CFurnitureNode *top = nullptr;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
        if (n != left && n != right) top = n;
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetAbout()->m_Product.article, QStringLiteral("СТ1200"));
    EXPECT_EQ(double(top->GetAbout()->m_Product.height), 2400);
    // From the outer side of one unit to the outer side of the other, on their tops.
    D3DVECTOR lo, hi;
    box(top, lo, hi);
    EXPECT_NEAR(lo.x, 0, 1e-3);
    EXPECT_NEAR(hi.x, 2.4, 1e-3);
    EXPECT_NEAR(lo.y, 0.85, 1e-3);
    EXPECT_NEAR(hi.z - lo.z, 0.6, 1e-3);
    Screenshot("objects-worktop.png");

    form->UndoMenuClick();
    EXPECT_EQ(TopCount(), 2);
    form->RedoMenuClick();
    EXPECT_EQ(TopCount(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A base unit that carries a seated sink is an end of a run: the sink covers its top, and a
// press on the sink picks the base it sits on, so a worktop can end at the sink's unit.
TEST_F(ObjectsWindow, AWorktopEndsAtTheBaseOfASeatedSink)
{
    const auto [left, right] = TwoBaseUnits(0, 1.8f);
    ASSERT_TRUE(left && right);
    const QPoint centre = View()->geometry().center();
    ArmSink();
    const QPoint slot = NearPoint([this](QPoint p) { return form->Anchors()->FindSlot(form->D3DApp(), p.x(), p.y()).Base != nullptr; },
                                  OnScreen(right, {0.5f, 0.98f, 0.5f}));
    ViewMouse(QEvent::MouseMove, slot, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, slot, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, slot, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 3);
    CFurnitureNode *sink = nullptr;
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        if (n != left && n != right) sink = n;
    ASSERT_TRUE(sink);
    ASSERT_EQ(form->Anchors()->GetAnchorOf(sink->GetKey()), right->GetKey());
    form->FurnitureTree()->DeselectAll();
    form->D3DApp()->Render();

    Browser()->btnUp->click();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Столешницы"));
    PressProduct(QStringLiteral("Столешница 1200"));
    ViewMouse(QEvent::MouseMove, centre + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(form->LongItems()->State(), 1);
    // The middle of the sink's bowl: what lies under the cursor is the sink.
    const QPoint onSink = OnScreen(sink, {0.5f, 0.9f, 0.5f});
    ASSERT_EQ(form->FurnitureTree()->GetTopLevelNode(FindNodeByMesh(*form->FurnitureTree(), form->D3DApp()->PickMesh(onSink.x(), onSink.y()))), sink);
    ViewMouse(QEvent::MouseMove, onSink, Qt::NoButton, Qt::NoButton);
    const TRunEnd *hovered = form->LongItems()->Hovered();
    ASSERT_TRUE(hovered);
    EXPECT_FALSE(hovered->OnWall);
    EXPECT_NEAR(hovered->P[0].x, right->GetAbout()->m_vMin.x, 1e-5);
    EXPECT_NEAR(hovered->P[1].x, right->GetAbout()->m_vMax.x, 1e-5);
    Screenshot("objects-run-sink-end.png");
    ViewMouse(QEvent::MouseButtonPress, onSink, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, onSink, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(form->LongItems()->State(), 2);
    const QPoint onLeft = OnScreen(left, {0.5f, 0.5f, 1});
    ViewMouse(QEvent::MouseMove, onLeft, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseButtonPress, onLeft, Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, onLeft, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->LongItems()->State(), 0);
    auto *dialog = form->findChild<TFormInsertVarLength *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    dialog->btnInsert->click();
    QApplication::processEvents();
    ASSERT_EQ(TopCount(), 4);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ObjectsWindow, TheAnchorEditorTeachesASeatAndRefusesAMissingObject)
{
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    const QPoint centre = View()->geometry().center();
    DROP_AT("Стол-тумба 800", centre);
    // A hob seated in the unit's slot (the seating itself is tested above).
    CFurnitureNode *unit = form->FurnitureTree()->GetFirst();
    TObjectDatabases *db = ObjectDatabases();
    TDBRowObjectProduct *hob = nullptr;
    for (TDBRowObjectProduct *r : db->DBTableObjectProducts->Rows)
        if (r->Article == QStringLiteral("ВП450")) hob = r;
    ASSERT_TRUE(hob);
    TDBRowAnchor seat{Catalogue::TSchemaOnly{}};
    seat.OX[0] = seat.OY[1] = seat.OZ[2] = 1;
    seat.X = 0.4, seat.Y = 0.85, seat.Z = 0.28;
    UndoRedo::BeginAdd(1, QStringLiteral("Вставка по привязке"));
    ASSERT_TRUE(form->Anchors()->InsertByAnchor(*hob, unit, seat, {}));
    UndoRedo::EndAdd(nullptr);
    ASSERT_EQ(TopCount(), 2);
    const int rows = int(ObjectDatabases()->DBTableAnchors->Rows.size());

    Command("mmaAnchors")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TFormSelectAnchors *>();
    ASSERT_TRUE(editor && editor->isVisible());
    // One line per article; the unit's line offers the hob.
    ASSERT_EQ(editor->Frames().size(), 2u);
    const auto unitLine = [editor]() -> TFrameAnchors * {
        for (TFrameAnchors *f : editor->Frames())
            if (f->Article->text() == QStringLiteral("НМ800")) return f;
        return nullptr;
    };
    TFrameAnchors *line = unitLine();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->AnchorArticle->isEnabled());
    line->lblName->click();
    EXPECT_TRUE(line->IsSave->isChecked());
    EXPECT_TRUE(line->AnchorArticle->isEnabled());
    ASSERT_EQ(line->AnchorArticle->count(), 1);
    EXPECT_EQ(line->AnchorArticle->currentText(), QStringLiteral("ВП450"));
    EXPECT_EQ(line->edtAnchorName->text(), QStringLiteral("Варочная панель 450"));
    line->feOffsX->WriteValue(20);
    if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
        editor->grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/objects-anchor-editor.png"));

    // The hob leaves the room before the save: nothing is written, and the user is told.
    form->FurnitureTree()->DeselectAll();
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout()->m_Product.article == QStringLiteral("ВП450")) form->FurnitureTree()->Select(n);
    form->DeleteMenuClick();
    ASSERT_EQ(TopCount(), 1);
    editor->btnSave->click();
    QApplication::processEvents();
    EXPECT_EQ(int(ObjectDatabases()->DBTableAnchors->Rows.size()), rows);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("ВП450"))) << messages[0].toStdString();
    EXPECT_FALSE(editor->isVisible());

    // With both in the room the row is written, measured from them.
    form->UndoMenuClick();
    ASSERT_EQ(TopCount(), 2);
    Command("mmaAnchors")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(editor->Frames().size(), 2u);
    line = unitLine();
    ASSERT_TRUE(line);
    line->lblName->click();
    line->feOffsX->WriteValue(20);
    editor->btnSave->click();
    QApplication::processEvents();
    ASSERT_EQ(int(ObjectDatabases()->DBTableAnchors->Rows.size()), rows + 1);
    const TDBRowAnchor *row = ObjectDatabases()->DBTableAnchors->Rows.back();
    EXPECT_EQ(row->Article, QStringLiteral("НМ800"));
    EXPECT_EQ(row->AnchorArticle, QStringLiteral("ВП450"));
    EXPECT_NEAR(row->Offset[0], 0.02, 1e-9);
    EXPECT_NEAR(row->AnchorX, 0.45, 1e-4);
    EXPECT_EQ(messages.size(), 1);
}

}
