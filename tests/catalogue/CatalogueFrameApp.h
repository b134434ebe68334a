#pragma once
// The one application object of the catalogue's window tests.
#include <QApplication>
#include "WidgetTestApplication.h"

inline QApplication &CatalogueFrameApp()
{
    return WidgetTestApplication("test_catalogue_frame");
}
