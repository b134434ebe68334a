#pragma once
// Draft documents and chunk images written out field by field from the record tables.
#include "DimFixture.h"

#include "drafts/ViewPanel.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

namespace DraftFixture {

using namespace DimFixture;

// A text field: int32 length + 1, the characters, a zero.
inline QByteArray TextField(const QByteArray &cp1251) { return Le<int32_t>(int32_t(cp1251.size()) + 1) + cp1251 + Hex("00"); }

// The values the record tests give a document: distinct in every field the record holds.
struct TDocValues {
    int32_t RenderMode(int i) const { return i % 6; }
    uint8_t ViewKind(int i) const { return uint8_t(i % 7); }
    int32_t Projection(int i) const { return i % 2; }
    D3DVECTOR Eye(int i) const { return {float(i), 1.5f, -2}; }
    D3DVECTOR Up(int i) const { return {0, 1, float(i) / 64}; }
    D3DVECTOR Target(int i) const { return {-float(i), 0.25f, 3}; }
    double Pending(int i) const { return i == Drafts::Cell(1, 3) ? 0.1 : 0; }
};

inline void Fill(Drafts::TViewPanel &d, const QString &name, const QString &count, int32_t key)
{
    const TDocValues v;
    for (int i = 0; i < Drafts::CellCount; ++i) {
        d.FRenderMode[size_t(i)] = v.RenderMode(i);
        d.FViewKind[size_t(i)] = v.ViewKind(i);
        d.FProjection[size_t(i)] = v.Projection(i);
        d.FEye[size_t(i)] = v.Eye(i);
        d.FUp[size_t(i)] = v.Up(i);
        d.FTarget[size_t(i)] = v.Target(i);
        d.FPendingScale[size_t(i)] = v.Pending(i);
    }
    d.FLayoutButtons[4] = 1;
    d.FLayout = 4;
    d.FNodeKey = key;
    d.FIsPrint = 0;
    d.FFresh[0] = 0;
    d.FScale[2] = 0.25;
    d.FMaximized[7] = 3;
    d.FName = name;
    d.FCount = count;
}

// The record of Fill's document, in the table's order.
inline QByteArray FilledRecord(const QByteArray &name, const QByteArray &count, int32_t key)
{
    const TDocValues v;
    QByteArray fixed;
    QByteArray buttons(12, '\0');
    buttons[4] = 1;
    fixed += buttons;
    for (int i = 0; i < 48; ++i) fixed += Le<int32_t>(v.RenderMode(i));
    for (int i = 0; i < 48; ++i) fixed += char(v.ViewKind(i));
    for (int i = 0; i < 48; ++i) fixed += Le<int32_t>(v.Projection(i));
    for (int i = 0; i < 48; ++i) fixed += Point(v.Eye(i).x, v.Eye(i).y, v.Eye(i).z);
    for (int i = 0; i < 48; ++i) fixed += Point(v.Up(i).x, v.Up(i).y, v.Up(i).z);
    for (int i = 0; i < 48; ++i) fixed += Point(v.Target(i).x, v.Target(i).y, v.Target(i).z);
    fixed += Le<int32_t>(key);
    fixed += Hex("00");
    fixed += Hex("00 01010101 01010101 010101");
    fixed += Le<int32_t>(4);
    for (int i = 0; i < 48; ++i) fixed += Le<double>(v.Pending(i));
    fixed += Le<double>(0) + Le<double>(0) + Le<double>(0.25) + Le<double>(0);
    for (int l = 0; l < 12; ++l) fixed += Le<int32_t>(l == 7 ? 3 : 0);
    const QByteArray texts = TextField(name) + TextField(count);
    return Le<int32_t>(0) + Le<int32_t>(int32_t(8 + fixed.size() + texts.size())) + fixed + texts;
}

// The record with its layout index replaced, the buttons as they are.
inline QByteArray WithLayout(QByteArray record, int32_t layout)
{
    const QByteArray value = Le<int32_t>(layout);
    record.replace(2197, 4, value);
    return record;
}

// The record with no layout button down and the given layout index.
inline QByteArray WithoutLayoutButtons(const QByteArray &record, int32_t layout)
{
    QByteArray out = WithLayout(record, layout);
    out.replace(8, 12, QByteArray(12, '\0'));
    return out;
}

inline CDataNode *AddBox(CFurnitureTree &tree, D3DVECTOR scale)
{
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(1, 0, 0, 0))));
    leaf->GetAbout()->m_vScale = scale;
    leaf->GetAbout()->UpdateMatrix();
    tree.ApplyAllMatrices();
    return leaf;
}

}
