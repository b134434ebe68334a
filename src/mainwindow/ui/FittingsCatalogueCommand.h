#pragma once
// "Каталоги" > "Фурнитура": the fittings catalogue editor (SDIAppFormFittings.cpp).
class QMenu;
class QWidget;

void AddFittingsCatalogueCommand(QWidget *window, QMenu *catalogues);
