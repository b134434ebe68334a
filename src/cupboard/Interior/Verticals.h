#pragma once
// The two vertical fillers of a corner cabinet under one group node "Вертикали", turned by the
// corner angle; a straight cabinet keeps the group hidden.
#include "cupboard/CarcassParts.h"

class TVerticalPanels : public TDependPanel {
public:
    static constexpr uint32_t BlockVersion = 1;
    TSettings &ClassSettings() const;

    TVerticalPanels(TGDimension3D *sizes, TInfoFurnitureTree *tree, TCupboard *cupboard);
    ~TVerticalPanels() override;
    TSettings *GetClassSettings() override { return &ClassSettings(); }
    void BindNodeEvents() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    void GroupNodes();
    bool ContainsNodeKey(int32_t key) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;

    std::unique_ptr<TAssignPanel> FLeft, FRight;
    double FSizeRight = 0.02, FSizeLeft = 0.02;
    bool FIsRight = true, FIsLeft = true;

private:
    void ShowFillers();
};
