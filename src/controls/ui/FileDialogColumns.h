#pragma once
// The detail columns of every file dialog of the program read whole: Qt sizes them for short
// English words ("mp3Folder"), which cuts the interface's own ("Неизвестно" shows as "Не...но")
// and the dates.
// Installed once for the application; each file dialog then widens a column its texts outgrow
// whenever a folder is read.
void InstallFileDialogColumns();
