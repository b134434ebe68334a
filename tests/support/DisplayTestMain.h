#pragma once
// The start of a test program that shows real (virtual-display) windows: the OpenGL set-up
// before the application object, the application object itself, one undo stack, and a data
// root of its own in a temporary folder (relative paths of the program resolve below it).
// Listing the tests needs no display. A test file's main() is one call:
//     int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

// Runs the tests; `prepare` is called before the application object is made (the views'
// OpenGL contexts are set up there).
int RunDisplayTests(int argc, char **argv, void (*prepare)());
