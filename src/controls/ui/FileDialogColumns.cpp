/*
 * An event filter on the application sees file dialogs as they are shown and widens their detail
 * columns, then repeats this after each folder the dialog's model loads.
 */
#include "controls/ui/FileDialogColumns.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace {
class TFileDialogColumns : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched)) Fit(dialog);
        // The event is only observed; true would stop the dialog from receiving it.
        return false;
    }

private:
    static void Fit(QFileDialog *dialog)
    {
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *model = dialog->findChild<QFileSystemModel *>();
        // A native dialog has no such Qt child widgets and is left as it is.
        if (!view || !model) return;
        const auto widen = [view] {
            const QAbstractItemView *items = view;  // (the tree view keeps this one protected)
            // Size, type and date; the name takes what is left.
            for (int column : {1, 2, 3}) {
                const int wanted = std::max(items->sizeHintForColumn(column), view->header()->sectionSizeHint(column));
                // Columns only grow, so a wider one set by the user stays.
                if (wanted > view->columnWidth(column)) view->setColumnWidth(column, wanted);
            }
        };
        // A dialog can be shown many times; the property keeps it to one connection.
        if (!dialog->property("nkColumnsFitted").toBool()) {
            dialog->setProperty("nkColumnsFitted", true);
            QObject::connect(model, &QFileSystemModel::directoryLoaded, view, widen);
        }
        widen();
    }
};
}

void InstallFileDialogColumns()
{
    static bool installed = false;
    // Without an application the flag stays unset, so a later call can still install the filter.
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new TFileDialogColumns(qApp));
}
