#pragma once
// Plugs the materials catalogue into the program: its loader runs first at start-up, and the
// engine's material look-ups answer from its render materials and decor materials.
namespace Catalogue {
void InstallCatalogueDatabases();
// Fills the engine's material look-ups from the program's catalogue.
void InstallMaterialLookups();
}
