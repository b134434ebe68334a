#include "catalogue/InfoTreeCatalogue.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "infotree/InfoTreeNotices.h"

namespace Catalogue {

namespace {
class TInfoTreeCatalogue : public IInfoCatalogue {
public:
    int32_t JointClassOfKind(int32_t kind) const override
    {
        const TDBRowTypePanel *row = PanelTypes() ? PanelTypes()->FindByKey(kind) : nullptr;
        return row ? row->GetTypeJoint() : 0;
    }
    bool PanelKindExists(int32_t kind) const override { return PanelTypes() && PanelTypes()->FindByKey(kind) != nullptr; }
    int32_t PanelKindOfName(const QString &name) const override
    {
        const TDBRowTypePanel *row = PanelTypes() ? PanelTypes()->FindByName(name) : nullptr;
        return row ? row->Index : -1;
    }
    QString MaterialTextureFile(const QString &name) const override
    {
        TCatalogueDatabases *c = CatalogueDatabases();
        const TDBRowMaterial *m = c && c->TableMaterials ? c->TableMaterials->FindByName(name) : nullptr;
        return m ? m->TextureFile : QString();
    }

private:
    static TDBTableTypePanel *PanelTypes()
    {
        TCatalogueDatabases *c = CatalogueDatabases();
        return c ? c->TablePanelTypes : nullptr;
    }
};
}

const IInfoCatalogue &InfoTreeCatalogue()
{
    static const TInfoTreeCatalogue catalogue;
    return catalogue;
}

}
