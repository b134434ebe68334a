// The render-material editor for the main window's pages: the material page's groups and the
// room coverings' materials go into the editor's fields and come back after Ok.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/ElemMat.h"
#include "engine/MyD3DApp.h"
#include "raytracer/ui/MaterialEditor.h"

#include <QLineEdit>

// Made on first use with the window as its parent, which then destroys it. Later calls get the
// same dialog, so it still holds the previous material's values until they are overwritten.
TMaterialPreview *TSDIAppForm::MaterialPreviewDlg()
{
    if (!FMaterialPreview)
        FMaterialPreview = new TMaterialPreview(this);
    return FMaterialPreview;
}

// Copies the element into the dialog, runs it modally and copies the fields back on acceptance;
// any other result returns false with the element unchanged.
bool TSDIAppForm::EditRenderMaterial(ElemMat &element)
{
    TMaterialPreview &d = *MaterialPreviewDlg();
    d.IsNew = false;
    // The name goes in but is not copied back, so an edit here leaves the element's name as it
    // was.
    d.NameEdit->setText(element.name);
    d.Glossiness = element.glossiness;
    d.SpecLevel = element.spec_level;
    d.IsTexture = element.is_texture;
    d.TextureFile = element.texture;
    d.IorBase = element.ior_base;
    d.Absorption = {element.absorption_r, element.absorption_g, element.absorption_b};
    d.Diffuse = {element.diffuse_r, element.diffuse_g, element.diffuse_b};
    d.Specular = {element.specular_r, element.specular_g, element.specular_b};
    d.Emissive = {element.emissive_r, element.emissive_g, element.emissive_b};
    d.Transparence = element.transparence;
    d.Mirrored = element.mirrored;
    d.Preview = element.Preview;
    // Both calls come after the last field is set, so that they do not work from the material
    // edited before.
    d.LoadMaterial();
    d.MaterialPreviewFrame1->UpdatePreview();
    if (d.ShowModal() != QDialog::Accepted)
        return false;
    element.glossiness = d.Glossiness;
    element.spec_level = d.SpecLevel;
    element.is_texture = d.IsTexture;
    element.texture = d.TextureFile;
    element.ior_base = d.IorBase;
    element.absorption_r = d.Absorption.r, element.absorption_g = d.Absorption.g, element.absorption_b = d.Absorption.b;
    element.diffuse_r = d.Diffuse.r, element.diffuse_g = d.Diffuse.g, element.diffuse_b = d.Diffuse.b;
    element.specular_r = d.Specular.r, element.specular_g = d.Specular.g, element.specular_b = d.Specular.b;
    element.emissive_r = d.Emissive.r, element.emissive_g = d.Emissive.g, element.emissive_b = d.Emissive.b;
    element.transparence = d.Transparence;
    element.mirrored = d.Mirrored;
    element.Preview = d.Preview;
    return true;
}
