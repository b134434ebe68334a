#pragma once
// The defaults of a scene's cabinets: a new cabinet's sizes and the settings of every part class,
// which the edits of a part write back (the next part of its class takes them) and the settings
// block stores. Whoever owns the scene (the document) owns them and brings them with the
// cabinets' services (TCupboardServices::Defaults); in a scene given none each cabinet starts
// from the standard ones and keeps its own.
#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"

struct TCabinetDefaults {
    TCupboard::TSettings Sizes;
    // Parts without a class of settings of their own (borders, assign panels).
    TDependPanel::TSettings Base;
    TCoverPanel::TSettings Cover;
    TSidePanel::TSettings SideLeft{"TSideLeftPanel::TSettings"}, SideRight{"TSideRightPanel::TSettings"};
    TBottomPanel::TSettings Bottom;
    TBackPanel::TSettings Back;
    TSoclePanel::TSettings Plinth;
    TSideBarPanel::TSettings SideBar;
    TSlatPanel::TSettings SlatBack, SlatFront;
    TLegsPanel::TSettings Legs;
    // The standard interior's classes.
    TSectionCupboard::TSettings Section;
    TBorderSection::TSettingsBorder Border;
    TSheetSection::TSettings Sheet;
    TBoxPanel::TSettings Box;
    TFrontPanel::TSettingsFront Front;
    TDependPanel::TSettings GapFronts;
    TDependPanel::TSettings Verticals = Present();

    // The settings block "TCupboard::TSettings": the sizes, then every part class's settings in
    // the block's order, the interior's from the interior given (which brings five).
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options, const TCabinetInterior &interior);
    // The part classes' settings in the block's order.
    std::vector<TDependPanel::TSettings *> PartSettings(const TCabinetInterior &interior);

private:
    static TDependPanel::TSettings Present()
    {
        TDependPanel::TSettings s;
        s.Presence = true;
        return s;
    }
};
