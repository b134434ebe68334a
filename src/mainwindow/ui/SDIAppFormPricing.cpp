// Pricing in the main window: "Заказ" > "Спецификация" (the price dialog), "Список объектов"
// (the specification straight away), "Надбавки" (the surcharges form, then the total again)
// and "Настройки" > "Валюта..." (the conventional unit).
#include "catalogue/CatalogueDatabases.h"
#include "framework/IniFile.h"
#include "framework/Translate.h"
#include "mainwindow/ShopInfo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "pricing/ReportMaster.h"
#include "pricing/ui/PricingForms.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "scene/FurnitureTree.h"
#include "walls/OpeningProducts.h"
#include "walls/ui/RoomsMode.h"

#include <QMenu>
#include <QMenuBar>

void TSDIAppForm::WirePricing()
{
    // The report masters travel in the information nodes' blocks.
    Pricing::InstallMasterReports();
    FPriceUnit = std::make_unique<Pricing::TPriceUnit>();
    FPriceUnit->Load(TIniFile(ProgramFolderFile("settings.ini")));
    FPriceUEForm = new Pricing::TPriceUEForm(*FPriceUnit, ProgramFolderFile("settings.ini"), this);
    if (QMenu *options = menuBar()->findChild<QMenu *>(QStringLiteral("mmaOptions"))) {
        QAction *ue = options->addAction(TranslateText(QStringLiteral("Валюта...")));
        ue->setObjectName(QStringLiteral("mmaUE"));
        connect(ue, &QAction::triggered, this, &TSDIAppForm::mmaUEClick);
    }
}

Pricing::TSimplePriceMakingDlg *TSDIAppForm::PriceDialog()
{
    if (FPriceDlg) return FPriceDlg;
    Pricing::TPriceContext context;
    context.Tables = Catalogue::CatalogueDatabases();
    context.Unit = FPriceUnit.get();
    context.SaveCatalogue = [] {
        if (Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases()) db->SaveCatalogueDatabases(nullptr);
    };
    context.Order = [this] {
        const Project::TOrderInfo &o = FDocument->Order;
        return Pricing::TOrderTexts{o.OrderNum,
                                    o.OrderName,
                                    o.CustomerName,
                                    o.OrderAdres,
                                    Project::TOrderInfo::DateToText(o.DateMade),
                                    Project::TOrderInfo::DateToText(o.OrderDate),
                                    ReadShopInfo(ProgramFolderFile("settings.ini"))};
    };
    context.StoreComposition = [this](const Pricing::TComposition &composition, const std::vector<Pricing::TAttLine> &atts) {
        Pricing::StoreComposition(composition, atts, *FFurnitureTree, FDocument->PriceInfo.Lines);
    };
    context.ObjectTitle = [this](int32_t key) {
        CFurnitureNode *node = FFurnitureTree->FindNodeByKey(key);
        if (!node || !node->GetAbout()) return std::pair<QString, QString>{};
        const PRODUCTDESCRIPTION &p = node->GetAbout()->m_Product;
        return std::pair{p.article, p.name};
    };
    FPriceDlg = new Pricing::TSimplePriceMakingDlg(std::move(context), this);
    return FPriceDlg;
}

void TSDIAppForm::CollectPrices()
{
    PriceDialog()->CollectProject(*FFurnitureTree, [this](CFurnitureNode *node) {
        return FRooms && ::IsOpeningModel(FRooms->List(), *FFurnitureTree, node);
    });
}

void TSDIAppForm::mmaPrintReportsClick()
{
    CollectPrices();
    FPriceDlg->exec();
    RefreshObjectList();
}

void TSDIAppForm::mmaItemsListClick()
{
    CollectPrices();
    FPriceDlg->btnMorvaSpcClick();
}

void TSDIAppForm::mmaAdditionsClick()
{
    CollectPrices();
    FPriceDlg->AddSumButtonClick();
}

void TSDIAppForm::mmaUEClick() { FPriceUEForm->exec(); }
