#pragma once
// The scene clipboard's transport: its MIME data through the system clipboard (needs a GUI
// application), so copies travel between running instances of the program.
class SceneClipboard;

void CopyToSystemClipboard(SceneClipboard &clipboard);
// Does nothing when the system clipboard holds no scene image; false then.
bool PasteFromSystemClipboard(SceneClipboard &clipboard);
