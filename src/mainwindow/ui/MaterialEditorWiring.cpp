// The render-material editor for the main window's pages: the material page's groups and the
// room coverings' materials go into the editor's fields and come back after Ok.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/ElemMat.h"
#include "engine/MyD3DApp.h"
#include "raytracer/ui/MaterialEditor.h"

#include <QLineEdit>

namespace material_editor_wiring {
ColorRGB FromWord(uint32_t rgb)
{
    return {float((rgb >> 16) & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255, float(rgb & 0xFF) / 255};
}

uint32_t ToWord(ColorRGB c)
{
    const auto b = [](float v) { return uint32_t(std::clamp(int(v * 255 + 0.5f), 0, 255)); };
    return b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}
}

TMaterialPreview *TSDIAppForm::MaterialPreviewDlg()
{
    if (!FMaterialPreview)
        FMaterialPreview = new TMaterialPreview(this);
    return FMaterialPreview;
}

bool TSDIAppForm::EditMaterialElement(TMaterialElement &element)
{
    using namespace material_editor_wiring;
    TMaterialPreview &d = *MaterialPreviewDlg();
    d.IsNew = false;
    d.NameEdit->setText(element.Name);
    d.Glossiness = element.Power;
    d.SpecLevel = 1;
    d.IsTexture = !element.TextureFile.isEmpty();
    d.TextureFile = element.TextureFile;
    d.IorBase = 1;
    d.Absorption = {1, 1, 1};
    d.Diffuse = FromWord(element.Diffuse);
    d.Specular = FromWord(element.Specular);
    d.Emissive = FromWord(element.Emissive);
    d.Transparence = element.Transparency;
    d.Mirrored = 0;
    d.LoadMaterial();
    d.MaterialPreviewFrame1->UpdatePreview();
    if (d.ShowModal() != QDialog::Accepted)
        return false;
    element.Power = d.Glossiness;
    element.TextureFile = d.IsTexture ? d.TextureFile : QString();
    element.Diffuse = ToWord(d.Diffuse);
    element.Specular = ToWord(d.Specular);
    element.Emissive = ToWord(d.Emissive);
    element.Transparency = d.Transparence;
    return true;
}

bool TSDIAppForm::EditRenderMaterial(ElemMat &element)
{
    TMaterialPreview &d = *MaterialPreviewDlg();
    d.IsNew = false;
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
